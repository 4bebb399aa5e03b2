/*
 * Runs the sorter's sorts, searches and checks on small arrays of Cell objects and compares both
 * the results and the exact events raised on the way. TestSorter binds Compare, Swap and Assign to
 * handlers that work on a cell's content and log each call by the position of the objects
 * involved. Track must run after the items are made and before the operation, since it sets up
 * that numbering. Several tests override pIntroSort or inspect the event order to see thresholds
 * and depth limits that the sorted result alone would hide. The last tests make handlers throw and
 * follow the exception out through the nested operations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ArraySorter.h"
#include "core/RuntimeExceptionPlus.h"

namespace {

// What a cell holds: the sort value and the cell's original position (to check that
// the result is a permutation and, for stable sorts, that alike values keep their order).
struct Cell {
    int value = 0;
    int tag = 0;
};

using Sorter = ArraySorterOf<Cell>;
using Items = Sorter::Items;
using ItemRef = Sorter::ItemRef;

// Exposes the protected operations and records what the events saw.
class TestSorter : public Sorter {
public:
    using Sorter::ArrayContainsNoNilObjects;
    using Sorter::Check;
    using Sorter::Ensure;
    using Sorter::IsHSorted;
    using Sorter::IsSorted;
    using Sorter::IsTopDownHeap;
    using Sorter::Merge;
    using Sorter::pDistinctObjectCount;
    using Sorter::pHeapSort;
    using Sorter::pInsertionSort;
    using Sorter::pMergeSort;
    using Sorter::qsort;
    using Sorter::Require;

    // Binds the events as the file sorter does: Swap exchanges and Assign copies content.
    void BindContentEvents()
    {
        // The handlers capture this, so a sorter must stay where it is once bound. Compares are
        // counted even when nothing is being tracked.
        Compare = [this](const ItemRef& a, const ItemRef& b) {
            ++compares;
            Log('C', a, b);
            return a->value < b->value ? -1 : (a->value > b->value ? 1 : 0);
        };
        // Exchanges what the two cells hold and leaves the references alone. This also works when
        // both arguments are the same cell, which Reverse and the partition do ask for.
        Swap = [this](const ItemRef& a, const ItemRef& b) {
            Log('S', a, b);
            std::swap(*a, *b);
        };
        Assign = [this](const ItemRef& dest, const ItemRef& src) {
            Log('A', dest, src);
            *dest = *src;
        };
    }

    // Events as (kind, index, index) using the positions the items had when logging began.
    struct Ev {
        // 'C' for Compare, 'S' for Swap and 'A' for Assign; a and b are the arguments in call
        // order, so {'C', 0, 1} and {'C', 1, 0} are different events.
        char kind;
        int a, b;
        bool operator==(const Ev& o) const { return kind == o.kind && a == o.a && b == o.b; }
    };
    // Numbers the objects by address and forgets earlier events. As Swap and Assign move only
    // content, an object's number stays its array index for the sorts that keep objects in place.
    void Track(const Items& items)
    {
        index.clear();
        for (int i = 0; i < items.Count(); ++i) index[items[i].get()] = i;
        events.clear();
    }
    // An empty index means logging is off. An empty array leaves it empty even after Track, so
    // tests that need a log there insert a null key by hand. An object that was not in the array
    // when tracking began is logged as -1.
    void Log(char kind, const ItemRef& a, const ItemRef& b)
    {
        if (index.empty()) return;
        events.push_back(
            {kind, index.count(a.get()) ? index[a.get()] : -1, index.count(b.get()) ? index[b.get()] : -1});
    }

    std::map<const Cell*, int> index;
    std::vector<Ev> events;
    int compares = 0;
};

// The tag records the starting position, which makes every cell distinct even when values repeat.
Items MakeItems(const std::vector<int>& values)
{
    Items items;
    for (size_t i = 0; i < values.size(); ++i) items.Append(fw::New<Cell>(Cell{values[i], int(i)}));
    return items;
}

enum class Algo { Insertion, Quick, Shell, Heap, Merge, Intro, IntroDepth0 };

// What may be asserted for each sort. A false flag only skips the check: an unstable sort may
// still happen to keep alike items in order.
struct AlgoCase {
    Algo algo;
    const char* name;
    bool stable;
    bool keepsObjectsInPlace;
};

const AlgoCase kAlgos[] = {
    {Algo::Insertion, "InsertionSort", true, true},
    {Algo::Quick, "QuickSort", false, true},
    {Algo::Shell, "ShellSort", false, false},
    {Algo::Heap, "HeapSort", false, true},
    {Algo::Merge, "MergeSort", true, true},
    {Algo::Intro, "IntroSort", false, true},
    {Algo::IntroDepth0, "pIntroSort depth 0", false, true},
};

void RunSort(TestSorter& s, Algo algo, Items& items)
{
    switch (algo) {
    case Algo::Insertion:
        s.InsertionSort(items);
        break;
    case Algo::Quick:
        s.QuickSort(items);
        break;
    case Algo::Shell:
        s.ShellSort(items);
        break;
    case Algo::Heap:
        s.HeapSort(items);
        break;
    case Algo::Merge:
        s.MergeSort(items);
        break;
    case Algo::Intro:
        s.IntroSort(items);
        break;
    // Depth 0 sends the whole range straight to the heap sort, so this entry covers the fallback
    // that a normal IntroSort reaches only on unfavourable input.
    case Algo::IntroDepth0:
        s.pIntroSort(items, 0, static_cast<int32_t>(items.Ubound()), 0);
        break;
    }
}

// Gives the same values for the same arguments, because the seed is built from them and the raw
// mt19937 output is fixed by the standard. Tests rely on this to make two equal arrays. For n = 5,
// "ascending" is 0 0 1 1 2, "descending" is 2 2 1 1 0 and "organ-pipe" is 0 1 2 1 0. An unknown
// kind leaves zeros.
std::vector<int> Pattern(const std::string& kind, int n)
{
    std::vector<int> v(static_cast<size_t>(n));
    std::mt19937 rng(static_cast<unsigned>(n * 7919 + static_cast<int>(kind.size())));
    for (int i = 0; i < n; ++i) {
        if (kind == "random-dups") v[size_t(i)] = int(rng() % 4);
        else if (kind == "random") v[size_t(i)] = int(rng() % 1000);
        else if (kind == "ascending") v[size_t(i)] = i / 2;
        else if (kind == "descending") v[size_t(i)] = (n - i) / 2;
        else if (kind == "all-equal") v[size_t(i)] = 5;
        else if (kind == "organ-pipe") v[size_t(i)] = std::min(i, n - 1 - i);
    }
    return v;
}

}   // namespace

// Every sort, over the sizes around its thresholds, yields a permutation of what the
// items held, ordered by Compare, with Assign copying content (content set aside
// must survive until it is placed).
TEST(ArraySorter, EverySortYieldsAnOrderedPermutation)
{
    // 10 and 11 lie on either side of the insertion-sort limit in qsort and pMergeSort, 21 and 22
    // on either side of the median-of-three limit in pIntroSort. With 7 sorts and 6 patterns this
    // makes 630 runs.
    const int sizes[] = {0, 1, 2, 3, 9, 10, 11, 12, 20, 21, 22, 23, 40, 100, 257};
    const char* patterns[] = {"random-dups", "random", "ascending", "descending", "all-equal", "organ-pipe"};
    for (const AlgoCase& ac : kAlgos) {
        for (int n : sizes) {
            for (const char* pat : patterns) {
                SCOPED_TRACE(std::string(ac.name) + " n=" + std::to_string(n) + " " + pat);
                TestSorter s;
                s.BindContentEvents();
                Items items = MakeItems(Pattern(pat, n));
                // Remembers the addresses as well as the contents: the first shows whether objects
                // moved, the second whether content was lost.
                std::vector<const Cell*> objects;
                std::vector<std::pair<int, int>> before;
                for (const auto& it : items) {
                    objects.push_back(it.get());
                    before.push_back({it->value, it->tag});
                }

                RunSort(s, ac.algo, items);

                // Stops here on a wrong count, as the checks below index both arrays up to n.
                ASSERT_EQ(items.Count(), n);
                std::vector<std::pair<int, int>> after;
                for (const auto& it : items) after.push_back({it->value, it->tag});
                // Sorted copies compare the contents regardless of order. The tags make each pair
                // unique, so a cell overwritten by a copy of another shows up even if their values
                // are equal.
                std::vector<std::pair<int, int>> a = after, b = before;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                EXPECT_EQ(a, b) << "not a permutation of the original contents";
                for (size_t i = 1; i < after.size(); ++i) {
                    ASSERT_LE(after[i - 1].first, after[i].first) << "out of order at " << i;
                    // Tags rise with the original position, so among equal values a stable sort
                    // must leave them rising.
                    if (ac.stable && after[i - 1].first == after[i].first) {
                        EXPECT_LT(after[i - 1].second, after[i].second) << "alike items reordered at " << i;
                    }
                }
                if (ac.keepsObjectsInPlace) {
                    for (int i = 0; i < n; ++i) {
                        EXPECT_EQ(items[i].get(), objects[size_t(i)]) << "item object moved at " << i;
                    }
                }
            }
        }
    }
}

TEST(ArraySorter, EmptyArrayRaisesNoEventAndSearchesGiveMinusOne)
{
    for (const AlgoCase& ac : kAlgos) {
        TestSorter s;
        s.BindContentEvents();
        // Would report a match for any item it was shown, so the -1 below must come from the array
        // being empty.
        s.BSCompare = [](const ItemRef&, const std::string&) { return 0; };
        s.index[nullptr] = 0;   // log from the start
        Items items;
        RunSort(s, ac.algo, items);
        EXPECT_TRUE(s.events.empty()) << ac.name;
        EXPECT_EQ(s.BinarySearch(items, fw::New<Cell>()), -1);
        EXPECT_EQ(s.BinarySearch(items, std::string("x")), -1);
        EXPECT_TRUE(s.IsSorted(items));
        EXPECT_TRUE(s.ArrayContainsNoNilObjects(items));
        EXPECT_EQ(s.pDistinctObjectCount(items), 0);
    }
}

TEST(ArraySorter, OneItemIsNeverCompared)
{
    for (const AlgoCase& ac : kAlgos) {
        TestSorter s;
        s.BindContentEvents();
        Items items = MakeItems({7});
        s.Track(items);
        RunSort(s, ac.algo, items);
        EXPECT_EQ(s.compares, 0) << ac.name;
    }
    using Ev = TestSorter::Ev;
    // The exact events for one item. At depth 1 pIntroSort still partitions the range, which shows
    // as two swaps of the item with itself; Reverse swaps it with itself once. A Swap handler must
    // therefore accept the same item twice.
    struct {
        const char* name;
        std::function<void(TestSorter&, Items&)> op;
        std::vector<Ev> expected;
    } cases[] = {
        {"pIntroSort depth 1", [](TestSorter& s, Items& it) { s.pIntroSort(it, 0, 0, 1); }, {{'S', 0, 0}, {'S', 0, 0}}},
        {"HeapSort", [](TestSorter& s, Items& it) { s.HeapSort(it); }, {}},
        {"Reverse", [](TestSorter& s, Items& it) { s.Reverse(it); }, {{'S', 0, 0}}},
    };
    for (auto& c : cases) {
        TestSorter s;
        s.BindContentEvents();
        Items items = MakeItems({7});
        s.Track(items);
        c.op(s, items);
        EXPECT_EQ(s.events, c.expected) << c.name;
        EXPECT_EQ(items[0]->value, 7);
    }
}

// Equal results would not prove that the same algorithm ran, so the event sequences are compared.
// Each sorter has its own array with the same contents and numbers it separately, which makes the
// two logs comparable.
TEST(ArraySorter, IntroSortWithDepthZeroIsTheHeapSort)
{
    for (int n : {2, 5, 21, 22, 64}) {
        TestSorter intro, heap;
        intro.BindContentEvents();
        heap.BindContentEvents();
        Items a = MakeItems(Pattern("random-dups", n)), b = MakeItems(Pattern("random-dups", n));
        intro.Track(a);
        heap.Track(b);
        intro.pIntroSort(a, 0, n - 1, 0);
        heap.pHeapSort(b, 0, n - 1);
        EXPECT_EQ(intro.events, heap.events) << n;
        // Two empty logs would also be equal; this rules that out.
        EXPECT_FALSE(intro.events.empty());
    }
}

// The introsort's depth limit, seen through the pIntroSort slot.
TEST(ArraySorter, IntroSortDepthLimit)
{
    // pIntroSort calls itself through the virtual slot, so the override sees nested calls too and
    // keeps only the first depth. The marker is -100 because 0 is a real depth, the one expected
    // for a single item.
    class DepthSorter : public TestSorter {
    public:
        void pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth) override
        {
            if (firstDepth == -100) firstDepth = depth;
            TestSorter::pIntroSort(items, first, last, depth);
        }
        int firstDepth = -100;
    };
    // The depths match twice the base-2 logarithm of n, rounded down after doubling: for 100 that
    // is 13.28, so 13, where rounding the logarithm first would give 12. For 1000 it is 19.93, so
    // 19.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 2}, {100, 13}, {1000, 19}};
    for (auto [n, depth] : cases) {
        DepthSorter s;
        Items items = MakeItems(std::vector<int>(size_t(n), 1));
        s.IntroSort(items);
        EXPECT_EQ(s.firstDepth, depth) << n;
    }
}

// Ranges of 21 items are partitioned without the median of three, of 22 with it.
TEST(ArraySorter, MedianOfThreeFrom22Items)
{
    for (int n : {21, 22}) {
        TestSorter s;
        s.BindContentEvents();
        Items items = MakeItems(Pattern("random", n));
        s.Track(items);
        // Any depth above 0 will do; at 0 the range would go to the heap sort and no partition
        // would be seen.
        s.pIntroSort(items, 0, n - 1, 5);
        ASSERT_FALSE(s.events.empty());
        // 10 for both sizes. With 21 items the first event moves the middle item to the end, a
        // swap of 10 and 20; with 22 it is the comparison of 0 and 10 that begins the median.
        const int mid = (n - 1) / 2;
        if (n == 21) {
            EXPECT_EQ(s.events.front(), (TestSorter::Ev{'S', mid, n - 1}));
        } else {
            EXPECT_EQ(s.events.front(), (TestSorter::Ev{'C', 0, mid}));
        }
    }
}

// qsort and pMergeSort insertion-sort a range of 10 items and split one of 11: on
// ordered input the split shows as the first half being finished before the pair
// across the middle is compared.
TEST(ArraySorter, InsertionSortThresholdOfQsortAndMergeSort)
{
    for (bool merge : {false, true}) {
        for (int n : {10, 11}) {
            TestSorter s;
            s.BindContentEvents();
            std::vector<int> v(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) v[size_t(i)] = i;
            Items items = MakeItems(v);
            s.Track(items);
            if (merge) s.pMergeSort(items, 0, n - 1);
            else s.qsort(items, 0, n - 1);
            // An insertion sort of ordered input compares each item once with the one before it
            // and moves nothing, so these pairs are its whole log.
            std::vector<TestSorter::Ev> adjacent;
            for (int i = 1; i < n; ++i) adjacent.push_back({'C', i - 1, i});
            SCOPED_TRACE(std::string(merge ? "pMergeSort " : "qsort ") + std::to_string(n));
            if (n == 10) {
                EXPECT_EQ(s.events, adjacent);
            } else if (merge) {
                // 0..5 and 6..10 sorted apart, then the runs checked at their seam.
                std::vector<TestSorter::Ev> split;
                for (int i = 1; i <= 5; ++i) split.push_back({'C', i - 1, i});
                for (int i = 7; i <= 10; ++i) split.push_back({'C', i - 1, i});
                split.push_back({'C', 5, 6});
                EXPECT_EQ(s.events, split);
            } else {
                EXPECT_EQ(s.events.front(), (TestSorter::Ev{'S', 5, 10}));   // the partition begins
            }
        }
    }
}

// Without a Compare handler everything is alike, yet each heap-sort step swaps the
// root with the heap's last item and carries it down along the left-most children.
TEST(ArraySorter, HeapSortMovesAlikeItemsDownTheLeftmostChildren)
{
    for (int n : {2, 5, 9}) {
        TestSorter s;
        // Only logs and exchanges nothing. With no Compare bound the content cannot influence the
        // path, so the log depends on the index arithmetic alone.
        s.Swap = [&s](const ItemRef& a, const ItemRef& b) { s.Log('S', a, b); };
        Items items = MakeItems(std::vector<int>(size_t(n), 0));
        s.Track(items);
        s.HeapSort(items);
        std::vector<TestSorter::Ev> expected;
        // After the root goes to m, the heap is 0 to m-1 and the item sinks from t to 2t+1 while
        // that child is still inside. For n = 5 and m = 4 the swaps are 0-4, 0-1 and 1-3; for m =
        // 3 they are 0-3 and 0-1. Building the heap adds no swaps when all items are alike.
        for (int m = n - 1; m >= 1; --m) {
            expected.push_back({'S', 0, m});
            for (int t = 0; 2 * t + 1 <= m - 1; t = 2 * t + 1) expected.push_back({'S', t, 2 * t + 1});
        }
        EXPECT_EQ(s.events, expected) << n;
    }
}

TEST(ArraySorter, AllAlikeRangeIsFinishedByOnePartition)
{
    // With depth 1 any range left over would go to the heap sort, which swaps even
    // alike items; after the one partition both ranges must be empty.
    class RangeSorter : public TestSorter {
    public:
        void pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth) override
        {
            // The outer call comes in with depth 1 and its two nested calls with 0, so this
            // records just the ranges the partition left over.
            if (depth == 0) subRanges.push_back({first, last});
            TestSorter::pIntroSort(items, first, last, depth);
        }
        std::vector<std::pair<int, int>> subRanges;
    };
    for (int n : {5, 21, 30}) {
        RangeSorter s;
        s.BindContentEvents();
        Items items = MakeItems(std::vector<int>(size_t(n), 3));
        s.pIntroSort(items, 0, n - 1, 1);
        ASSERT_EQ(s.subRanges.size(), 2u) << n;
        // A last index below the first is how an empty range is passed.
        for (auto [f, l] : s.subRanges) EXPECT_LT(l, f) << n;
    }
}

TEST(ArraySorter, BinarySearchByItem)
{
    TestSorter s;
    s.BindContentEvents();
    Items items = MakeItems({1, 3, 3, 5});
    // A value that is missing gives the index of the last item below it: 4 gives 2, 2 gives 0, and
    // 0 gives -1 because nothing is smaller. The result alone therefore does not say whether the
    // value was found; a caller must compare the item at that index. Of the two 3s, index 1 is
    // returned.
    const std::pair<int, int> cases[] = {{3, 1}, {4, 2}, {0, -1}, {9, 3}, {1, 0}, {5, 3}, {2, 0}};
    for (auto [probe, expected] : cases)
        EXPECT_EQ(s.BinarySearch(items, fw::New<Cell>(Cell{probe, 0})), expected) << "probe " << probe;
    Items one = MakeItems({4});
    EXPECT_EQ(s.BinarySearch(one, fw::New<Cell>(Cell{4, 0})), 0);
    EXPECT_EQ(s.BinarySearch(one, fw::New<Cell>(Cell{3, 0})), -1);
    EXPECT_EQ(s.BinarySearch(one, fw::New<Cell>(Cell{5, 0})), 0);
}

TEST(ArraySorter, BinarySearchByKey)
{
    TestSorter s;
    // Turns the value into a letter, 1 into "b" and 3 into "d", so that the key has a different
    // type from the items. The sign follows item against key, in that order.
    s.BSCompare = [](const ItemRef& item, const std::string& key) {
        const std::string text(1, char('a' + item->value));
        return text < key ? -1 : (text > key ? 1 : 0);
    };
    Items items = MakeItems({1, 3});   // "b", "d"
    // Unlike the search by item, a missing key gives a negative number that encodes where it would
    // be inserted: minus that position, minus 1. "c" belongs at 1 and gives -2, "e" at 2 gives -3,
    // and "a" at 0 gives -1.
    const std::pair<const char*, int> cases[] = {{"b", 0}, {"a", -1}, {"c", -2}, {"e", -3}, {"d", 1}};
    for (auto [key, expected] : cases) EXPECT_EQ(s.BinarySearch(items, std::string(key)), expected) << key;

    TestSorter unbound;   // no BSCompare: every item matches
    EXPECT_EQ(unbound.BinarySearch(items, std::string("zzz")), 0);
}

TEST(ArraySorter, ReversePairs)
{
    using Ev = TestSorter::Ev;
    // Pairs run from the outside inwards. With an odd count the middle item is swapped with
    // itself, as {2, 2} for five items shows; an empty array raises no event.
    const std::pair<int, std::vector<Ev>> cases[] = {
        {0, {}},
        {1, {{'S', 0, 0}}},
        {2, {{'S', 0, 1}}},
        {4, {{'S', 0, 3}, {'S', 1, 2}}},
        {5, {{'S', 0, 4}, {'S', 1, 3}, {'S', 2, 2}}},
    };
    for (const auto& [n, expected] : cases) {
        TestSorter s;
        s.BindContentEvents();
        std::vector<int> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[size_t(i)] = i;
        Items items = MakeItems(v);
        s.Track(items);
        s.index[nullptr] = -1;   // keep logging even for the empty array
        EXPECT_NO_THROW(s.Reverse(items)) << n;
        EXPECT_EQ(s.events, expected) << n;
        for (int i = 0; i < n; ++i) EXPECT_EQ(items[i]->value, n - 1 - i);
    }
}

TEST(ArraySorter, Checks)
{
    TestSorter s;
    s.BindContentEvents();
    Items sorted = MakeItems({1, 2, 2, 3}), unsorted = MakeItems({2, 1});
    EXPECT_TRUE(s.IsSorted(sorted));
    EXPECT_FALSE(s.IsSorted(unsorted));
    // A range of one item is in order whatever surrounds it.
    EXPECT_TRUE(s.IsSorted(unsorted, 1, 1));

    // The chains are 1, 2, 3 and 5, 6, 7. With gap 1 the check fails at 5 followed by 2.
    Items hsorted = MakeItems({1, 5, 2, 6, 3, 7});   // both chains of gap 2 ascend
    EXPECT_TRUE(s.IsHSorted(hsorted, 2));
    EXPECT_FALSE(s.IsHSorted(hsorted, 1));

    // No item may be larger than its parent at (i - 1) / 2. In the second array 6 at index 3
    // exceeds its parent 5, and 9 at index 5 exceeds its parent 8. The range 3 to 3 holds one item
    // and passes.
    Items heap = MakeItems({9, 5, 8, 1, 2, 7}), notHeap = MakeItems({9, 5, 8, 6, 2, 9});
    EXPECT_TRUE(s.IsTopDownHeap(heap, 0, 5));
    EXPECT_FALSE(s.IsTopDownHeap(notHeap, 0, 5));
    EXPECT_TRUE(s.IsTopDownHeap(notHeap, 3, 3));

    Items withNil = MakeItems({1, 2});
    withNil.Append(nullptr);
    EXPECT_FALSE(s.ArrayContainsNoNilObjects(withNil));
    EXPECT_TRUE(s.ArrayContainsNoNilObjects(sorted));

    // Four slots but two objects: the count goes by identity, not by number of references.
    Items shared = MakeItems({1, 2});
    shared.Append(shared[0]);
    shared.Append(shared[1]);
    EXPECT_EQ(s.pDistinctObjectCount(shared), 2);
}

TEST(ArraySorter, ContractChecksRaiseTheirOwnExceptions)
{
    TestSorter s;
    EXPECT_NO_THROW(s.Require(true));
    EXPECT_NO_THROW(s.Ensure(true));
    EXPECT_NO_THROW(s.Check(true));
    EXPECT_THROW(s.Require(false), PreconditionException);
    EXPECT_THROW(s.Ensure(false), PostconditionException);
    EXPECT_THROW(s.Check(false), AssertionException);
    // Catching the failed precondition as AssertionException shows that the one type derives from
    // the other, so a handler for the base type receives both. The exception carries no message,
    // and the type lookup answers with its fallback text.
    try {
        s.Require(false);
    } catch (AssertionException& e) {
        EXPECT_TRUE(e.Message.empty());
        EXPECT_EQ(RuntimeExceptionPlus::Type(e), "Unknown exception type (possibly from a plugin)");
    }
}

// A failure leaves the sorter as the very object first raised, after ExceptionRaised
// once per sorter operation it left, innermost first.
TEST(ArraySorter, ExceptionPathReportsOncePerOperation)
{
    // The locations are the names reported to ExceptionRaised, starting with the operation nearest
    // to the failing Compare.
    struct Case {
        const char* name;
        int n;
        std::function<void(TestSorter&, Items&)> op;
        std::vector<std::string> locations;
    };
    // The reported names are not always the method names: pHeapSort reports "HeapSort", pIntroSort
    // "IntroSort" and the public IntroSort "SortLibIntroSort". That is why HeapSort appears twice.
    // For MergeSort, 20 items split into halves of 10, which are insertion-sorted, so pMergeSort
    // is left twice: once for the half and once for the whole.
    const Case cases[] = {
        {"file view sort", 8, [](TestSorter& s, Items& it) { s.pIntroSort(it, 0, 7, 0); }, {"HeapSort", "IntroSort"}},
        {"IntroSort", 5, [](TestSorter& s, Items& it) { s.IntroSort(it); }, {"IntroSort", "SortLibIntroSort"}},
        {"HeapSort", 5, [](TestSorter& s, Items& it) { s.HeapSort(it); }, {"HeapSort", "HeapSort"}},
        {"InsertionSort",
         5,
         [](TestSorter& s, Items& it) { s.InsertionSort(it); },
         {"pInsertionSort", "InsertionSort"}},
        {"QuickSort", 5, [](TestSorter& s, Items& it) { s.QuickSort(it); }, {"pInsertionSort", "qsort", "QuickSort"}},
        {"MergeSort",
         20,
         [](TestSorter& s, Items& it) { s.MergeSort(it); },
         {"pInsertionSort", "pMergeSort", "pMergeSort", "MergeSort"}},
        {"ShellSort", 5, [](TestSorter& s, Items& it) { s.ShellSort(it); }, {"ShellSort"}},
        {"IsSorted", 5, [](TestSorter& s, Items& it) { s.IsSorted(it); }, {"IsSorted", "IsSorted"}},
        {"BinarySearch", 5, [](TestSorter& s, Items& it) { s.BinarySearch(it, it[0]); }, {"BinarySearch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSorter s;
        std::vector<std::string> seen;
        std::vector<const fw::RuntimeException*> objects;
        // Throws a derived type with a number, so the catch below also proves that neither the
        // type nor the error number is lost on the way out.
        s.Compare = [](const ItemRef&, const ItemRef&) -> int32_t { throw fw::KeyNotFoundException("boom", 42); };
        s.ExceptionRaised = [&](fw::RuntimeException& e, const std::string& where) {
            seen.push_back(where);
            objects.push_back(&e);
        };
        Items items = MakeItems(Pattern("random", c.n));
        const fw::RuntimeException* caught = nullptr;
        try {
            c.op(s, items);
            ADD_FAILURE() << "no exception";
        } catch (fw::KeyNotFoundException& e) {
            caught = &e;
            EXPECT_EQ(e.Message, "boom");
            EXPECT_EQ(e.ErrorNumber, 42);
        }
        EXPECT_EQ(seen, c.locations);
        // The same address at every report means the exception was passed on and not copied or
        // wrapped.
        for (auto* o : objects) EXPECT_EQ(o, caught);
    }
}

TEST(ArraySorter, ExceptionPathEdgeCases)
{
    // A handler of ExceptionRaised that fails itself does not replace the exception.
    {
        TestSorter s;
        s.Compare = [](const ItemRef&, const ItemRef&) -> int32_t { throw fw::NilObjectException("first"); };
        s.ExceptionRaised = [](fw::RuntimeException&, const std::string&) { throw fw::OutOfBoundsException("second"); };
        Items items = MakeItems({2, 1});
        try {
            s.InsertionSort(items);
            ADD_FAILURE();
        } catch (fw::NilObjectException& e) {
            EXPECT_EQ(e.Message, "first");
        }
    }
    // Reverse reports nothing itself.
    {
        TestSorter s;
        int reports = 0;
        // Throws from Swap because Reverse compares nothing.
        s.Swap = [](const ItemRef&, const ItemRef&) { throw fw::NilObjectException(); };
        s.ExceptionRaised = [&](fw::RuntimeException&, const std::string&) { ++reports; };
        Items items = MakeItems({1, 2});
        EXPECT_THROW(s.Reverse(items), fw::NilObjectException);
        EXPECT_EQ(reports, 0);
    }
    // A range past the array's end fails at the access and takes the same path; with
    // no handlers the items are not even fetched.
    {
        TestSorter s;
        std::vector<std::string> seen;
        s.BindContentEvents();
        s.ExceptionRaised = [&](fw::RuntimeException&, const std::string& where) { seen.push_back(where); };
        Items items = MakeItems({3, 2, 1});
        // The array has 3 items but the range claims 10, so fetching an item beyond the end raises
        // the error. Only pHeapSort was entered, hence a single report.
        EXPECT_THROW(s.pHeapSort(items, 0, 9), fw::OutOfBoundsException);
        EXPECT_EQ(seen, std::vector<std::string>{"HeapSort"});
        TestSorter idle;
        EXPECT_NO_THROW(idle.pHeapSort(items, 0, 9));
    }
    // Exceptions outside the framework's family pass through unreported.
    {
        TestSorter s;
        int reports = 0;
        s.Compare = [](const ItemRef&, const ItemRef&) -> int32_t { throw std::runtime_error("x"); };
        s.ExceptionRaised = [&](fw::RuntimeException&, const std::string&) { ++reports; };
        Items items = MakeItems({2, 1});
        // The type reaches the caller unchanged even though QuickSort passes through several
        // operations that would report a framework exception.
        EXPECT_THROW(s.QuickSort(items), std::runtime_error);
        EXPECT_EQ(reports, 0);
    }
}
