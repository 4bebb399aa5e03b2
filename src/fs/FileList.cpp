#include "fs/FileList.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/HiddenNames.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// The other threads get a turn every few milliseconds of listing, not after every entry:
// a time, not a count of entries, so a slow file system is not left waiting longer.
constexpr std::chrono::milliseconds kYieldInterval{fw::kThreadTimeSliceMs};

// The listings kept while a FileList::SharedReads lives, by folder, request and entries.
struct SharedReadTable {
    std::mutex m;
    int scopes = 0;
    struct Read {
        fw::fsys::ChangeStamp stamp;
        std::vector<carbon::FSBulkEntry> entries;
    };
    std::map<std::tuple<std::string, uint32_t, bool>, Read> reads;
};

SharedReadTable& SharedReadsNow()
{
    static SharedReadTable table;
    return table;
}

}   // namespace

FileList::SharedReads::SharedReads()
{
    SharedReadTable& t = SharedReadsNow();
    std::lock_guard<std::mutex> lock(t.m);
    ++t.scopes;
}

FileList::SharedReads::~SharedReads()
{
    SharedReadTable& t = SharedReadsNow();
    std::lock_guard<std::mutex> lock(t.m);
    if (--t.scopes == 0) t.reads.clear();
}

FileList::FileList(const fw::Ref<fw::FolderItem>& folder, int32_t whichInfo, Entries entries)
{
    if (!folder) throw fw::NilObjectException();
    fw::Ref<fw::MemoryBlock> ref = FileCommands::FSMakeFSRef(folder);
    if (!ref) throw fw::NilObjectException();

    const ListingRecords listing(folder);
    const uint32_t request = ListingRecords::Request(static_cast<uint32_t>(whichInfo));

    SharedReadTable& shared = SharedReadsNow();
    const auto key = std::make_tuple(folder->NativePath(), request, entries == Entries::Folders);
    fw::fsys::ChangeStamp stamp;
    std::vector<carbon::FSBulkEntry> kept;
    bool keep = false;
    {
        std::unique_lock<std::mutex> lock(shared.m);
        if (shared.scopes > 0) {
            lock.unlock();
            stamp = fw::fsys::StampOfPath(folder->NativePath());
            lock.lock();
            auto found = shared.reads.find(key);
            if (found != shared.reads.end() && found->second.stamp == stamp) kept = found->second.entries;
            else keep = stamp.settled && stamp.exists;
        }
    }

    // Each entry becomes its record as it is read, without gathering the folder first.
    auto lastYield = std::chrono::steady_clock::now();
    std::vector<carbon::FSBulkEntry> read;
    auto each = [&](carbon::FSBulkEntry& e) {
        if (keep) read.push_back(e);
        pFiles.Append(listing.Make(e));
        ++pCount;
        if (const auto now = std::chrono::steady_clock::now(); now - lastYield >= kYieldInterval) {
            fw::Thread::YieldNow();
            lastYield = std::chrono::steady_clock::now();
        }
    };
    if (!kept.empty()) {
        for (carbon::FSBulkEntry& e : kept) each(e);
        return;
    }
    lastError_ = carbon::FSReadFolderEach(reinterpret_cast<const carbon::FSRef*>(ref->Data()), request, each, false,
                                          entries == Entries::Folders);
    // Kept only when the folder did not change while it was read.
    if (keep && lastError_ == carbon::noErr && fw::fsys::StampOfPath(folder->NativePath()) == stamp) {
        std::lock_guard<std::mutex> lock(shared.m);
        if (shared.scopes > 0) shared.reads[key] = {stamp, std::move(read)};
    }
    if (lastError_ != carbon::noErr) {
        // A read that failed part way is not the folder: no entries rather than some.
        pFiles = {};
        pCount = 0;
    }
}

fw::Ref<FastFolderItem> FileList::Item(int32_t index) const
{
    if (index < 0 || index >= pCount) return nullptr;
    return pFiles[index];
}

void FileList::RemoveItem(int32_t index)
{
    if (index < 0 || index >= pCount) throw fw::OutOfBoundsException();
    pFiles.Remove(index);
    --pCount;
}

int32_t FileList::ReadEntries(const fw::Ref<fw::FolderItem>& folder, const std::vector<std::string>& names,
                              std::vector<fw::Ref<FastFolderItem>>& records)
{
    if (!folder) throw fw::NilObjectException();
    const fw::Ref<fw::MemoryBlock> ref = FileCommands::FSMakeFSRef(folder);
    if (!ref) return carbon::fnfErr;
    const ListingRecords listing(folder, names.size());
    records.reserve(records.size() + names.size());
    return carbon::FSReadFolderEntries(
        reinterpret_cast<const carbon::FSRef*>(ref->Data()), ListingRecords::Request(), names,
        [&](carbon::FSBulkEntry& e) { records.push_back(listing.Make(e)); }, false);
}

ListingRecords::ListingRecords(const fw::Ref<fw::FolderItem>& folder, size_t expected)
    : folder_(folder), folderPath_(folder->NativePath()), records_(expected)
{
    const std::vector<std::string> lines = fw::fsys::ReadHiddenList(folderPath_);
    hidden_.insert(lines.begin(), lines.end());
}

ListingRecords::~ListingRecords() = default;

uint32_t ListingRecords::Request(uint32_t whichInfo)
{
    return whichInfo | carbon::kFSCatInfoPermissions | carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoNodeFlags;
}

uint32_t ListingRecords::Flags(const carbon::FSBulkEntry& entry) const
{
    return FastFolderItem::ListingFlags(entry, folderPath_, hidden_);
}

fw::Ref<FastFolderItem> ListingRecords::Make(carbon::FSBulkEntry& entry) const
{
    const uint32_t flags = Flags(entry);
    // The catalogue record is decoded where it lies; the reference is made only for the
    // records that are asked for one.
    return records_.Make(entry.info, entry.identity, std::move(entry.name), folder_, flags);
}
