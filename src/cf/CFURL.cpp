/*
 * Builds a CoreFoundation URL from a path and turns it back into a string, raw path bytes or a
 * folder item. Both path constructors end in one create call whose reference the base class
 * adopts. GetFolderItem takes the bytes from PathBytes and sends them through a File Manager
 * reference and back to a path.
 */
#include "cf/CFURL.h"

#include <vector>

#include "cf/CFString.h"
#include "platform/carbon/FileManager.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/gui/Application.h"

CFURL::CFURL(const fw::Ref<CFString>& path, int32_t pathStyle, bool isDirectory)
{
    uint32_t p = path->GetReference();
    Adopt(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, p, pathStyle, isDirectory));
    AssertValidObject("Constructor", "CFURL");
}

CFURL::CFURL(const std::string& path, int32_t pathStyle, bool isDirectory)
    : CFURL(fw::New<CFString>(path), pathStyle, isDirectory)
{}

fw::Ref<CFString> CFURL::GetString() const
{
    AssertValidObject("GetString", "CFURL");
    uint32_t s = CFURLGetString(pCFObjectRef);
    if (s == 0) return nullptr;
    // The URL keeps owning the string it hands out, so the wrapper takes a retain of its own.
    return fw::New<CFString>(s, true);
}

std::string CFURL::PathBytes() const
{
    if (pCFObjectRef == 0) return {};
    CFIndex n = CFURLGetFileSystemRepresentationLength(pCFObjectRef);
    // The extra byte is room for the terminating NUL: n = 4 gives a buffer of 5, and the result
    // keeps 4.
    std::vector<UInt8> buf(static_cast<size_t>(n) + 1);
    if (!CFURLGetFileSystemRepresentation(pCFObjectRef, true, buf.data(), static_cast<CFIndex>(buf.size()))) return {};
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
}

// The File Manager names the item by (device, inode); the item is the path that
// reference resolves to now.
fw::Ref<fw::FolderItem> CFURL::GetFolderItem() const
{
    AssertValidObject("GetFSRef", "CFURL");   // the check of the reference look-up this stands on
    carbon::FSRef raw{};
    std::string path;
    if (carbon::FSPathMakeRef(PathBytes(), &raw) != 0 || carbon::FSRefMakePath(&raw, path) != 0) {
        fw::Beep();
        return nullptr;
    }
    return fw::New<fw::FolderItem>(path);
}
