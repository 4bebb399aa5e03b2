/*
 * Keeps two caches for the whole process, cell buffers and rendered icons, each in a
 * function-local static made on first use. Acquire hands out a buffer nobody else holds, or makes
 * one and stores it, replacing the least recently used entry once the pool is full. IconPicture
 * renders an icon on a miss and shares the picture afterwards. Neither cache takes a lock.
 */
#include "fileview/paint/ItemBuffers.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "fs/MacIcon.h"

namespace ItemBuffers {

namespace {

struct Slot {
    fw::Ref<fw::Picture> pic;
    uint64_t used = 0;
};

struct Pool {
    std::vector<Slot> entries;
    int32_t capacity = 64;
    uint64_t clock = 0;
};

Pool& pool()
{
    static Pool p;
    return p;
}

using IconKey = std::tuple<std::string, int32_t, int32_t>;
// Icon names are few (one per MIME type in view); the bound only guards a pathological folder.
constexpr size_t kMaxIcons = 512;

std::map<IconKey, fw::Ref<fw::Picture>>& icons()
{
    static std::map<IconKey, fw::Ref<fw::Picture>> m;
    return m;
}

}   // namespace

fw::Ref<fw::Picture> Acquire(int32_t width, int32_t height)
{
    Pool& p = pool();
    ++p.clock;
    Slot* oldest = nullptr;
    for (Slot& s : p.entries) {
        // A count of 1 means the pool holds the only reference, so no caller can still be using
        // the picture.
        const bool free = s.pic.shared().use_count() == 1;
        if (free && s.pic->Width() == width && s.pic->Height() == height) {
            s.used = p.clock;
            return s.pic;
        }
        if (!oldest || s.used < oldest->used) oldest = &s;
    }
    auto made = fw::New<fw::Picture>(width, height, 32);
    // At capacity the new picture replaces the oldest entry, even one still held: its holder keeps
    // that picture alive through its own reference.
    if (static_cast<int32_t>(p.entries.size()) < p.capacity) {
        p.entries.push_back({made, p.clock});
    } else if (oldest) {
        *oldest = {made, p.clock};
    }
    return made;
}

void SetCapacity(int32_t buffers)
{
    Pool& p = pool();
    p.capacity = std::max(buffers, 1);
    if (static_cast<int32_t>(p.entries.size()) > p.capacity) {
        // Newest first, so the resize drops the buffers unused for longest.
        std::sort(p.entries.begin(), p.entries.end(), [](const Slot& a, const Slot& b) { return a.used > b.used; });
        p.entries.resize(static_cast<size_t>(p.capacity));
    }
}

int32_t Capacity() { return pool().capacity; }

int32_t Held() { return static_cast<int32_t>(pool().entries.size()); }

void Clear()
{
    pool().entries.clear();
    icons().clear();
}

fw::Ref<fw::Picture> IconPicture(MacIcon& icon)
{
    if (!icon.IsValid()) return nullptr;
    auto& m = icons();
    const IconKey key{icon.IconName(), icon.Size(), icon.Transform()};
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    const QImage img = icon.Render();
    // A failed rendering is not stored, so the next request tries again.
    if (img.isNull()) return nullptr;
    // The whole map is emptied when full; pictures already handed out live on with their holders.
    if (m.size() >= kMaxIcons) m.clear();
    auto pic = fw::Picture::FromImage(img);
    m.emplace(key, pic);
    return pic;
}

int32_t IconsHeld() { return static_cast<int32_t>(icons().size()); }

}   // namespace ItemBuffers
