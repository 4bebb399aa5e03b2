#include "platform/fw/runtime/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace fw::HeapPages {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// The heap grows by this much beyond each request, so that most of what it grows into is
// advised (FollowGrowth) before anything is written there.
constexpr int kGrowthStep = 32 << 20;
// Memory freed at the heap's top stays until this much is free there.
constexpr int kKeptAtTop = 64 << 20;
// The blocks the first step may take, at most (twice the room kept at the top).
constexpr size_t kLongestFirstStep = 64;
// The C library's own growth step and room kept at the top, once the start is over.
constexpr int kLibraryStep = 128 << 10;

std::mutex g_mutex;
uintptr_t g_from = 0, g_to = 0;   // advised: whole huge pages of the heap
bool g_started = false;           // the start is over: the heap grows as the C library's does

void AdviseLocked()
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(::sbrk(0)) & ~(kHugePage - 1);
    if (end <= g_to) return;
    // Pages already written keep their size; the rest of each range is backed by huge pages.
    (void)::madvise(reinterpret_cast<void*>(g_to), end - g_to, MADV_HUGEPAGE);
    g_to = end;
}

// Sets the start's growth and what it keeps, and takes the heap's first step now, before
// anything is written in what it steps into: blocks are taken until it grew (its top may hold
// free room from earlier), then given back.
void StartLocked()
{
    ::mallopt(M_TOP_PAD, kGrowthStep);
    ::mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
    g_from = g_to = (reinterpret_cast<uintptr_t>(::sbrk(0)) + kHugePage - 1) & ~(kHugePage - 1);
    std::vector<void*> taken;
    while (reinterpret_cast<uintptr_t>(::sbrk(0)) <= g_from + kHugePage && taken.size() < kLongestFirstStep) {
        void* const block = std::malloc(kHugePage);
        if (!block) break;
        taken.push_back(block);
    }
    for (void* block : taken) std::free(block);
    AdviseLocked();
}

}   // namespace

void UseHugePages()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_from != 0) return;
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap));
    StartLocked();
}

void FollowGrowth()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_from != 0 && !g_started) AdviseLocked();
}

void EndOfStart()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_from == 0 || g_started) return;
    g_started = true;
    // A running program keeps no more than the C library would: what the start freed goes back
    // (a start that listed a large folder freed much of what the listing used meanwhile).
    ::mallopt(M_TOP_PAD, kLibraryStep);
    ::mallopt(M_TRIM_THRESHOLD, kLibraryStep);
    (void)::malloc_trim(0);
}

bool StartGoesOn()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_from != 0 && !g_started;
}

void RestartForTesting()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_from == 0) return;
    g_started = false;
    // From a heap that holds no free room at its top, as at the program's start.
    ::mallopt(M_TOP_PAD, kLibraryStep);
    (void)::malloc_trim(0);
    StartLocked();
}

Advised AdvisedForTesting()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return {reinterpret_cast<const void*>(g_from), reinterpret_cast<const void*>(g_to)};
}

}   // namespace fw::HeapPages
