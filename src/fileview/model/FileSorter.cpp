#include "fileview/model/FileSorter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "prefs/mPreferences.h"

using fw::NilObjectException;
using fw::Ref;
using fw::RuntimeException;

namespace {

// The automatic wait cursor stays off while contents move: a sort is one short burst of
// work, not a stalled handler. On a worker (a listing's sort) it leaves the cursor alone.
using NoAutoWaitCursor = fw::AutoWaitCursorOff;

int32_t Sign3(double a, double b)
{
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;   // alike, or one is not a number
}

// Folder rank under the folders-first rule: 0 a real folder, 1 anything else.
uint8_t Rank(const FastFolderItem& r, bool foldersFirst) { return foldersFirst && !r.IsRealDirectory() ? 1 : 0; }

// A column's sort key of one file: a text for the text columns, a number for the others
// (a size is the item's, which the size thread computes for folders). A new column adds
// its case to one of these.
std::string TextKey(int32_t column, FastFolderItem& r)
{
    switch (column) {
    case FileColumns::kKind:
        return r.FileKind();
    default:
        return r.Name;
    }
}

double NumberKey(int32_t column, const FastFolderItem& r, double size)
{
    switch (column) {
    case FileColumns::kDateModified:
        return r.ModificationSeconds;
    case FileColumns::kDateCreated:
        return r.CreationSeconds;
    case FileColumns::kSize:
        return size;
    default:
        return 0;
    }
}

// How the column compares: by name (also no column), by another text, by a number, or not
// at all (an unknown column leaves only the folders-first rule).
enum class KeyKind { Name, Text, Number, None };

KeyKind KindOf(int32_t column)
{
    if (column == FileColumns::kName || column == FileColumns::kNoColumn) return KeyKind::Name;
    const FileColumns::Column* c = FileColumns::Find(column);
    if (!c) return KeyKind::None;
    return c->sort == FileColumns::kSortText ? KeyKind::Text : KeyKind::Number;
}

struct TextEntry {
    std::string_view fold;
    std::string_view raw;
    uint32_t index;
    uint8_t rank;
};

struct NumberEntry {
    double value;
    uint32_t index;
    uint8_t rank;
};

struct RankEntry {
    uint32_t index;
    uint8_t rank;
};

// Every comparator below is a strict total order (the former index settles the rest),
// so the sort needs no guard against runs of alike keys.
bool Less(const TextEntry& a, const TextEntry& b)
{
    if (a.rank != b.rank) return a.rank < b.rank;
    if (const int c = a.fold.compare(b.fold)) return c < 0;
    if (const int c = a.raw.compare(b.raw)) return c < 0;
    return a.index < b.index;
}

bool Less(const NumberEntry& a, const NumberEntry& b)
{
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.value != b.value) return a.value < b.value;
    return a.index < b.index;
}

bool Less(const RankEntry& a, const RankEntry& b)
{
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.index < b.index;
}

// Quicksort on the median of three, falling back to a heap sort once `depth` partitions
// deep, with insertion sort for short ranges.
template <class T>
void IntroSortEntries(T* a, ptrdiff_t n, int32_t depth)
{
    auto less = [](const T& x, const T& y) { return Less(x, y); };
    while (n > 16) {
        if (depth < 1) {
            std::make_heap(a, a + n, less);
            std::sort_heap(a, a + n, less);
            return;
        }
        --depth;
        const ptrdiff_t mid = n / 2;
        if (less(a[mid], a[0])) std::swap(a[mid], a[0]);
        if (less(a[n - 1], a[mid])) {
            std::swap(a[n - 1], a[mid]);
            if (less(a[mid], a[0])) std::swap(a[mid], a[0]);
        }
        const T pivot = a[mid];
        ptrdiff_t i = -1, j = n;
        for (;;) {
            do ++i;
            while (less(a[i], pivot));
            do --j;
            while (less(pivot, a[j]));
            if (i >= j) break;
            std::swap(a[i], a[j]);
        }
        // a[0..j] order before a[j+1..n-1]; recurse into the shorter part.
        const ptrdiff_t left = j + 1;
        if (left < n - left) {
            IntroSortEntries(a, left, depth);
            a += left;
            n -= left;
        } else {
            IntroSortEntries(a + left, n - left, depth);
            n = left;
        }
    }
    for (ptrdiff_t i = 1; i < n; ++i) {
        T x = a[i];
        ptrdiff_t k = i;
        for (; k > 0 && less(x, a[k - 1]); --k) a[k] = a[k - 1];
        a[k] = x;
    }
}

