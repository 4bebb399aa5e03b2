#include "cf/CFURL.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "cf/CFString.h"
#include "fs/FSRef.h"
#include "platform/carbon/FileManager.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/runtime/Application.h"
#include "platform/fw/values/MemoryBlock.h"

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
    AdoptFromFSRef(ref);
}

void CFURL::AdoptFromFSRef(const fw::Ref<FSRef>& ref)
{
    if (!ref) throw CFNilObjectException("Constructor", "CFURL");
    fw::Ref<fw::MemoryBlock> block = ref->GetFSRefStruct();
    if (!block) throw fw::NilObjectException();
    // The File Manager reference names its item by (device, inode) plus path; the URL is
    // made from the path the reference resolves to now, with the path's bytes kept as they are.
    carbon::FSRef raw{};
    std::memcpy(&raw, block->Data(), std::min<size_t>(sizeof raw, static_cast<size_t>(block->Size())));
    std::string path;
    if (carbon::FSRefMakePath(&raw, path) == 0) {
        struct stat st {};
        const bool isDirectory = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        Adopt(URLFromPath(path, isDirectory));
    }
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
    fw::Ref<FSRef> ref = FSRef::FromFolderItem(item);   // raises FSRefException for a nil or missing item
    AdoptFromFSRef(ref);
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

fw::Ref<FSRef> CFURL::GetFSRef() const
{
    AssertValidObject("GetFSRef", "CFURL");
    fw::Ref<fw::MemoryBlock> block = fw::NewMemoryBlock(static_cast<int64_t>(sizeof(carbon::FSRef)));
    if (!block) return nullptr;
    carbon::FSRef raw{};
    if (carbon::FSPathMakeRef(PathBytes(), &raw) != 0) return nullptr;
    std::memcpy(block->Data(), &raw, sizeof raw);
    return fw::New<FSRef>(block);
}

fw::Ref<fw::FolderItem> CFURL::GetFolderItem() const
{
    fw::Ref<FSRef> ref = GetFSRef();
    if (!ref) {
        fw::Beep();
        return nullptr;
    }
    return ref->GetFolderItem();
}
