#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/ContractExceptions.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/runtime/Thread.h"

class DragPic;   // the file view's item; the sorter never looks into it

// Sorts, reverses and searches an array of items without knowing what an item holds.
// The order comes only from Compare (and BSCompare for text keys); contents move only
// through Swap and Assign, so every item object stays at its index and per-index
// fields of the items stay valid (ShellSort alone moves the references themselves).
// Unbound events give 0 and do nothing, and then the items are not even fetched.
//
// Every sort, search and check catches a RuntimeException passing through it, reports
// it with ExceptionRaised and its location, and rethrows the same object, so a failure
// is reported once per sorter operation it leaves, innermost first.
//
// The class is written over the item type so that it can be exercised without the file
// view; the program uses ArraySorter, the instance over DragPic.
template <class Item>
class ArraySorterOf {
public:
    using ItemRef = fw::Ref<Item>;
    using Items = fw::Array<ItemRef>;

    virtual ~ArraySorterOf() = default;

    // Negative when a orders before b, 0 alike, positive after; only the sign counts.
    fw::Event<int32_t(const ItemRef& a, const ItemRef& b)> Compare;
    fw::Event<void(fw::RuntimeException& exc, const std::string& location)> ExceptionRaised;
    // The sign of item's order relative to a text key.
    fw::Event<int32_t(const ItemRef& item, const std::string& key)> BSCompare;
    // Exchange what two items hold; also raised with one item twice.
    fw::Event<void(const ItemRef& a, const ItemRef& b)> Swap;
    // Make dest hold what src holds.
    fw::Event<void(const ItemRef& dest, const ItemRef& src)> Assign;

    virtual void InsertionSort(Items& items);

protected:
    virtual bool IsSorted(Items& items, int32_t first, int32_t last);
    virtual void pInsertionSort(Items& items, int32_t first, int32_t last);
    virtual int32_t pDistinctObjectCount(Items& items);

public:
    virtual void QuickSort(Items& items);

protected:
    virtual void Require(bool condition);
    virtual void Ensure(bool condition);
    virtual void Check(bool condition);
    virtual bool ArrayContainsNoNilObjects(Items& items);

public:
    virtual void ShellSort(Items& items);

protected:
    virtual bool IsHSorted(Items& items, int32_t gap);

public:
    virtual void HeapSort(Items& items);
    virtual void MergeSort(Items& items);

protected:
    virtual void Merge(Items& items, int32_t first, int32_t mid, int32_t last);

public:
    virtual bool IsSorted(Items& items);
    // Index of the first item alike to probe, else of the last item ordering before it
    // (-1 when none does): the probe belongs right after the returned index.
    virtual int32_t BinarySearch(Items& items, const ItemRef& probe);

protected:
    virtual void pMergeSort(Items& items, int32_t first, int32_t last);
    virtual void qsort(Items& items, int32_t first, int32_t last);
    // Reports exc with ExceptionRaised and rethrows it; call only from the catch block
    // that caught exc.
    virtual void HandleException(fw::RuntimeException& exc, const std::string& location);

public:
    virtual void IntroSort(Items& items);
    virtual void pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth);

protected:
    virtual void pHeapSort(Items& items, int32_t first, int32_t last);
    virtual bool IsTopDownHeap(Items& items, int32_t first, int32_t last);

public:
    // Index of the first item matching key; for a miss -(insertion index) - 1.
    virtual int32_t BinarySearch(Items& items, const std::string& key);
    virtual void Reverse(Items& items);

