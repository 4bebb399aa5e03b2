/*
 * Converts between File Manager references and CoreFoundation URLs, with a path as the middle step
 * in both directions. The FolderItem conversions build on NewCFURL: a bundle is reached from item
 * to reference to URL. Nothing is kept between calls.
 */
#include "fs/FSRefURL.h"

#include <algorithm>
#include <cstring>

#include "cf/CFBundle.h"
#include "cf/CFURL.h"
#include "fs/FSRef.h"
#include "platform/carbon/FileManager.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/MemoryBlock.h"

namespace FSRefURL {

fw::Ref<CFURL> NewCFURL(const fw::Ref<FSRef>& ref)
{
    if (!ref) throw CFNilObjectException("Constructor", "CFURL");
    fw::Ref<fw::MemoryBlock> block = ref->GetFSRefStruct();
    if (!block) throw fw::NilObjectException();
    // The reference names its item by (device, inode) plus path; the URL is made from the
    // path it resolves to now.
    carbon::FSRef raw{};
    // The smaller size bounds the copy: a short block leaves the rest of raw zero, and a long one
    // cannot write past it.
    std::memcpy(&raw, block->Data(), std::min<size_t>(sizeof raw, static_cast<size_t>(block->Size())));
    std::string path;
    uint32_t url = 0;
    if (carbon::FSRefMakePath(&raw, path) == 0) {
        const fw::fsys::Stat st = fw::fsys::StatPath(path, false);
        // An item whose status cannot be read is passed as a non-directory.
        url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                                                      static_cast<CFIndex>(path.size()), st.ok && st.IsDir());
    }
    // An unresolved path and a failed URL creation both leave url at 0 and end here.
    if (url == 0) throw CFNilObjectException("Constructor", "CFURL");
    return fw::New<CFURL>(url, false);
}

fw::Ref<FSRef> GetFSRef(const fw::Ref<CFURL>& url)
{
    if (!url) throw fw::NilObjectException();
    url->AssertValidObject("GetFSRef", "CFURL");
    fw::Ref<fw::MemoryBlock> block = fw::NewMemoryBlock(static_cast<int64_t>(sizeof(carbon::FSRef)));
    if (!block) return nullptr;
    carbon::FSRef raw{};
    // raw is copied into the block after this succeeds, so a failure yields nil rather than a
    // half-made reference.
    if (carbon::FSPathMakeRef(url->PathBytes(), &raw) != 0) return nullptr;
    std::memcpy(block->Data(), &raw, sizeof raw);
    return fw::New<FSRef>(block);
}

fw::Ref<CFURL> CFURLFromFolderItem(const fw::Ref<fw::FolderItem>& item)
{
    return NewCFURL(FSRef::FromFolderItem(item));   // raises FSRefException for a nil or missing item
}

fw::Ref<CFBundle> CFBundleFromFolderItem(const fw::Ref<fw::FolderItem>& item)
{
    return fw::New<CFBundle>(CFURLFromFolderItem(item));
}

}   // namespace FSRefURL
