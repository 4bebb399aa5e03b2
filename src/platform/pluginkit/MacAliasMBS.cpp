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

bool MacAliasMBS::SetRecord(const std::string& bytes)
{
    std::string path;
    bool changed = false;
    // A record that does not parse answers paramErr; one whose target is merely gone
    // parses fine and is kept.
    if (carbon::AliasRecordResolve(bytes, std::string(), path, changed) == carbon::paramErr) return false;
    record_ = bytes;
    needsUpdate = false;
    return true;
}

namespace {
// Records made without a starting point carry this tag (see the Alias Manager).
constexpr char kMagic[4] = {'T', 'V', 'A', 'M'};
}   // namespace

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

}   // namespace pluginkit