private:
    int32_t C(Items& items, int64_t a, int64_t b)
    {
        if (!Compare.IsBound()) return 0;
        return Compare(items[a], items[b]);
    }
    int32_t BS(Items& items, int64_t a, const std::string& key)
    {
        if (!BSCompare.IsBound()) return 0;
        return BSCompare(items[a], key);
    }
    void S(Items& items, int64_t a, int64_t b)
    {
        if (Swap.IsBound()) Swap(items[a], items[b]);
    }
    void Partition(Items& items, int64_t first, int64_t last, bool qsortOrder, int64_t& p, int64_t& q);
    void ReverseRange(Items& items, int64_t first, int64_t last);
    void MergeInPlace(Items& items, int64_t first, int64_t middle, int64_t end);
    static int32_t Ub(const Items& items) { return static_cast<int32_t>(items.Ubound()); }
};

using ArraySorter = ArraySorterOf<DragPic>;

// ---------------------------------------------------------------------------------------

template <class Item>
void ArraySorterOf<Item>::InsertionSort(Items& items)
{
    try {
        pInsertionSort(items, 0, Ub(items));
    } catch (fw::RuntimeException& e) {
        HandleException(e, "InsertionSort");
        throw;
    }
}

template <class Item>
bool ArraySorterOf<Item>::IsSorted(Items& items, int32_t first, int32_t last)
{
    try {
        if (int64_t(last) - first < 1) return true;
        for (int64_t i = first; i < last; ++i) {
            if (C(items, i, i + 1) > 0) return false;
            fw::Thread::YieldNow();
        }
        return true;
    } catch (fw::RuntimeException& e) {
        HandleException(e, "IsSorted");
        throw;
    }
}

// Sifts each item's content down to its place by swapping neighbours, so the content
// being placed is never overwritten (an Assign-based shift would copy over it) and
// alike items keep their order.
template <class Item>
void ArraySorterOf<Item>::pInsertionSort(Items& items, int32_t first, int32_t last)
{
    try {
        for (int64_t i = int64_t(first) + 1; i <= last; ++i) {
            for (int64_t j = i; j > first && C(items, j - 1, j) > 0; --j) S(items, j - 1, j);
        }
    } catch (fw::RuntimeException& e) {
        HandleException(e, "pInsertionSort");
        throw;
    }
}

