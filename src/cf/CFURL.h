#pragma once

#include <cstdint>
#include <string>

#include "cf/CFObject.h"
#include "platform/fw/files/FolderItem.h"

class CFString;
class FSRef;

// A CoreFoundation file URL, converted to and from the program's file objects. Path
// styles are CoreFoundation's: 0 POSIX, 1 HFS, 2 Windows.
class CFURL : public CFObject {
public:
    CFURL(const fw::Ref<CFString>& path, int32_t pathStyle, bool isDirectory);
    CFURL(const std::string& path, int32_t pathStyle, bool isDirectory);
    // A nil reference raises CFNilObjectException ("Constructor", "CFURL").
    explicit CFURL(const fw::Ref<FSRef>& ref);
    CFURL(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    // The conversion from a FolderItem on a new object; a nil or missing item raises
    // FSRefException. The path's bytes are taken as they are.
    static fw::Ref<CFURL> FromFolderItem(const fw::Ref<fw::FolderItem>& item);

    // The File Manager reference of the item the URL names; nil when nothing is there.
    virtual fw::Ref<FSRef> GetFSRef() const;
    virtual fw::Ref<CFString> GetString() const;
    // The item the URL names; nil after one beep when nothing is there.
    virtual fw::Ref<fw::FolderItem> GetFolderItem() const;
    virtual fw::Ref<fw::FolderItem> Operator_Convert() const { return GetFolderItem(); }
    // Replaces the held reference (released once) with a URL for the item.
    virtual void Operator_Convert(const fw::Ref<fw::FolderItem>& item);

    // The raw path bytes; "" when none is held.
    std::string PathBytes() const;

protected:
    struct Unset {};
    explicit CFURL(Unset) {}

private:
    void AdoptFromFSRef(const fw::Ref<FSRef>& ref);
};