template <class T>
std::vector<uint32_t> Order(std::vector<T>& entries, int32_t depth)
{
    IntroSortEntries(entries.data(), static_cast<ptrdiff_t>(entries.size()), depth);
    std::vector<uint32_t> order(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) order[k] = entries[k].index;
    return order;
}

// Place k takes the content of place order[k]: each cycle of the permutation is walked
// with one exchange per content that moves, but the last of each cycle. The places come
// in no useful order, so the item and record two exchanges ahead are fetched early.
void MoveContents(const std::vector<DragPic*>& pics, const std::vector<FastFolderItem*>& recs,
                  std::vector<uint32_t>& order)
{
    const uint32_t n = static_cast<uint32_t>(order.size());
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = i;
        while (order[j] != i) {
            const uint32_t next = order[j];
            const uint32_t ahead = order[order[next]];
            __builtin_prefetch(pics[ahead]);
            __builtin_prefetch(reinterpret_cast<const char*>(pics[ahead]) + 64);
            __builtin_prefetch(recs[ahead]);
            pics[j]->ExchangeContents(*pics[next]);
            order[j] = j;
            j = next;
        }
        order[j] = j;
    }
}

}   // namespace

FileSorter::FileSorter() : FoldersFirst(mPreferences::SortFoldersFirst)
{
    Compare = [this](const ItemRef& a, const ItemRef& b) { return CompareItems(a, b); };
    Swap = [this](const ItemRef& a, const ItemRef& b) { SwapItems(a, b); };
    Assign = [this](const ItemRef& dest, const ItemRef& src) { AssignItem(dest, src); };
}

void FileSorter::pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth)
{
    try {
        if (int64_t(last) - first < 1) return;
        if (first < 0 || last > items.Ubound()) throw fw::OutOfBoundsException();
        NoAutoWaitCursor cursor;
        const size_t n = static_cast<size_t>(int64_t(last) - first + 1);

        // Every key is read before any content moves, so a record that fails here
        // leaves the list as it was. The items keep their records alive meanwhile.
        std::vector<DragPic*> pics(n);
        std::vector<FastFolderItem*> recs(n);
        for (size_t k = 0; k < n; ++k) {
            const ItemRef& item = items[first + int64_t(k)];
            if (!item) throw NilObjectException();
            pics[k] = item.get();
            recs[k] = item->GetNativeFileRecord().get();
            if (!recs[k]) throw NilObjectException();
        }
        auto rank = [&](size_t k) { return Rank(*recs[k], FoldersFirst); };

        std::vector<uint32_t> order;
        switch (KindOf(toCompare)) {
        case KeyKind::Name: {
            std::vector<std::string> folded(n);
            std::vector<TextEntry> e(n);
            for (size_t k = 0; k < n; ++k) {
                folded[k] = fw::FoldedKey(recs[k]->Name);
                e[k] = {folded[k], recs[k]->Name, static_cast<uint32_t>(k), rank(k)};
            }
            order = Order(e, depth);
            break;
        }
        case KeyKind::Text: {
            // A folder holds few kinds: order the distinct texts once, then sort the items
            // by the place of their text in that order.
            std::unordered_map<std::string, uint32_t> ids;
            std::vector<uint32_t> textOf(n);
            for (size_t k = 0; k < n; ++k)
                textOf[k] = ids.emplace(TextKey(toCompare, *recs[k]), static_cast<uint32_t>(ids.size())).first->second;
            std::vector<std::string> folded(ids.size());
            std::vector<TextEntry> texts(ids.size());
            for (const auto& [text, id] : ids) {
                folded[id] = fw::FoldedKey(text);
                texts[id] = {folded[id], text, id, 0};
            }
            std::sort(texts.begin(), texts.end(), [](const TextEntry& a, const TextEntry& b) { return Less(a, b); });
            std::vector<uint32_t> place(texts.size());
            for (size_t p = 0; p < texts.size(); ++p) place[texts[p].index] = static_cast<uint32_t>(p);
            std::vector<NumberEntry> e(n);
            for (size_t k = 0; k < n; ++k) e[k] = {double(place[textOf[k]]), static_cast<uint32_t>(k), rank(k)};
            order = Order(e, depth);
            break;
        }
        case KeyKind::Number: {
            std::vector<NumberEntry> e(n);
            for (size_t k = 0; k < n; ++k) {
                double v = NumberKey(toCompare, *recs[k], pics[k]->FileSize);
                // Compare finds a value that is not a number alike to every other; here
                // it goes with the largest values so that the order stays total.
                if (std::isnan(v)) v = std::numeric_limits<double>::infinity();
                e[k] = {v, static_cast<uint32_t>(k), rank(k)};
            }
            order = Order(e, depth);
            break;
        }
        case KeyKind::None: {
            std::vector<RankEntry> e(n);
            for (size_t k = 0; k < n; ++k) e[k] = {static_cast<uint32_t>(k), rank(k)};
            order = Order(e, depth);
            break;
        }
        }
        MoveContents(pics, recs, order);
    } catch (RuntimeException& e) {
        HandleException(e, "FileSorter.pIntroSort");
        throw;
    }
}