template <class Item>
int32_t ArraySorterOf<Item>::pDistinctObjectCount(Items& items)
{
    try {
        std::unordered_set<const Item*> seen;
        for (int64_t i = 0; i <= items.Ubound(); ++i) {
            seen.insert(items[i].get());
            fw::Thread::YieldNow();
        }
        return static_cast<int32_t>(seen.size());
    } catch (fw::RuntimeException& e) {
        HandleException(e, "pDistinctDragPicCount");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::QuickSort(Items& items)
{
    try {
        qsort(items, 0, Ub(items));
    } catch (fw::RuntimeException& e) {
        HandleException(e, "QuickSort");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::Require(bool condition)
{
    if (!condition) throw PreconditionException();
}

template <class Item>
void ArraySorterOf<Item>::Ensure(bool condition)
{
    if (!condition) throw PostconditionException();
}

template <class Item>
void ArraySorterOf<Item>::Check(bool condition)
{
    if (!condition) throw AssertionException();
}

template <class Item>
bool ArraySorterOf<Item>::ArrayContainsNoNilObjects(Items& items)
{
    try {
        for (int64_t i = 0; i <= items.Ubound(); ++i)
            if (items[i].IsNil()) return false;
        return true;
    } catch (fw::RuntimeException& e) {
        HandleException(e, "ArrayContainsNoNilDragPics");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::ShellSort(Items& items)
{
    try {
        const int64_t n = items.Ubound();
        if (n < 1) return;
        static constexpr int64_t kGaps[] = {4193, 1073, 281, 77, 23, 8, 1};
        const int64_t limit = (n + 2) / 3;   // Ceil(n / 3) for n >= 1
        for (int64_t h : kGaps) {
            if (h > limit) continue;
            for (int64_t r = 0; r < h; ++r) {
                for (int64_t c = r + h; c <= n; c += h) {
                    if (!Compare.IsBound()) continue;   // all alike: nothing moves
                    ItemRef x = items[c];
                    int64_t f = c - h;
                    while (f >= r && Compare(items[f], x) > 0) f -= h;
                    const int64_t s = f + h;
                    if (s == c) continue;
                    for (int64_t e = c - h; e >= s; e -= h) items[e + h] = items[e];
                    items[s] = x;
                }
            }
        }
    } catch (fw::RuntimeException& e) {
        HandleException(e, "ShellSort");
        throw;
    }
}

template <class Item>
bool ArraySorterOf<Item>::IsHSorted(Items& items, int32_t gap)
{
    try {
        const int64_t n = items.Ubound();
        for (int64_t r = 0; r < gap; ++r) {
            for (int64_t c = r + gap; c <= n; c += gap) {
                if (C(items, c - gap, c) > 0) return false;
                fw::Thread::YieldNow();
            }
            fw::Thread::YieldNow();
        }
        return true;
    } catch (fw::RuntimeException& e) {
        HandleException(e, "IsHSorted");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::HeapSort(Items& items)
{
    try {
        pHeapSort(items, 0, Ub(items));
    } catch (fw::RuntimeException& e) {
        HandleException(e, "HeapSort");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::MergeSort(Items& items)
{
    try {
        pMergeSort(items, 0, Ub(items));
    } catch (fw::RuntimeException& e) {
        HandleException(e, "MergeSort");
        throw;
    }
}

// Merges the ordered runs first..mid and mid+1..last in place by rotations made of
// swaps: no content is ever set aside, so an Assign that copies content cannot destroy
// one, and a tie keeps the first run's item first.
template <class Item>
void ArraySorterOf<Item>::Merge(Items& items, int32_t first, int32_t mid, int32_t last)
{
    try {
        if (C(items, mid, int64_t(mid) + 1) <= 0) return;
        MergeInPlace(items, first, int64_t(mid) + 1, int64_t(last) + 1);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "Merge");
        throw;
    }
}

template <class Item>
bool ArraySorterOf<Item>::IsSorted(Items& items)
{
    try {
        return IsSorted(items, 0, Ub(items));
    } catch (fw::RuntimeException& e) {
        HandleException(e, "IsSorted");
        throw;
    }
}

template <class Item>
int32_t ArraySorterOf<Item>::BinarySearch(Items& items, const ItemRef& probe)
{
    try {
        if (items.Ubound() < 0) return -1;
        auto cmp = [&](int64_t i) -> int32_t {
            if (!Compare.IsBound()) return 0;
            return Compare(items[i], probe);
        };
        int64_t lo = 0, hi = items.Ubound();
        while (hi - lo > 0) {
            const int64_t mid = (lo + hi) / 2;
            if (cmp(mid) < 0) lo = mid + 1;
            else hi = mid;
        }
        const int32_t r = cmp(lo);
        return static_cast<int32_t>(r > 0 ? lo - 1 : lo);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "BinarySearch");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::pMergeSort(Items& items, int32_t first, int32_t last)
{
    try {
        if (int64_t(last) - first < 10) {
            pInsertionSort(items, first, last);
            return;
        }
        const int32_t mid = static_cast<int32_t>((int64_t(first) + last) / 2);
        pMergeSort(items, first, mid);
        pMergeSort(items, mid + 1, last);
        Merge(items, first, mid, last);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "pMergeSort");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::qsort(Items& items, int32_t first, int32_t last)
{
    try {
        if (int64_t(last) - first < 10) {
            pInsertionSort(items, first, last);
            return;
        }
        int64_t p = 0, q = 0;
        Partition(items, first, last, true, p, q);
        qsort(items, first, static_cast<int32_t>(p));
        qsort(items, static_cast<int32_t>(q), last);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "qsort");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::HandleException(fw::RuntimeException& exc, const std::string& location)
{
    // The caller always gets the exception first raised, whatever the handler does.
    try {
        ExceptionRaised(exc, location);
    } catch (...) {}
    throw;
}

template <class Item>
void ArraySorterOf<Item>::IntroSort(Items& items)
{
    try {
        const double n = static_cast<double>(items.Ubound() + 1);
        const int32_t depth = fw::ToInt32(2.0 * std::log(n) / std::log(2.0));
        pIntroSort(items, 0, Ub(items), depth);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "SortLibIntroSort");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth)
{
    try {
        if (int64_t(last) - first < 0) {
            pInsertionSort(items, first, last);
            return;
        }
        if (depth < 1) {
            pHeapSort(items, first, last);
            return;
        }
        int64_t p = 0, q = 0;
        Partition(items, first, last, false, p, q);
        pIntroSort(items, first, static_cast<int32_t>(p), depth - 1);
        pIntroSort(items, static_cast<int32_t>(q), last, depth - 1);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "IntroSort");
        throw;
    }
}

// Bottom-up heap sort with the largest content at `first`. Each sorting step carries
// the content taken from the end down along the larger children without comparing it,
// then lets it rise: one Compare per level on the way down.
template <class Item>
void ArraySorterOf<Item>::pHeapSort(Items& items, int32_t first, int32_t last)
{
    try {
        const int64_t f = first, l = last;
        if (l - f < 1) return;
        auto child1 = [f](int64_t t) { return f + 2 * (t - f) + 1; };
        auto parent = [f](int64_t t) { return f + (t - f - 1) / 2; };
        auto larger = [&](int64_t t, int64_t n) {
            const int64_t c1 = child1(t), c2 = c1 + 1;
            return (c2 <= n && C(items, c1, c2) < 0) ? c2 : c1;
        };

        for (int64_t i = f + (l - f - 1) / 2; i >= f; --i) {
            int64_t t = i;
            while (child1(t) <= l) {
                const int64_t g = larger(t, l);
                if (C(items, t, g) < 0) {
                    S(items, t, g);
                    t = g;
                } else {
                    break;
                }
            }
        }

        for (int64_t m = l; m >= f + 1; --m) {
            S(items, f, m);
            const int64_t n = m - 1;
            int64_t t = f;
            while (child1(t) <= n) {
                const int64_t g = larger(t, n);
                S(items, t, g);
                t = g;
            }
            int64_t c = t, p = parent(c);
            while (p != c) {
                if (C(items, p, c) < 0) {
                    S(items, p, c);
                    c = p;
                    p = parent(p);
                } else {
                    break;
                }
            }
        }
    } catch (fw::RuntimeException& e) {
        HandleException(e, "HeapSort");
        throw;
    }
}

template <class Item>
bool ArraySorterOf<Item>::IsTopDownHeap(Items& items, int32_t first, int32_t last)
{
    try {
        const int64_t f = first, l = last;
        if (f == l) return true;
        for (int64_t i = f; i <= f + (l - f - 1) / 2; ++i) {
            const int64_t c1 = f + 2 * (i - f) + 1, c2 = c1 + 1;
            if (C(items, i, c1) < 0) return false;
            if (c2 <= l && C(items, i, c2) < 0) return false;
        }
        return true;
    } catch (fw::RuntimeException& e) {
        HandleException(e, "IsTopDownHeap");
        throw;
    }
}

template <class Item>
int32_t ArraySorterOf<Item>::BinarySearch(Items& items, const std::string& key)
{
    try {
        if (items.Ubound() < 0) return -1;
        int64_t lo = 0, hi = items.Ubound();
        while (hi - lo > 0) {
            const int64_t mid = (lo + hi) / 2;
            if (BS(items, mid, key) < 0) lo = mid + 1;
            else hi = mid;
        }
        const int32_t r = BS(items, lo, key);
        if (r == 0) return static_cast<int32_t>(lo);
        return static_cast<int32_t>(r > 0 ? -lo - 1 : -lo - 2);
    } catch (fw::RuntimeException& e) {
        HandleException(e, "BinarySearch");
        throw;
    }
}

template <class Item>
void ArraySorterOf<Item>::Reverse(Items& items)
{
    const int64_t u = items.Ubound();
    if (u < 0) return;   // an empty array has no item to touch
    for (int64_t i = 0; i <= u / 2; ++i) S(items, i, u - i);
}

// Three-way partition of first..last around the content moved to `last`; afterwards
// first..p order before the pivot, p+1..q-1 alike and q..last after it.
template <class Item>
void ArraySorterOf<Item>::Partition(Items& items, int64_t first, int64_t last, bool qsortOrder, int64_t& p, int64_t& q)
{
    const int64_t mid = (first + last) / 2;
    if (last - first > 20) {
        if (C(items, first, mid) > 0) S(items, first, mid);
        if (C(items, mid, last) > 0) {
            if (qsortOrder) S(items, mid, last);
            else S(items, last, mid);
            if (C(items, first, mid) > 0) {
                if (qsortOrder) S(items, mid, first);
                else S(items, first, mid);
            }
        }
    }
    S(items, mid, last);

    const int64_t pivot = last;   // its content stays put until the equal blocks move
    int64_t i = first, e = last - 1, k = first - 1, j = last;
    for (;;) {
        while (i <= e) {
            const int32_t c = C(items, i, pivot);
            if (c > 0) break;
            if (c == 0) {
                ++k;
                S(items, i, k);
            }
            ++i;
        }
        while (i <= e) {
            const int32_t c = C(items, e, pivot);
            if (c < 0) break;
            if (c == 0) {
                --j;
                S(items, e, j);
            }
            --e;
        }
        if (i < e) {
            S(items, e, i);
            ++i;
            --e;
        } else {
            break;
        }
    }

    p = i - 1;
    for (int64_t l = first; l <= k; ++l) {
        S(items, l, p);
        --p;
    }
    q = i;
    for (int64_t n = last; n >= j; --n) {
        S(items, n, q);
        ++q;
    }
}

template <class Item>
void ArraySorterOf<Item>::ReverseRange(Items& items, int64_t first, int64_t last)
{
    for (; first < last; ++first, --last) S(items, first, last);
}

// Stable merge of [first, middle) and [middle, end) without a buffer: split the longer
// run in half, find where that half's boundary item goes in the other run, rotate the
// two middle blocks into place and merge both halves the same way.
template <class Item>
void ArraySorterOf<Item>::MergeInPlace(Items& items, int64_t first, int64_t middle, int64_t end)
{
    const int64_t len1 = middle - first, len2 = end - middle;
    if (len1 <= 0 || len2 <= 0) return;
    if (len1 + len2 == 2) {
        if (C(items, middle, first) < 0) S(items, first, middle);
        return;
    }
    int64_t cut1, cut2;
    if (len1 > len2) {
        cut1 = first + len1 / 2;
        // First position of the second run not ordering before items(cut1).
        int64_t lo = middle, hi = end;
        while (lo < hi) {
            const int64_t m = lo + (hi - lo) / 2;
            if (C(items, m, cut1) < 0) lo = m + 1;
            else hi = m;
        }
        cut2 = lo;
    } else {
        cut2 = middle + len2 / 2;
        // First position of the first run ordering after items(cut2).
        int64_t lo = first, hi = middle;
        while (lo < hi) {
            const int64_t m = lo + (hi - lo) / 2;
            if (C(items, cut2, m) < 0) hi = m;
            else lo = m + 1;
        }
        cut1 = lo;
    }
    // Rotate [cut1, middle) and [middle, cut2) by three reversals.
    ReverseRange(items, cut1, middle - 1);
    ReverseRange(items, middle, cut2 - 1);
    ReverseRange(items, cut1, cut2 - 1);
    const int64_t newMiddle = cut1 + (cut2 - middle);
    MergeInPlace(items, first, cut1, newMiddle);
    MergeInPlace(items, newMiddle, cut2, end);
}

extern template class ArraySorterOf<DragPic>;
