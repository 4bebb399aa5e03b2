#include "fs/FileList.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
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

// Blocks grow with the folder, so a small folder allocates little; the unused end of the
// last one is given back once the listing is made. The largest fill one huge page: each page
// the system hands out costs a fault when first written, and the records of a large folder
// are most of what a listing writes.
constexpr size_t kFirstBlock = 32;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargestBlock = kHugePage / sizeof(FastFolderItem);
// Blocks from this size on are mappings of their own: apart from the heap's other memory,
// and their end can be given back.
constexpr size_t kMappedLeast = size_t{64} << 10;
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

// Records made in place, many to one allocation, instead of one allocation each. Every
// record handed out shares the block's life: the block goes with the last of them.
class ListingRecords::Block {
public:
    explicit Block(size_t capacity) : capacity_(capacity)
    {
        const size_t bytes = capacity * sizeof(FastFolderItem);
        if (bytes < kMappedLeast) {
            slots_ = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(alignof(FastFolderItem))));
        } else if (capacity < kLargestBlock) {
            mapped_ = PageCeiling(bytes);
            void* p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            slots_ = static_cast<std::byte*>(p);
        } else {
            // One huge page where the system gives one: mapped twice as large, then cut to
            // an aligned page.
            void* p = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            const auto at = reinterpret_cast<uintptr_t>(p);
            const uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
            if (aligned > at) ::munmap(p, aligned - at);
            ::munmap(reinterpret_cast<void*>(aligned + kHugePage), at + kHugePage - aligned);
            slots_ = reinterpret_cast<std::byte*>(aligned);
            mapped_ = kHugePage;
            (void)::madvise(slots_, kHugePage, MADV_HUGEPAGE);
        }
        fw::fsys::PrepareForWriting(slots_, bytes);
    }
    ~Block()
    {
        for (size_t i = size_; i-- > 0;) Slot(i)->~FastFolderItem();
        if (mapped_ > 0) ::munmap(slots_, mapped_);
        else ::operator delete(slots_, std::align_val_t(alignof(FastFolderItem)));
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool Full() const { return size_ == capacity_; }
    template <typename... Args>
    FastFolderItem* Make(Args&&... args)
    {
        auto* item = new (slots_ + size_ * sizeof(FastFolderItem)) FastFolderItem(std::forward<Args>(args)...);
        ++size_;
        return item;
    }
    // Takes no more records, and gives back the whole pages past the last.
    void Close()
    {
        capacity_ = size_;
        if (mapped_ == 0) return;
        if (const size_t kept = PageCeiling(size_ * sizeof(FastFolderItem)); kept < mapped_) {
            if (kept == 0) return;   // an empty block goes with the maker
            ::munmap(slots_ + kept, mapped_ - kept);
            mapped_ = kept;
        }
    }

private:
    static size_t PageCeiling(size_t bytes)
    {
        static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }
    FastFolderItem* Slot(size_t i)
    {
        return std::launder(reinterpret_cast<FastFolderItem*>(slots_ + i * sizeof(FastFolderItem)));
    }

    std::byte* slots_ = nullptr;
    size_t mapped_ = 0;   // the length of a mapping of its own; 0 for heap memory
    size_t capacity_ = 0;
    size_t size_ = 0;
};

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
    : folder_(folder),
      folderPath_(folder->NativePath()),
      nextBlock_(expected > 0 ? std::min(expected, kLargestBlock) : kFirstBlock)
{
    const std::vector<std::string> lines = fw::fsys::ReadHiddenList(folderPath_);
    hidden_.insert(lines.begin(), lines.end());
}

ListingRecords::~ListingRecords()
{
    if (block_) block_->Close();
}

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
    if (!block_ || block_->Full()) {
        block_ = std::make_shared<Block>(nextBlock_);
        nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
    }
    // The catalogue record is decoded where it lies; the reference is made only for the
    // records that are asked for one.
    FastFolderItem* item = block_->Make(entry.info, entry.identity, std::move(entry.name), folder_, flags);
    return fw::Ref<FastFolderItem>(std::shared_ptr<FastFolderItem>(block_, item));
}