FileSorter::Items FileSorter::SelectedItems(const Items& items)
{
    Items selected;
    for (int64_t i = 0; i <= items.Ubound(); ++i)
        if (items[i] && items[i]->Selected) selected.Append(items[i]);
    return selected;
}

int32_t FileSorter::CompareItems(const ItemRef& a, const ItemRef& b)
{
    if (!a || !b) throw NilObjectException();
    const Ref<FastFolderItem> ra = a->GetNativeFileRecord();
    const Ref<FastFolderItem> rb = b->GetNativeFileRecord();
    if (!ra || !rb) throw NilObjectException();
    if (FoldersFirst) {
        const bool fa = ra->IsRealDirectory(), fb = rb->IsRealDirectory();
        if (fa != fb) return fa ? -1 : 1;
    }
    switch (KindOf(toCompare)) {
    case KeyKind::Name:
        return fw::CompareCI(ra->Name, rb->Name);
    case KeyKind::Text:
        return fw::CompareCI(TextKey(toCompare, *ra), TextKey(toCompare, *rb));
    case KeyKind::Number:
        return Sign3(NumberKey(toCompare, *ra, SizeAtStart(*a)), NumberKey(toCompare, *rb, SizeAtStart(*b)));
    case KeyKind::None:
        break;
    }
    return 0;
}

double FileSorter::SizeAtStart(DragPic& item) const
{
    if (!sizes_.empty()) {
        const auto it = sizes_.find(item.GetNativeFileRecord().get());
        if (it != sizes_.end()) return it->second;
    }
    return item.FileSize;
}

void FileSorter::SwapItems(const ItemRef& a, const ItemRef& b)
{
    if (!a || !b || !a->GetNativeFileRecord() || !b->GetNativeFileRecord()) throw NilObjectException();
    NoAutoWaitCursor cursor;
    if (toCompare == FileColumns::kSize) {
        sizes_.emplace(a->GetNativeFileRecord().get(), a->FileSize);
        sizes_.emplace(b->GetNativeFileRecord().get(), b->FileSize);
    }
    a->ExchangeContents(*b);
}

void FileSorter::AssignItem(const ItemRef& dest, const ItemRef& src)
{
    if (!dest || !src) throw NilObjectException();
    dest->FileRecord(src->FileRecord());
    dest->ResetProps();
}

void SortItems(FileSorter::Items& items, int32_t column, bool descending, bool foldersFirst)
{
    FileSorter sorter;
    sorter.toCompare = column;
    sorter.FoldersFirst = foldersFirst;
    sorter.IntroSort(items);
    if (descending) sorter.Reverse(items);
}

SortGuard::SortGuard(std::function<void()> restore)
    : restore_(std::move(restore)), unwinding_(std::uncaught_exceptions())
{}

SortGuard::~SortGuard() noexcept(false)
{
    if (!restore_) return;
    if (std::uncaught_exceptions() > unwinding_) {
        try {
            restore_();
        } catch (...) {}
        return;
    }
    restore_();
}
