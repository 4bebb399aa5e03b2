#include "platform/pluginkit/MacAliasMBS.h"

#include "platform/carbon/AliasManager.h"
#include "platform/fw/fsys/Fsys.h"

namespace pluginkit {

int32_t MacAliasMBS::Create(const fw::Ref<fw::FolderItem>& relativeTo, const fw::Ref<fw::FolderItem>& target)
{
    if (!target) return carbon::paramErr;
    std::string record;
    if (!carbon::AliasRecordFromPath(target->NativePath(), std::string(), record)) return carbon::fnfErr;
    record_ = std::move(record);
    needsUpdate = false;
    return 0;
}

fw::Ref<fw::FolderItem> MacAliasMBS::Resolve(const fw::Ref<fw::FolderItem>& relativeTo, int32_t mode)
{
    if (record_.empty()) return nullptr;
    std::string path;
    bool changed = false;
    if (carbon::AliasRecordResolve(record_, std::string(), path, changed) != carbon::noErr) return nullptr;
    needsUpdate = changed;
    return fw::FolderItem::FromPath(path);
}

int32_t MacAliasMBS::Update(const fw::Ref<fw::FolderItem>& relativeTo, const fw::Ref<fw::FolderItem>& target)
{
    return MacAliasMBS::Create(relativeTo, target);
}

namespace {
// Records made without a starting point carry this tag, those made from one the other (see the
// Alias Manager).
constexpr char kMagic[4] = {'T', 'V', 'A', 'M'};
constexpr char kRelativeMagic[4] = {'T', 'V', 'A', 'R'};
}   // namespace

bool MacAliasMBS::SetRecord(const std::string& bytes)
{
    // The bytes are only parsed: one whose target is merely gone is kept, and the target's disk,
    // which may not answer, is not asked.
    fw::fsys::ItemRecord r;
    size_t used = 0;
    if (!fw::fsys::ParseItemRecord(bytes, kMagic, r) &&
        !fw::fsys::ParseItemRecordPrefix(bytes, kRelativeMagic, r, used))
        return false;
    record_ = bytes;
    needsUpdate = false;
    return true;
}

std::string MacAliasMBS::RecordedPath() const
{
    fw::fsys::ItemRecord r;
    if (fw::fsys::ParseItemRecord(record_, kMagic, r)) return r.path;
    return {};
}

bool MacAliasMBS::RecordedIdentity(uint64_t& device, uint64_t& inode) const
{
    fw::fsys::ItemRecord r;
    if (!fw::fsys::ParseItemRecord(record_, kMagic, r)) return false;
    device = r.dev;
    inode = r.ino;
    return true;
}

bool MacAliasMBS::FindsRenamedInPlace(const MacAliasMBS& now) const
{
    fw::fsys::ItemRecord before, after;
    return fw::fsys::ParseItemRecord(record_, kMagic, before) &&
           fw::fsys::ParseItemRecord(now.record_, kMagic, after) && fw::fsys::FindsRenamedInPlace(before, after);
}

}   // namespace pluginkit
