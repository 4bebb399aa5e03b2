#include "browser/FolderHistory.h"

#include "fs/FileCommands.h"

bool FolderHistory::Same(const Entries& entries, int32_t index, const pluginkit::MacAliasMBS& now, uint64_t device,
                         uint64_t inode) const
{
    const auto& entry = entries[index];
    if (!entry) return false;
    uint64_t entryDevice = 0, entryInode = 0;
    const Identity* known =
        index < static_cast<int32_t>(identities_.size()) ? &identities_[static_cast<size_t>(index)] : nullptr;
    if (known && known->record.lock().get() == entry.get()) {
        entryDevice = known->device;
        entryInode = known->inode;
    } else if (!entry->RecordedIdentity(entryDevice, entryInode)) {
        return false;
    }
    if (entryDevice != device || entryInode != inode) return false;
    // Told from the records alone, as resolving the entry would find it: the visit has just
    // read the folder, and the entry's disk may not answer now. Still where it was recorded, it
    // is that folder; renamed since, it is when it was renamed in its own folder.
    return entry->RecordedPath() == now.RecordedPath() || entry->FindsRenamedInPlace(now);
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
    Visit(entries, position, std::move(record), device, inode);
}

void FolderHistory::Visit(Entries& entries, int32_t& position, fw::Ref<pluginkit::MacAliasMBS> record, uint64_t device,
                          uint64_t inode)
{
    while (entries.Count() > position) Drop(entries, entries.Ubound());
    if (!record) return;
    // With every entry's identity known, a folder none of them holds needs no scan.
    const bool allKnown = identities_.size() == static_cast<size_t>(entries.Count());
    if (!allKnown || counts_.count({device, inode})) {
        for (int32_t i = entries.Ubound(); i >= 0; --i) {
            if (Same(entries, i, *record, device, inode)) {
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
