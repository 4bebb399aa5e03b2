#include "fs/BlockMaker.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "platform/fw/fsys/Directory.h"

namespace {

// From this size on a block is a mapping of its own: apart from the heap's other memory,
// and its end can be given back.
constexpr size_t kMappedLeast = size_t{64} << 10;

size_t PageCeiling(size_t bytes)
{
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}   // namespace

BlockMemory::BlockMemory(size_t bytes, size_t align, bool hugePage) : align_(align)
{
    if (bytes < kMappedLeast) {
        data_ = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(align)));
    } else if (!hugePage) {
        mapped_ = PageCeiling(bytes);
        void* p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<std::byte*>(p);
    } else {
        // One huge page where the system gives one: mapped twice as large, then cut to an
        // aligned page.
        void* p = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const auto at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > at) ::munmap(p, aligned - at);
        ::munmap(reinterpret_cast<void*>(aligned + kHugePage), at + kHugePage - aligned);
        data_ = reinterpret_cast<std::byte*>(aligned);
        mapped_ = kHugePage;
        (void)::madvise(data_, kHugePage, MADV_HUGEPAGE);
    }
    // Each page the system hands out costs a fault when first written: one call for all.
    fw::fsys::PrepareForWriting(data_, bytes);
}

BlockMemory::~BlockMemory()
{
    if (mapped_ > 0) ::munmap(data_, mapped_);
    else ::operator delete(data_, std::align_val_t(align_));
}

void BlockMemory::Shrink(size_t used)
{
    if (mapped_ == 0) return;
    if (const size_t kept = PageCeiling(used); kept < mapped_) {
        if (kept == 0) return;   // an empty block goes with its maker
        ::munmap(data_ + kept, mapped_ - kept);
        mapped_ = kept;
    }
}
