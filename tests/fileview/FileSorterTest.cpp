#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileview/model/DragPic.h"
#include "fileview/model/FileSorter.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Application.h"
#include "prefs/mPreferences.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using Items = FileSorter::Items;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record with a kind of its own; FileKind fails once `failAfter` kinds have been read
// (counted over all records sharing the counter), like a kind lookup that breaks.
class Record : public FastFolderItem {
public:
    std::string kind;
    int* reads = nullptr;
    int failAfter = -1;
    bool cursorWasOn = false;   // whether the automatic wait cursor was on when the kind was read
    std::string FileKind() override
    {
        cursorWasOn = cursorWasOn || fw::AutoWaitCursorEnabled();
        if (reads && failAfter >= 0 && (*reads)++ >= failAfter) throw fw::RuntimeException("kind lookup failed");
        return kind;
    }
};

struct Row {
    Row(std::string n = "", bool d = false, bool p = false, double s = 0, double m = 0, double c = 0,
        std::string k = "")
        : name(std::move(n)), dir(d), package(p), size(s), modified(m), created(c), kind(std::move(k))
    {}
    std::string name;
    bool dir;
    bool package;
    double size;   // a file's size; a folder's computed size when not -1
    double modified;
    double created;
    std::string kind;
};

Ref<Record> MakeRecord(const Row& s)
{
    auto r = New<Record>();
    r->Name = s.name;
    r->Directory = s.dir;
    r->Package = s.package;
    r->FileSize = s.dir ? 0 : s.size;
    r->ModificationSeconds = s.modified;
    r->CreationSeconds = s.created;
    r->kind = s.kind;
    return r;
}

Ref<DragPic> MakeItem(const Row& s)
{
    auto item = New<DragPic>(MakeRecord(s));
    if (s.dir) item->FileSize = s.size;   // the folder-size thread's result
    return item;
}

Items MakeItems(const std::vector<Row>& rows)
{
    Items items;
    for (const auto& s : rows) items.Append(MakeItem(s));
    return items;
}

std::vector<std::string> Names(Items& items)
{
    std::vector<std::string> names;
    for (auto& item : items) names.push_back(item->GetNativeFileRecord()->Name);
    return names;
}

std::multiset<const FastFolderItem*> Records(Items& items)
{
    std::multiset<const FastFolderItem*> recs;
    for (auto& item : items) recs.insert(item->GetNativeFileRecord().get());
    return recs;
}

int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// The sorter's own sort (keys read once) and the item-by-item sorts it inherits, which
// go through Compare and Swap.
using SortFn = void (*)(FileSorter&, Items&);
const std::pair<const char*, SortFn> kSorts[] = {
    {"IntroSort", [](FileSorter& s, Items& i) { s.IntroSort(i); }},
    {"pIntroSort depth 0", [](FileSorter& s, Items& i) { s.pIntroSort(i, 0, int32_t(i.Ubound()), 0); }},
    {"HeapSort", [](FileSorter& s, Items& i) { s.HeapSort(i); }},
    {"QuickSort", [](FileSorter& s, Items& i) { s.QuickSort(i); }},
    {"MergeSort", [](FileSorter& s, Items& i) { s.MergeSort(i); }},
    {"InsertionSort", [](FileSorter& s, Items& i) { s.InsertionSort(i); }},
};

}   // namespace

