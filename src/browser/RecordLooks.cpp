/*
 * Keeps what was last learnt about each alias record, keyed by the record's address. Refresh hands
 * the records' bytes over to be read, Read resolves them, and Of gives the stored look, or nil
 * until there is one. Note puts in a look that is already known.
 */
#include "browser/RecordLooks.h"

#include <optional>
#include <utility>

#include "fs/FileCommands.h"

const RecordLooks::Look* RecordLooks::Of(const fw::Ref<pluginkit::MacAliasMBS>& record) const
{
    const auto it = entries_.find(record.get());
    // An address freed and given to another record finds nothing.
    if (!record || it == entries_.end() || it->second.record.lock() != record.shared()) return nullptr;
    const auto& look = it->second.slot->look;
    return look ? &*look : nullptr;
}

RecordLooks::Entry& RecordLooks::EntryOf(const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    Entry& entry = entries_[record.get()];
    // A new entry and one left by a freed record at the same address both fail this test, so each
    // gets a fresh, empty slot.
    if (entry.record.lock() != record.shared()) entry = {record.shared(), std::make_shared<Slot>()};
    return entry;
}

void RecordLooks::Note(const fw::Ref<pluginkit::MacAliasMBS>& record, Look look)
{
    if (!record) return;
    // A new slot: the answer of a read under way finds its own slot gone.
    Entry& entry = EntryOf(record);
    entry.slot = std::make_shared<Slot>();
    entry.slot->look = std::move(look);
}

void RecordLooks::Refresh(const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records)
{
    // Entries hold their records weakly, so those whose record is gone are cleared out here;
    // otherwise they would pile up in the map.
    std::erase_if(entries_, [](const auto& kept) { return kept.second.record.expired(); });
    std::vector<std::pair<std::shared_ptr<Slot>, std::string>> jobs;
    for (const auto& record : records) {
        if (!record) continue;
        const Entry& entry = EntryOf(record);
        entry.slot->drawn = true;
        jobs.emplace_back(entry.slot, record->GetRecord());
    }
    fw::ReadLooks<Look, std::string>(std::move(jobs), Read, [](Slot& slot, std::optional<Look> in, const std::string&) {
        // A read that learnt nothing keeps the look before it.
        if (in) slot.look = std::move(in);
    });
}

RecordLooks::Look RecordLooks::Read(const std::string& bytes)
{
    auto record = fw::Ref<pluginkit::MacAliasMBS>(std::make_shared<pluginkit::MacAliasMBS>());
    // Bytes that make no record, and a record that leads to no usable item, both give a
    // default-made Look.
    if (!record->SetRecord(bytes)) return {};
    const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(record);
    if (!FileCommands::FileIsOK(item)) return {};
    return {true, FileCommands::GetSafePath(item), item->DisplayName()};
}
