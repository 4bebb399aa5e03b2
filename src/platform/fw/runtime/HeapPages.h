#pragma once

// The process heap on huge pages. On the virtual machines we run on, the first write to each
// fresh 4 KiB page costs about as much as writing the page twenty times, and a start that makes
// many windows writes some hundred megabytes of fresh heap (their widgets, pictures and rows):
// the heap is asked to grow in large steps whose memory the system backs with huge pages,
// and pictures of up to a few megabytes come from it instead of a mapping of their own each
// (made and unmapped page by page). Used at the program's start and while it opens windows;
// once the start is over, the heap gives back what it does not hold.

#include <cstddef>

namespace fw::HeapPages {

// Sets the heap's policy and advises what it holds so far. Once, before the application object.
void UseHugePages();

// Advises what the heap grew into since: cheap, called while many windows are being made.
void FollowGrowth();

// The start is over: the heap keeps and grows by as little as the C library's defaults, and what
// is free in it goes back to the system. Growth is no longer advised.
void EndOfStart();

// Whether the start's policy holds: set up and not yet ended.
bool StartGoesOn();

// Starts again from where the heap is now, as if the program were starting: a test process goes
// through several starts.
void RestartForTesting();

// The heap's extent advised so far, from its first huge-page boundary (zero before UseHugePages).
struct Advised {
    const void* from = nullptr;
    const void* to = nullptr;
};
Advised AdvisedForTesting();

// Blocks up to this size come from the heap.
constexpr size_t kLargestFromHeap = size_t{4} << 20;

}   // namespace fw::HeapPages