// The order of one pair, read through Compare both ways round and through a sort of the
// pair (which must put a pair that compares as 1 the other way round).
TEST(FileSorter, ComparisonTable)
{
    const Row folderZeta{"zeta", true}, fileAlpha{"alpha", false, false, 10};
    const Row app{"App.app", true, true}, zedApp{"Zed.app", true, true}, fileBeta{"Beta"};
    const Row upper{"README"}, lower{"readme"};
    const Row unsized{"dir", true, false, -1}, empty{"empty", false, false, 0};
    const Row big{"big", false, false, 1e9}, nan{"nan", false, false, kNaN};
    const Row old{"o", false, false, 0, 100, 900}, young{"y", false, false, 0, 200, 50};
    const Row png{"p", false, false, 0, 0, 0, "PNG image"}, pngUpper{"q", false, false, 0, 0, 0, "png IMAGE"};
    const Row text{"t", false, false, 0, 0, 0, "Text"};
    struct Case {
        Row a, b;
        bool foldersFirst;
        int32_t toCompare;
        int32_t result;
    } cases[] = {
        {folderZeta, fileAlpha, true, 0, -1},
        {folderZeta, fileAlpha, false, 0, 1},
        {app, fileBeta, true, 0, -1},   // the package sorts with the files, by name
        {zedApp, fileBeta, true, 0, 1},
        {folderZeta, zedApp, true, 0, -1},
        {upper, lower, false, 0, 0},
        {upper, lower, true, -1, 0},
        {fileAlpha, fileBeta, false, 5, 0},
        {fileAlpha, fileBeta, false, -2, 0},
        {fileBeta, fileAlpha, false, 100, 0},
        {fileAlpha, folderZeta, true, 5, 1},   // only the folders-first rule is left
        {unsized, empty, false, 3, -1},
        {unsized, empty, true, 3, -1},
        {big, empty, false, 3, 1},
        {nan, big, false, 3, 0},
        {old, young, false, 1, -1},
        {old, young, false, 2, 1},
        {png, pngUpper, false, 4, 0},
        {png, text, false, 4, -1},
    };
    for (const auto& c : cases) {
        FileSorter sorter;
        sorter.toCompare = c.toCompare;
        sorter.FoldersFirst = c.foldersFirst;
        auto a = MakeItem(c.a), b = MakeItem(c.b);
        SCOPED_TRACE(c.a.name + " vs " + c.b.name + " key " + std::to_string(c.toCompare));
        EXPECT_EQ(Sign(sorter.Compare(a, b)), c.result);
        EXPECT_EQ(Sign(sorter.Compare(b, a)), -c.result);
        Items pair{a, b};
        sorter.IntroSort(pair);
        if (c.result != 0) {
            EXPECT_EQ(pair[0]->GetNativeFileRecord()->Name, c.result < 0 ? c.a.name : c.b.name);
        }
    }
}

TEST(FileSorter, FoldersFirstFollowsTheSettingWhenMade)
{
    const bool saved = mPreferences::SortFoldersFirst;
    mPreferences::SortFoldersFirst = true;
    EXPECT_TRUE(FileSorter().FoldersFirst);
    mPreferences::SortFoldersFirst = false;
    EXPECT_FALSE(FileSorter().FoldersFirst);
    mPreferences::SortFoldersFirst = saved;
}

// A mixed list under every key and setting: the result is ordered by Compare, a
// permutation of the records, with every item object still at its index; descending is
// the exact reversal.
TEST(FileSorter, EveryKeyGivesAnOrderedPermutation)
{
    std::mt19937 rng(12);
    std::vector<Row> rows;
    const char* stems[] = {"Alpha",
                           "alpha",
                           "beta",
                           "\xFF"
                           "raw",
                           "\xFE"
                           "raw",
                           "caf\xC3\xA9",
                           "CAF\xC3\x89",
                           "x\xE9y",
                           "Zeta"};
    const char* kinds[] = {"Text", "text", "PNG image", ""};
    for (int i = 0; i < 300; ++i) {
        Row s;
        s.name = std::string(stems[rng() % std::size(stems)]) + std::to_string(rng() % 20);
        s.dir = rng() % 4 == 0;
        s.package = s.dir && rng() % 3 == 0;
        // Folders not yet sized, so that the sizes after the sort are those it compared
        // (computed folder sizes have their own test).
        s.size = s.dir ? -1.0 : double(rng() % 50);
        s.modified = double(rng() % 30);
        s.created = i % 17 == 0 ? kNaN : double(rng() % 30);
        s.kind = kinds[rng() % std::size(kinds)];
        rows.push_back(s);
    }
    for (int32_t key = -2; key <= 5; ++key) {
        for (bool foldersFirst : {false, true}) {
            SCOPED_TRACE("key " + std::to_string(key) + (foldersFirst ? " folders first" : ""));
            Items items = MakeItems(rows);
            const Items objects = items;
            const auto before = Records(items);
            FileSorter sorter;
            sorter.toCompare = key;
            sorter.FoldersFirst = foldersFirst;
            sorter.IntroSort(items);
            EXPECT_TRUE(sorter.IsSorted(items));
            EXPECT_EQ(Records(items), before);
            for (int64_t i = 0; i <= items.Ubound(); ++i) EXPECT_EQ(items[i].get(), objects[i].get());

            Items down = MakeItems(rows);
            SortItems(down, key, true, foldersFirst);
            for (int64_t i = 0; i <= items.Ubound(); ++i)
                EXPECT_EQ(down[i]->GetNativeFileRecord()->Name, items[items.Ubound() - i]->GetNativeFileRecord()->Name);
        }
    }
}

// Names alike but for case, and names that are not UTF-8, come out in one order
// whatever order they came in.
TEST(FileSorter, NameOrderDoesNotDependOnTheInputOrder)
{
    std::vector<Row> rows;
    for (const char* n :
         {"a\xE9", "A\xE9", "\xFF", "\xFE", "\xC3", "readme", "README", "ReadMe", "\xC3\xA9", "\xC3\x89", "b"})
        rows.push_back(Row{n});
    Items first = MakeItems(rows);
    SortItems(first, 0, false, false);
    std::mt19937 rng(3);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(rows.begin(), rows.end(), rng);
        Items again = MakeItems(rows);
        SortItems(again, 0, false, false);
        EXPECT_EQ(Names(again), Names(first));
    }
}

