#include "browser/FolderHistory.h"

#include "fs/FileCommands.h"

bool FolderHistory::Same(const Entries& entries, int32_t index, const fw::Ref<fw::FolderItem>& folder, uint64_t device,
                         uint64_t inode) const
{
    const auto& entry = entries[index];
    if (index < static_cast<int32_t>(identities_.size())) {
        const Identity& known = identities_[static_cast<size_t>(index)];
        if (auto record = known.record.lock(); record && record.get() == entry.get()) {
            if (known.device != device || known.inode != inode) return false;
            // Still where it was recorded, it is what resolving the entry would find: the visit
            // has just read the folder, and the entry's disk may not answer now.
            if (entry->RecordedPath() == folder->NativePath()) return true;
        }
    }
    return FileCommands::EqualMBS(FileCommands::ResolveAlias(entry), folder);
}

void FolderHistory::Forget(const Identity& known)
{
    auto it = counts_.find({known.device, known.inode});
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
}

void FolderHistory::Drop(Entries& entries, int32_t index)
{
    entries.Remove(index);
    if (index < static_cast<int32_t>(identities_.size())) {
        Forget(identities_[static_cast<size_t>(index)]);
        identities_.erase(identities_.begin() + index);
    }
}

void FolderHistory::Visit(Entries& entries, int32_t& position, const fw::Ref<fw::FolderItem>& folder)
{
    auto record = FileCommands::CreateAliasRecord(folder);
    const uint64_t device = record ? folder->DeviceNumber() : 0;
    const uint64_t inode = record ? folder->InodeNumber() : 0;
    Visit(entries, position, folder, std::move(record), device, inode);
}

void FolderHistory::Visit(Entries& entries, int32_t& position, const fw::Ref<fw::FolderItem>& folder,
                          fw::Ref<pluginkit::MacAliasMBS> record, uint64_t device, uint64_t inode)
{
    while (entries.Count() > position) Drop(entries, entries.Ubound());
    if (!record) return;
    // With every entry's identity known, a folder none of them holds needs no scan.
    const bool allKnown = identities_.size() == static_cast<size_t>(entries.Count());
    if (!allKnown || counts_.count({device, inode})) {
        for (int32_t i = entries.Ubound(); i >= 0; --i) {
            if (Same(entries, i, folder, device, inode)) {
                Drop(entries, i);
                --position;
                break;
            }
        }
    }
    ++position;
    while (identities_.size() > static_cast<size_t>(entries.Count())) {
        Forget(identities_.back());
        identities_.pop_back();
    }
    if (identities_.size() == static_cast<size_t>(entries.Count())) {
        identities_.push_back({record.shared(), device, inode});
        ++counts_[{device, inode}];
    }
    entries.Append(record);
}

void FolderHistory::Clear()
{
    identities_.clear();
    counts_.clear();
}
