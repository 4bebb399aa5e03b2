#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/runtime/HeapPages.h"

// A sanitizer replaces the C library's allocator with its own, which takes no heap policy: built
// in, or its runtime preloaded into a plain build (the leak check). Every sanitizer runtime
// answers for its heap's size.
#define SKIP_UNDER_SANITIZER() \
    do { \
        if (::dlsym(RTLD_DEFAULT, "__sanitizer_get_heap_size")) \
            GTEST_SKIP() << "the sanitizer's allocator takes no heap policy"; \
    } while (false)

namespace {

struct Block {
    void operator()(void* p) const { std::free(p); }
};
using Held = std::unique_ptr<char, Block>;

// The mapping that holds `p` as /proc/self/smaps tells it: its first line and its flags.
struct Mapping {
    std::string line, flags;
};
Mapping MappingHolding(const void* p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Mapping found;
    bool inside = false;
    while (std::getline(smaps, line)) {
        // A mapping's first line: "from-to perms offset dev inode path"; its fields follow.
        const size_t dash = line.find('-'), space = line.find(' ');
        unsigned long from = 0, to = 0;
        if (dash != std::string::npos && dash < space && std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) {
            inside = at >= from && at < to;
            if (inside) found.line = line;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) found.flags = line;
    }
    return found;
}

bool InHeap(const Mapping& m) { return m.line.find("[heap]") != std::string::npos; }

}   // namespace

// Blocks up to a few megabytes (a window's pictures) come from the heap, and the heap they
// lie in is marked for huge pages, including what it grows into later.
TEST(HeapPagesTest, PicturesComeFromTheHeapOnHugePagesAsItGrows)
{
    SKIP_UNDER_SANITIZER();
    fw::HeapPages::UseHugePages();
    fw::HeapPages::RestartForTesting();
    const fw::HeapPages::Advised first = fw::HeapPages::AdvisedForTesting();
    ASSERT_LT(first.from, first.to);

    Held picture(static_cast<char*>(std::malloc(size_t{3} << 20)));
    ASSERT_TRUE(picture);
    picture.get()[0] = 1;
    EXPECT_TRUE(InHeap(MappingHolding(picture.get())));

    // The heap grows past its first step; what it grew into is advised once followed.
    std::vector<Held> more;
    const uintptr_t past = reinterpret_cast<uintptr_t>(first.to) + (uintptr_t{4} << 20);
    while (reinterpret_cast<uintptr_t>(::sbrk(0)) < past) {
        more.emplace_back(static_cast<char*>(std::malloc(size_t{1} << 20)));
        ASSERT_TRUE(more.back());
        ASSERT_LT(more.size(), 1000u);
    }
    fw::HeapPages::FollowGrowth();
    const fw::HeapPages::Advised grown = fw::HeapPages::AdvisedForTesting();
    EXPECT_EQ(grown.from, first.from);
    EXPECT_GT(grown.to, first.to);
    // The highest block lies in what the heap grew into (lower ones may fill room freed before).
    const auto highest = std::max_element(more.begin(), more.end(), [](const Held& a, const Held& b) {
        return reinterpret_cast<uintptr_t>(a.get()) < reinterpret_cast<uintptr_t>(b.get());
    });
    const Mapping last = MappingHolding(highest->get());
    EXPECT_TRUE(InHeap(last)) << last.line;
    EXPECT_NE(last.flags.find(" hg"), std::string::npos) << last.flags;
}

namespace {

// The resident bytes of the heap's mappings, as /proc/self/smaps tells them.
size_t HeapResident()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    size_t kib = 0;
    while (std::getline(smaps, line)) {
        const size_t dash = line.find('-'), space = line.find(' ');
        if (dash != std::string::npos && dash < space) {
            unsigned long from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) {
                inHeap = line.find("[heap]") != std::string::npos;
                continue;
            }
        }
        size_t n = 0;
        if (inHeap && std::sscanf(line.c_str(), "Rss: %zu kB", &n) == 1) kib += n;
    }
    return kib << 10;
}

}   // namespace

// What a start wrote and freed in the heap stays for the next window while windows are being
// made; once the start is over it goes back to the system.
TEST(HeapPagesTest, WhatTheStartFreedGoesBackOnceItIsOver)
{
    SKIP_UNDER_SANITIZER();
    fw::HeapPages::UseHugePages();
    fw::HeapPages::RestartForTesting();
    constexpr size_t kBlock = size_t{1} << 20, kBlocks = 48;
    {
        std::vector<Held> listing;
        for (size_t i = 0; i < kBlocks; ++i) {
            listing.emplace_back(static_cast<char*>(std::malloc(kBlock)));
            ASSERT_TRUE(listing.back());
            std::memset(listing.back().get(), 1, kBlock);
        }
    }
    // Part of it stays at the heap's top as room for the next window.
    const size_t kept = HeapResident();
    ASSERT_GE(kept, kBlocks * kBlock / 3);

    fw::HeapPages::EndOfStart();
    EXPECT_LT(HeapResident() + kBlocks * kBlock / 3, kept);
}
