#include "platform/fw/gui/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/runtime/HeapPages.h"

namespace fw::PixelMemory {

namespace {

// Where first writes cost the most: on the virtual machines we measure on, writing fresh
// memory in 4 KiB pages takes ten times as long as on huge pages, and a window's first paint
// writes each of its images whole. Below kLeast an image stays on the heap.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kRegion = size_t{16} << 20;
constexpr size_t kLeast = size_t{64} << 10;
constexpr size_t kGrain = 4096;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

class Arena {
public:
    std::byte* Take(size_t bytes)
    {
        bytes = RoundUp(bytes, kGrain);
        std::lock_guard<std::mutex> lock(m_);
        std::byte* p = nullptr;
        Region* in = nullptr;
        for (auto& r : regions_)
            if ((p = r->Take(bytes))) {
                in = r.get();
                break;
            }
        if (!p) {
            auto region = Region::Map(std::max(kRegion, RoundUp(bytes, kHugePage)));
            if (!region) return nullptr;
            regions_.push_back(std::move(region));
            in = regions_.back().get();
            p = in->Take(bytes);
        }
        // Pages readied ahead are written by the caller next.
        in->ready.Finish();
        ReadyTheNextRegion();
        return Handed(p, *in, bytes);
    }

    void Give(std::byte* p)
    {
        std::lock_guard<std::mutex> lock(m_);
        const auto found = handed_.find(p);
        if (found == handed_.end()) return;
        Region* region = found->second.region;
        region->Give(p, found->second.bytes);
        inUse_ -= found->second.bytes;
        handed_.erase(found);
        if (!region->Empty()) return;
        // One empty region stays for the next window; a second goes back to the system.
        for (const auto& other : regions_)
            if (other.get() != region && other->Empty()) {
                std::erase_if(regions_, [&](const auto& r) { return r.get() == region; });
                return;
            }
    }

    Usage Now()
    {
        std::lock_guard<std::mutex> lock(m_);
        Usage u;
        for (const auto& r : regions_) u.mapped += r->size;
        u.inUse = inUse_;
        return u;
    }

    bool Holds(const void* p)
    {
        std::lock_guard<std::mutex> lock(m_);
        for (const auto& r : regions_)
            if (p >= r->base && p < r->base + r->size) return true;
        return false;
    }

private:
    struct Region {
        std::byte* base = nullptr;
        size_t size = 0;
        std::map<size_t, size_t> free;   // offset -> length, neighbours merged
        fsys::PagesReadied ready;        // its pages, when they are being readied ahead

        static std::unique_ptr<Region> Map(size_t size)
        {
            // Mapped larger, then cut to a huge-page boundary on both ends.
            void* p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return nullptr;
            const auto at = reinterpret_cast<uintptr_t>(p);
            const uintptr_t aligned = RoundUp(at, kHugePage);
            if (aligned > at) ::munmap(p, aligned - at);
            if (const uintptr_t tail = at + kHugePage - aligned; tail > 0)
                ::munmap(reinterpret_cast<void*>(aligned + size), tail);
            (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
            auto r = std::make_unique<Region>();
            r->base = reinterpret_cast<std::byte*>(aligned);
            r->size = size;
            r->free.emplace(0, size);
            return r;
        }
        ~Region()
        {
            ready.Finish();
            if (base) ::munmap(base, size);
        }

        std::byte* Take(size_t bytes)
        {
            for (auto it = free.begin(); it != free.end(); ++it) {
                if (it->second < bytes) continue;
                const size_t at = it->first, left = it->second - bytes;
                free.erase(it);
                if (left > 0) free.emplace(at + bytes, left);
                return base + at;
            }
            return nullptr;
        }
        void Give(std::byte* p, size_t bytes)
        {
            size_t at = static_cast<size_t>(p - base);
            auto next = free.lower_bound(at);
            if (next != free.end() && next->first == at + bytes) {
                bytes += next->second;
                next = free.erase(next);
            }
            if (next != free.begin()) {
                const auto before = std::prev(next);
                if (before->first + before->second == at) {
                    at = before->first;
                    bytes += before->second;
                    free.erase(before);
                }
            }
            free.emplace(at, bytes);
        }
        bool Empty() const { return free.size() == 1 && free.begin()->second == size; }
    };
    struct Handout {
        Region* region;
        size_t bytes;
    };

    // While the program starts and makes window after window, the region the next windows'
    // images will take is mapped once the last empty one is taken, and its pages are cleared
    // by the system on another thread meanwhile: the window's thread, which writes each image
    // whole at once, no longer waits for fresh memory. Past the start, regions come as needed.
    void ReadyTheNextRegion()
    {
        if (!HeapPages::StartGoesOn()) return;
        for (const auto& r : regions_)
            if (r->Empty()) return;
        auto region = Region::Map(kRegion);
        if (!region) return;
        region->ready = fsys::PrepareForWritingAhead(region->base, region->size);
        regions_.push_back(std::move(region));
    }

    std::byte* Handed(std::byte* p, Region& r, size_t bytes)
    {
        handed_.emplace(p, Handout{&r, bytes});
        inUse_ += bytes;
        return p;
    }

    std::mutex m_;
    std::vector<std::unique_ptr<Region>> regions_;
    std::map<std::byte*, Handout> handed_;
    size_t inUse_ = 0;
};

// Images may outlive every other static object (a copy held at exit): the arena lives on.
Arena& TheArena()
{
    static Arena* const arena = new Arena;
    return *arena;
}

void GiveBack(void* p) { TheArena().Give(static_cast<std::byte*>(p)); }

}   // namespace

QImage MakeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty()) return QImage(size, format);
    const auto bits = static_cast<size_t>(QImage::toPixelFormat(format).bitsPerPixel());
    const size_t line = RoundUp(static_cast<size_t>(size.width()) * bits, 32) / 8;
    const size_t bytes = line * static_cast<size_t>(size.height());
    if (bits == 0 || bytes < kLeast) return QImage(size, format);
    std::byte* p = TheArena().Take(bytes);
    if (!p) return QImage(size, format);
    QImage img(reinterpret_cast<uchar*>(p), size.width(), size.height(), static_cast<qsizetype>(line), format,
               &GiveBack, p);
    if (img.isNull()) {
        GiveBack(p);
        return QImage(size, format);
    }
    return img;
}

Usage CurrentUsage() { return TheArena().Now(); }

bool Holds(const void* p) { return TheArena().Holds(p); }

}   // namespace fw::PixelMemory
