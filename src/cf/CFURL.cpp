#include "cf/CFURL.h"

#include <vector>

#include "cf/CFString.h"
#include "fs/FSRef.h"
#include "platform/corefoundation/CoreFoundation.h"
#include "platform/fw/Application.h"
#include "platform/fw/MemoryBlock.h"

namespace {

uint32_t URLFromPath(const std::string& path, bool isDirectory)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), isDirectory);
}

}  // namespace

CFURL::CFURL(const fw::Ref<CFString>& path, int32_t pathStyle, bool isDirectory)
{
    uint32_t p = path->GetReference();
    Adopt(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, p, pathStyle, isDirectory));
    AssertValidObject("Constructor", "CFURL");
}

CFURL::CFURL(const std::string& path, int32_t pathStyle, bool isDirectory)
    : CFURL(fw::New<CFString>(path), pathStyle, isDirectory)
{
}

CFURL::CFURL(const fw::Ref<FSRef>& ref)
{
    if (!ref) throw CFNilObjectException("Constructor", "CFURL");
    if (!ref->GetFSRefStruct()) throw fw::NilObjectException();
    // The reference names its item by the raw path, which the URL keeps as it is.
    fw::Ref<fw::FolderItem> item = ref->GetFolderItem();
    if (item) Adopt(URLFromPath(item->NativePath(), item->Directory()));
    AssertValidObject("Constructor", "CFURL");
}

fw::Ref<CFURL> CFURL::FromFolderItem(const fw::Ref<fw::FolderItem>& item)
{
    auto url = fw::Ref<CFURL>(std::shared_ptr<CFURL>(new CFURL(Unset{})));
    url->Operator_Convert(item);
    return url;
}

void CFURL::Operator_Convert(const fw::Ref<fw::FolderItem>& item)
{
    ReleaseHeld();
    if (!item) throw FSRefException(2);
    if (!item->Exists()) throw FSRefException(-43);
    Adopt(URLFromPath(item->NativePath(), item->Directory()));
    AssertValidObject("Constructor", "CFURL");
}

fw::Ref<CFString> CFURL::GetString() const
{
    AssertValidObject("GetString", "CFURL");
    uint32_t s = CFURLGetString(pCFObjectRef);
    if (s == 0) return nullptr;
    return fw::New<CFString>(s, true);
}

std::string CFURL::PathBytes() const
{
    if (pCFObjectRef == 0) return {};
    CFIndex n = CFURLGetFileSystemRepresentationLength(pCFObjectRef);
    std::vector<UInt8> buf(static_cast<size_t>(n) + 1);
    if (!CFURLGetFileSystemRepresentation(pCFObjectRef, true, buf.data(), static_cast<CFIndex>(buf.size())))
        return {};
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
}

fw::Ref<fw::FolderItem> CFURL::GetFolderItem() const
{
    AssertValidObject("GetFSRef", "CFURL");
    if (!CFURLResourceIsReachable(pCFObjectRef, nullptr)) {
        fw::Beep();
        return nullptr;
    }
    return fw::New<fw::FolderItem>(PathBytes());
}
