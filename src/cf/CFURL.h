#pragma once

#include <cstdint>
#include <string>

#include "cf/CFObject.h"
#include "platform/fw/files/FolderItem.h"

class CFString;

// A CoreFoundation file URL, converted to the program's file objects. Path styles are
// CoreFoundation's: 0 POSIX, 1 HFS, 2 Windows. The conversions that speak File Manager
// references (FSRef), the conversion from a FolderItem among them, live one layer up in
// fs/FSRefURL.h.
class CFURL : public CFObject {
public:
    CFURL(const fw::Ref<CFString>& path, int32_t pathStyle, bool isDirectory);
    CFURL(const std::string& path, int32_t pathStyle, bool isDirectory);
    CFURL(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual fw::Ref<CFString> GetString() const;
    // The item the URL names (links on the way taken as they are); nil after one beep
    // when nothing is there.
    virtual fw::Ref<fw::FolderItem> GetFolderItem() const;
    virtual fw::Ref<fw::FolderItem> Operator_Convert() const { return GetFolderItem(); }

    // The raw path bytes; "" when none is held.
    std::string PathBytes() const;
};