// Already sorted, reversed and all-equal lists (the inputs that make a plain quicksort
// quadratic) come out right; a list already in order moves no content, so folder sizes
// computed earlier survive.
TEST(FileSorter, SortedReversedAndAlikeInputs)
{
    constexpr int kCount = 20000;
    auto name = [](int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "n%06d", i);
        return std::string(buf);
    };
    // moved: how many folders lose their computed size (-1: not checked)
    struct Case {
        const char* what;
        std::function<Row(int)> spec;
        int moved;
    } cases[] = {
        {"sorted",
         [&](int i) {
             return Row{name(i), true, false, 7};
         },
         0},
        {"reversed",
         [&](int i) {
             return Row{name(kCount - i), true, false, 7};
         },
         kCount},
        {"alike",
         [&](int) {
             return Row{"same", true, false, 7};
         },
         0},
        {"alike but for case",
         [&](int i) {
             return Row{i % 2 ? "SAME" : "same", true, false, 7};
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows;
        for (int i = 0; i < kCount; ++i) rows.push_back(c.spec(i));
        Items items = MakeItems(rows);
        const auto before = Records(items);
        FileSorter sorter;
        sorter.IntroSort(items);
        EXPECT_TRUE(sorter.IsSorted(items));
        EXPECT_EQ(Records(items), before);
        int unsized = 0;
        for (auto& item : items) unsized += item->FileSize == -1;
        if (c.moved >= 0) {
            EXPECT_EQ(unsized, c.moved);
        }
    }
}

// Folders with computed sizes: every sort compares the sizes as they were when it began,
// although each exchange sets a moved folder's size back to -1.
TEST(FileSorter, SizeSortUsesTheSizesTheSortStartedWith)
{
    const std::vector<Row> rows = {
        {"f300", true, false, 300},     {"file50", false, false, 50}, {"f10", true, false, 10},
        {"f5000", true, false, 5000},   {"file0", false, false, 0},   {"fnone", true, false, -1},
        {"file999", false, false, 999}, {"f1", true, false, 1},
    };
    const std::vector<std::string> expected = {"fnone", "file0", "f1", "f10", "file50", "f300", "file999", "f5000"};
    for (const auto& [what, sort] : kSorts) {
        SCOPED_TRACE(what);
        Items items = MakeItems(rows);
        FileSorter sorter;
        sorter.toCompare = 3;
        sorter.FoldersFirst = false;
        sort(sorter, items);
        EXPECT_EQ(Names(items), expected);
        for (auto& item : items) {   // every folder moved and waits for the size thread
            if (item->GetNativeFileRecord()->Directory) {
                EXPECT_EQ(item->FileSize, -1) << item->GetNativeFileRecord()->Name;
            }
        }
    }
}

// Thumbnails (the very picture objects) and selection flags stay with their files through
// a sort and a reversal; the selected items come back in list order.
TEST(FileSorter, ThumbnailsAndSelectionMoveWithTheirFiles)
{
    const std::vector<std::string> names = {"d", "b", "e", "a", "c"};
    Items items;
    std::map<std::string, fw::Picture*> thumbOf;
    for (const auto& n : names) {
        auto item = MakeItem(Row{n});
        item->iconSize = 32;
        item->SetThumbnailPic(New<fw::Picture>(32, 32, 32));
        thumbOf[n] = item->GetThumbnailPic().get();
        item->Selected = n == "e" || n == "b";
        items.Append(item);
    }
    auto check = [&](const std::vector<std::string>& order) {
        EXPECT_EQ(Names(items), order);
        for (auto& item : items) {
            const std::string n = item->GetNativeFileRecord()->Name;
            EXPECT_EQ(item->GetThumbnailPic().get(), thumbOf[n]) << n;
            EXPECT_EQ(item->Selected, n == "e" || n == "b") << n;
        }
        std::vector<std::string> selected;
        for (auto& item : FileSorter::SelectedItems(items)) selected.push_back(item->GetNativeFileRecord()->Name);
        std::vector<std::string> inOrder;
        for (const auto& n : order)
            if (n == "e" || n == "b") inOrder.push_back(n);
        EXPECT_EQ(selected, inOrder);
    };
    SortItems(items, 0, false, false);
    check({"a", "b", "c", "d", "e"});
    FileSorter().Reverse(items);
    check({"e", "d", "c", "b", "a"});
    SortItems(items, 0, true, false);
    check({"e", "d", "c", "b", "a"});
}

TEST(FileSorter, AssignMovesTheRecordButNeitherThumbnailNorSelection)
{
    testfs::TempDir dir;
    dir.File("src.txt", std::string(100, 'x'));
    dir.Dir("folder");
    auto dest = New<DragPic>(New<FastFolderItem>(dir.Item("folder")));
    auto src = New<DragPic>(New<FastFolderItem>(dir.Item("src.txt")));
    dest->SetThumbnailPic(New<fw::Picture>(32, 32, 32));
    const fw::Picture* thumb = dest->GetThumbnailPic().get();
    src->Selected = true;
    FileSorter sorter;
    sorter.Assign(dest, src);
    EXPECT_EQ(dest->GetNativeFileRecord()->Name, "src.txt");
    EXPECT_EQ(dest->FileSize, src->GetNativeFileRecord()->FileSize);
    EXPECT_EQ(dest->GetThumbnailPic().get(), thumb);
    EXPECT_FALSE(dest->Selected);
    EXPECT_THROW(sorter.Assign(dest, nullptr), fw::NilObjectException);
}

// A comparison that fails part way: the items hold a permutation of what they held, each
// with its record, and the guard a view puts around its sort has run. Through the sort
// the view uses, the failure comes before any content moves.
TEST(FileSorter, FailedSortLeavesAPermutationAndRunsTheGuard)
{
    for (const auto& [what, sort] : kSorts) {
        SCOPED_TRACE(what);
        int reads = 0;
        Items items;
        std::vector<Ref<Record>> recs;
        for (int i = 0; i < 200; ++i) {
            auto rec = MakeRecord(Row{"n" + std::to_string(i), false, false, 0, 0, 0, std::to_string((i * 37) % 200)});
            rec->reads = &reads;
            rec->failAfter = 150;
            recs.push_back(rec);
            auto item = New<DragPic>(rec);
            item->Selected = i % 3 == 0;
            items.Append(item);
        }
        const auto before = Records(items);
        const std::vector<std::string> namesBefore = Names(items);
        std::vector<std::string> reported;
        int restored = 0;
        FileSorter sorter;
        sorter.toCompare = 4;
        sorter.ExceptionRaised = [&](fw::RuntimeException&, const std::string& where) { reported.push_back(where); };
        EXPECT_THROW(
            {
                SortGuard guard([&] { ++restored; });
                sort(sorter, items);
            },
            fw::RuntimeException);
        EXPECT_EQ(restored, 1);
        EXPECT_FALSE(reported.empty());
        EXPECT_TRUE(fw::AutoWaitCursorEnabled());
        EXPECT_EQ(Records(items), before);
        int selected = 0;
        for (auto& item : items) {
            EXPECT_NO_THROW(item->ShownName());
            selected += item->Selected;
        }
        EXPECT_EQ(selected, 67);
        EXPECT_EQ(FileSorter::SelectedItems(items).Count(), 67);
        if (std::string(what).find("IntroSort") != std::string::npos) {
            EXPECT_EQ(Names(items), namesBefore);
            for (auto& rec : recs) EXPECT_FALSE(rec->cursorWasOn);   // the whole sort runs without it
        }
    }
}

TEST(FileSorter, GuardPassesOnItsOwnFailureOnlyWhenNothingElseIsFailing)
{
    EXPECT_THROW({ SortGuard guard([] { throw fw::RuntimeException("restore"); }); }, fw::RuntimeException);
    try {
        SortGuard guard([] { throw fw::NilObjectException(); });
        throw fw::OutOfBoundsException("sort");
    } catch (fw::OutOfBoundsException& e) {
        EXPECT_EQ(e.Message, "sort");   // the sort's own failure reaches the caller
    } catch (...) {
        ADD_FAILURE() << "the guard's failure replaced the sort's";
    }
}

TEST(FileSorter, ItemsWithoutRecordsRaiseBeforeAnythingMoves)
{
    Items items = MakeItems({{"c"}, {"b"}, {"a"}});
    items[1]->FileRecord(nullptr);
    FileSorter sorter;
    EXPECT_THROW(sorter.IntroSort(items), fw::NilObjectException);
    EXPECT_EQ(items[0]->GetNativeFileRecord()->Name, "c");
    EXPECT_EQ(items[2]->GetNativeFileRecord()->Name, "a");
    EXPECT_THROW(sorter.Compare(items[0], items[1]), fw::NilObjectException);
    EXPECT_THROW(sorter.Swap(items[0], items[1]), fw::NilObjectException);
    EXPECT_EQ(items[0]->GetNativeFileRecord()->Name, "c");
}
