// The file list box's rows, sorting, keys, type-ahead, renaming, unmount zone, drops and
// row drags, over real files.
#include "FileListFixture.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Date.h"
#include "platform/pluginkit/UnMountVolumeMBS.h"
#include "strings/Localization.h"
#include "support/LooksIn.h"
#include "support/TestHarness.h"

using namespace listtest;
using fw::Ref;
using Names = std::vector<std::string>;

namespace {

// The list's protected handlers, for the cases the harness cannot reach.
class ProbeList : public ListFiles {
public:
    using ABetterListbox::Event_DragRow;
};

std::string Key(char c) { return std::string(1, c); }

// Sizes that read as "900 bytes", "2 K" and "1.5 MB".
constexpr size_t k900 = 900;
// Units step by 1024: 2 x 1024 is "2 K", and 1.5 x 1024 x 1024 = 1572864 is "1.5 MB".
constexpr size_t k2K = 2048;
constexpr size_t k15MB = 1572864;

class FileListBoxTest : public ListFixture {
protected:
    void TearDown() override
    {
        // The tick source set by the type-ahead test refers to a local of that test, so it must be
        // gone before anything asks for ticks again. The modifiers are process-wide too.
        ABetterListbox::SetTicksSource(nullptr);
        fw::SetModifiersForTesting(std::nullopt);
        ListFixture::TearDown();
    }
    // Files of the given names, added in that order.
    void AddFiles(ABetterListbox& list, const Names& names)
    {
        for (const auto& n : names) {
            // Creates only missing files, so a test may prepare one with its own size or date
            // first. Naming a file twice gives two rows for the same file.
            if (!dir.Exists(n)) dir.File(n, n);
            list.AddFile(dir.Item(n));
        }
    }
    // The window point of a list point.
    static int32_t WX(int32_t x) { return kListLeft + x; }
    static int32_t WY(int32_t y) { return kListTop + y; }
    // A list point inside a row (below the 18-pixel heading).
    static int32_t RowY(ABetterListbox& list, int32_t row) { return list.HeaderHeight() + row * list.RowHeight() + 5; }
};

}   // namespace

// ---- rows -----------------------------------------------------------------------------------

TEST_F(FileListBoxTest, RowsShowTheirFilesColumnsAndFolderRows)
{
    auto list = DeleteStyleList();
    dir.File("doc.txt", std::string(k900, 'x'));
    dir.Dir("folder");
    dir.Link(dir / "doc.txt", "link");
    list->AddFile(dir.Item("doc.txt"));
    list->AddFile(dir.Item("folder"));
    // The same folder a second time, now with the flag that makes it a folder row. Row 1 stays a
    // plain row and shows "-" as its size, while row 2 has no size text at all.
    list->AddFile(dir.Item("folder"), true);
    list->AddFile(dir.Item("link"));

    ASSERT_EQ(list->ListCount(), 4);
    // The list keeps its files beside the framework's rows, and the two counts must agree, or a
    // row number would lead to the wrong file.
    EXPECT_EQ(list->FileCount(), 4);
    EXPECT_EQ(list->Cell(0, ABetterListbox::kColumnSize), "900 bytes");
    EXPECT_FALSE(list->Cell(0, ABetterListbox::kColumnModified).empty());
    EXPECT_FALSE(list->Cell(0, ABetterListbox::kColumnKind).empty());
    EXPECT_EQ(list->Cell(1, ABetterListbox::kColumnSize), "-");   // a folder as a plain row
    EXPECT_FALSE(list->RowIsFolder(1));
    EXPECT_TRUE(list->RowIsFolder(2));   // a folder row: name only
    EXPECT_EQ(list->Cell(2, ABetterListbox::kColumnSize), "");
    EXPECT_TRUE(list->CellItalic(3, 0));   // the alias
    EXPECT_FALSE(list->CellItalic(2, 0));
    EXPECT_EQ(RowNames(*list), (Names{"doc.txt", "folder", "folder", "link"}));   // the link, not its target
    ASSERT_TRUE(testsupport::PaintedWithLooks(*window, *list));                   // icons are made as the rows show
    for (int32_t row = 0; row < 4; ++row) EXPECT_TRUE(list->RowPicture(row)) << row;
}

TEST_F(FileListBoxTest, VanishedAndNilFilesAddNothingAndKeepTheArraysInStep)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b"});
    Ref<fw::FolderItem> gone = dir.Item("gone");
    list->AddFile(gone);
    list->InsertFile(0, gone);
    // A null file throws, unlike a vanished one, which is ignored. The counts below show that the
    // throw leaves no half-added row behind.
    EXPECT_THROW(list->AddFile(nullptr), fw::NilObjectException);
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->FileCount(), 2);
    list->InsertFile(0, dir.Item("a"));   // InsertFile at row 0 puts the entries at 0 too
    EXPECT_EQ(RowNames(*list), (Names{"a", "a", "b"}));
    EXPECT_EQ(list->Cell(0, 0), "a");
    // With three rows the valid numbers are 0 to 2, so -1 and 3 lie just outside and remove
    // nothing.
    for (int32_t row : {-1, 3}) list->RemoveFile(row);
    EXPECT_EQ(list->ListCount(), 3);
    list->RemoveFile(1);
    EXPECT_EQ(RowNames(*list), (Names{"a", "b"}));
    list->DeleteAllFiles();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->FileCount(), 0);
}

TEST_F(FileListBoxTest, GetFileRefFollowsAMoveAndFindFileInListMatchesTheObjectNotTheName)
{
    auto list = DeleteStyleList();
    dir.Dir("one");
    dir.Dir("two");
    dir.File("one/same");
    dir.File("two/same");
    list->AddFile(dir.Item("one/same"));
    list->AddFile(dir.Item("two/same"));
    EXPECT_EQ(list->FindFileInList(0, dir.Item("two/same")), 1);
    EXPECT_EQ(list->FindFileInList(0, fw::New<fw::FolderItem>(dir / "two/same")), 1);   // another object
    // A negative start counts as the first row.
    EXPECT_EQ(list->FindFileInList(-5, dir.Item("one/same")), 0);
    // The search runs from the start row to the end and does not wrap round: the only match is row
    // 0, before the start.
    EXPECT_EQ(list->FindFileInList(1, dir.Item("one/same")), -1);
    EXPECT_EQ(list->FindFileInList(0, dir.Item("one")), -1);
    EXPECT_EQ(list->FindFileInList(0, nullptr), -1);   // a failed search finds nothing

    // The row must follow its file through a rename, so it cannot rest on the path it was added
    // with.
    ASSERT_EQ(::rename((dir / "one/same").c_str(), (dir / "one/moved").c_str()), 0);
    Ref<fw::FolderItem> found = list->GetFileRef(0);
    ASSERT_TRUE(FileCommands::FileIsOK(found));
    EXPECT_EQ(found->Name(), "moved");
    // Another file put under the row's name (or the moved one's) is not the row's item.
    dir.File("two/new");
    // rename() replaces the target, so the path "two/same" exists again but holds another file.
    // The row must then answer null; handing out the newcomer would let a later command act on a
    // file the user never listed.
    ASSERT_EQ(::rename((dir / "two/new").c_str(), (dir / "two/same").c_str()), 0);
    EXPECT_FALSE(list->GetFileRef(1));
    dir.File("one/new");
    // Row 0 was found under "moved" a moment ago. Replacing that file as well shows that the
    // answer found after the move is checked again on the next call.
    ASSERT_EQ(::rename((dir / "one/new").c_str(), (dir / "one/moved").c_str()), 0);
    EXPECT_FALSE(list->GetFileRef(0));
    // Now even the path is gone. FileIsOK is asked here because it covers a null answer as well as
    // an item that no longer exists.
    ASSERT_EQ(::unlink((dir / "two/same").c_str()), 0);
    EXPECT_FALSE(FileCommands::FileIsOK(list->GetFileRef(1)));
    EXPECT_FALSE(list->GetFileRef(2));
    EXPECT_FALSE(list->GetFileRef(-1));
}

TEST_F(FileListBoxTest, ColumnsShownAndSizesFollowTheOpeningWidths)
{
    auto list = DeleteStyleList();
    // Given after the list has opened, so visibility and sizes still come from the opening widths:
    // column 1 stays visible at 110 although its entry here is 0.
    list->ColumnWidths = "220,0,110,,180";   // a later change does not count
    struct Case {
        int32_t column;
        bool visible;
        int32_t size;
    } cases[] = {
        {0, true, 220}, {1, true, 110}, {3, true, 50}, {4, true, 180}, {5, false, 0}, {9, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list->IsColumnVisible(c.column), c.visible) << c.column;
        EXPECT_EQ(list->GetColumnSize(c.column), c.size) << c.column;
    }
    // Unlike ColumnWidths, this takes effect at once. A zero entry and an empty entry both hide
    // their column, and the entry with the percent sign comes back as the list's width less 60.
    list->SColumnWidths = "220,0,,50%";
    EXPECT_FALSE(list->IsColumnVisible(1));
    EXPECT_FALSE(list->IsColumnVisible(2));
    EXPECT_EQ(list->GetColumnSize(3), list->Width - 60);
    dir.File("f", "x");
    // Added after the change, the row gets an empty Created cell while Size is still filled in.
    // One byte reads "1 bytes", with no singular form.
    list->AddFile(dir.Item("f"));
    EXPECT_EQ(list->Cell(0, ABetterListbox::kColumnCreated), "");
    EXPECT_EQ(list->Cell(0, ABetterListbox::kColumnSize), "1 bytes");
}

TEST_F(FileListBoxTest, SelectAllSelectsEveryRowAndTheCommandGoesOn)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b", "c"});
    bool windowSaw = false;
    // Stands for a handler further along: it is reached only if the list selects its rows and
    // still lets the command through.
    window->AddMenuHandler("EditSelectAll", [&] { return windowSaw = true; });
    list->SetFocus();
    EXPECT_TRUE(fw::test::MenuEnabled("EditSelectAll"));
    fw::test::ChooseMenu("EditSelectAll");
    EXPECT_EQ(SelectedRows(*list), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(windowSaw);
    // The flag must be down again once the rows are selected, as it is global and outlives this
    // list.
    EXPECT_FALSE(MGlobals::DontChange);
}

// ---- sorting --------------------------------------------------------------------------------

TEST_F(FileListBoxTest, HeadingSortsBySizeNameDateAndKindAndTheSelectionFollows)
{
    auto list = DeleteStyleList();
    dir.File("b 2K", std::string(k2K, 'b'));
    dir.File("a 1.5MB.png", std::string(k15MB, 'a'));
    dir.Dir("Folder");
    dir.File("C 900.txt", std::string(k900, 'c'));
    testfs::SetMtime(dir / "b 2K", 1500000000);          // 2017
    testfs::SetMtime(dir / "a 1.5MB.png", 1300000000);   // 2011
    testfs::SetMtime(dir / "Folder", 1600000000);        // 2020
    testfs::SetMtime(dir / "C 900.txt", 1400000000);     // 2014
    for (const char* n : {"b 2K", "a 1.5MB.png", "Folder", "C 900.txt"}) list->AddFile(dir.Item(n));
    // Selected before any sorting, so the loop can check that the selection stays with this file
    // and not with row 0.
    list->SetSelected(0, true);   // "b 2K"

    // The folder sorts as the smallest size because its "-" counts as 0, before 900, 2048 and
    // 1572864. Names compare without regard to case, which puts "C 900.txt" between "b 2K" and
    // "Folder".
    struct Case {
        int32_t column;
        int32_t direction;
        Names expected;
    } cases[] = {
        {ABetterListbox::kColumnSize, fw::Listbox::kSortAscending, {"Folder", "C 900.txt", "b 2K", "a 1.5MB.png"}},
        {ABetterListbox::kColumnSize, fw::Listbox::kSortDescending, {"a 1.5MB.png", "b 2K", "C 900.txt", "Folder"}},
        {ABetterListbox::kColumnName, fw::Listbox::kSortAscending, {"a 1.5MB.png", "b 2K", "C 900.txt", "Folder"}},
        {ABetterListbox::kColumnName, fw::Listbox::kSortDescending, {"Folder", "C 900.txt", "b 2K", "a 1.5MB.png"}},
        {ABetterListbox::kColumnModified, fw::Listbox::kSortAscending, {"a 1.5MB.png", "C 900.txt", "b 2K", "Folder"}},
        {ABetterListbox::kColumnModified, fw::Listbox::kSortDescending, {"Folder", "b 2K", "C 900.txt", "a 1.5MB.png"}},
    };
    for (const auto& c : cases) {
        // The names are written by painting; until then every name cell is empty.
        for (int32_t row = 0; row < list->ListCount(); ++row) list->SetCell(row, 0, list->GetFileRef(row)->Name());
        // The direction has to be set first: assigning HeadingIndex is what starts the sort, and
        // it uses the direction in force then.
        list->SetColumnSortDirection(c.column, c.direction);
        list->HeadingIndex = c.column;
        EXPECT_EQ(RowNames(*list), c.expected) << c.column << " " << c.direction;
        ASSERT_EQ(SelectedRows(*list).size(), 1u);
        EXPECT_EQ(list->GetFileRef(SelectedRows(*list)[0])->Name(), "b 2K");
        // Every cell moved with its file.
        for (int32_t row = 0; row < list->ListCount(); ++row)
            EXPECT_EQ(list->Cell(row, 0), list->GetFileRef(row)->Name()) << row;
        // Updating is held back during a sort; if the flag stayed up, later changes to the list
        // would be affected.
        EXPECT_FALSE(list->NoUpdate);
        EXPECT_EQ(list->c, c.column);
    }
}

TEST_F(FileListBoxTest, SortKeysReadBackFromTheCellTexts)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"r0", "r1", "r2", "r3", "r4", "r5"});
    // Texts as they may stand in the cells: an unreadable date sorts as the present moment,
    // a size without a unit counts as bytes, and an empty name sorts first.
    auto abbreviated = [](int32_t y, int32_t m, int32_t d) { return fw::Date(y, m, d).AbbreviatedDate(); };
    const std::string dates[] = {"garbage",
                                 abbreviated(2001, 1, 1),
                                 "not a date",
                                 abbreviated(2000, 3, 3),
                                 abbreviated(2019, 2, 2),
                                 abbreviated(1980, 1, 1)};
    // In bytes these are 3072, 1572864, 2000, 0, about 1063 million and 999, so ascending order is
    // r3, r5, r2, r0, r1, r4. Comparing the texts would give a different order.
    const char* sizes[] = {"3 K", "1.5 MB", "2000", "-", "0.99 GB", "999 bytes"};
    const char* names[] = {"beta", "", "Alpha", "alpha2", "GAMMA", "delta"};
    // Only the cell texts change, while the rows still hold files r0 to r5. The file names
    // therefore tell where each row went after a sort by texts that have nothing to do with the
    // files.
    for (int32_t row = 0; row < 6; ++row) {
        list->SetCell(row, ABetterListbox::kColumnModified, dates[row]);
        list->SetCell(row, ABetterListbox::kColumnSize, sizes[row]);
        list->SetCell(row, ABetterListbox::kColumnName, names[row]);
    }
    struct Case {
        int32_t column;
        int32_t kind;
        Names expected;
    } cases[] = {
        {ABetterListbox::kColumnSize, ABetterListbox::kSortNumber, {"r3", "r5", "r2", "r0", "r1", "r4"}},
        {ABetterListbox::kColumnName, ABetterListbox::kSortText, {"r1", "r2", "r3", "r0", "r5", "r4"}},
        {ABetterListbox::kColumnModified, ABetterListbox::kSortDate, {"r5", "r3", "r1", "r4"}},
    };
    for (const auto& c : cases) {
        list->Sort(c.column, c.kind, false);
        Names got = RowNames(*list);
        if (c.kind == ABetterListbox::kSortDate) {
            // The two unreadable dates come last, in either order.
            Names last(got.end() - 2, got.end());
            // Drops the two unreadable dates after they were checked, so that the four readable
            // ones can be compared in their fixed order: 1980, 2000, 2001, 2019.
            got.resize(4);
            EXPECT_TRUE((last == Names{"r0", "r2"}) || (last == Names{"r2", "r0"})) << last[0] << last[1];
        }
        EXPECT_EQ(got, c.expected) << c.column;
    }
    // The unit may be in either case, "3 k" being 3 x 1024 = 3072, and 1.25 GB is 1.25 x
    // 1073741824. A dash or an empty text counts as 0.
    struct Num {
        const char* text;
        double bytes;
    } nums[] = {
        {"900 bytes", 900}, {"2 K", 2048}, {"1.5 MB", 1572864}, {"1.25 GB", 1342177280}, {"-", 0},
        {"77", 77},         {"", 0},       {"3 k", 3072},
    };
    for (const auto& n : nums) EXPECT_DOUBLE_EQ(list->ReturnNumFromBytes(n.text), n.bytes) << n.text;
}

TEST_F(FileListBoxTest, SortingNoRowsOneRowOrAnUnknownColumnChangesNothing)
{
    auto list = DeleteStyleList();
    list->HeadingIndex = 0;
    EXPECT_EQ(list->ListCount(), 0);
    AddFiles(*list, {"b", "a"});
    list->Sort(0, 7, false);   // an unknown kind sorts nothing
    EXPECT_EQ(RowNames(*list), (Names{"b", "a"}));
    // The flag must be lowered even when the kind is unknown and no rows were moved.
    EXPECT_FALSE(list->NoUpdate);
    list->RemoveFile(1);
    list->Sort(0, ABetterListbox::kSortText, true);
    EXPECT_EQ(RowNames(*list), (Names{"b"}));
}

// ---- keys -----------------------------------------------------------------------------------

TEST_F(FileListBoxTest, TypeAheadMatchesFileNamesByPrefixWithinSixtyTicks)
{
    auto list = DeleteStyleList();
    // The last name is in Latin-1 bytes, which are not valid UTF-8. A search that finds nothing,
    // such as "x", has to get past it without trouble.
    AddFiles(*list, {"apple", "dog", "Door", "owl", "\xE9t\xE9"});
    int32_t now = 1000;
    // Reads the local by reference, so adding to now is all it takes to let time pass.
    ABetterListbox::SetTicksSource([&] { return now; });
    list->SetFocus();
    struct Step {
        int32_t after;
        std::string key;
        std::string selected;
    };
    // A key less than 60 ticks after the previous one extends the prefix; at 60 a new one begins.
    // In the second case "d" finds "dog", "dO" after 59 ticks still does, and "doo" 10 ticks later
    // finds "Door". That is 69 ticks after the first key, so the time is measured from the last
    // key. In the third case the gap of 60 makes "o" a new prefix, which finds "owl".
    struct Case {
        std::vector<Step> steps;
    } cases[] = {
        {{{0, "D", "dog"}}},
        {{{0, "d", "dog"}, {59, "O", "dog"}, {10, "o", "Door"}}},
        {{{0, "d", "dog"}, {60, "o", "owl"}}},
        {{{0, "x", ""}}},                       // a new prefix that finds nothing: no row
        {{{0, "o", "owl"}, {5, "z", "owl"}}},   // an extension that finds nothing keeps it
    };
    for (const auto& c : cases) {
        // A long pause between the cases, so that none inherits the prefix of the one before.
        now += 1000;
        std::string trail;
        for (const auto& s : c.steps) {
            now += s.after;
            fw::test::KeyPress(*window, s.key);
            trail += s.key;
            // A negative row means that nothing is selected and is written as "" in the table.
            const int32_t row = list->ListIndex;
            EXPECT_EQ(row < 0 ? "" : list->GetFileRef(row)->Name(), s.selected) << trail;
        }
    }
    EXPECT_TRUE(list->KeyPressed);
}

TEST_F(FileListBoxTest, KeysBecomeEventsAndCommandKeysPassOn)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b"});
    int deletes = 0, lefts = 0, rights = 0;
    list->LeftArrowPressed = [&] { ++lefts; };
    list->RightArrowPressed = [&] { ++rights; };
    list->SetFocus();
    list->SetSelected(0, true);
    fw::test::KeyPress(*window, Key(fw::Keys::Left));
    fw::test::KeyPress(*window, Key(fw::Keys::Right));
    // rights stays at 1 below: with Command held, the arrow belongs to someone else and the list's
    // event is not raised.
    fw::test::KeyPress(*window, Key(fw::Keys::Right), Qt::ControlModifier);   // Command: handed on
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(rights, 1);
    fw::test::KeyPress(*window, Key(fw::Keys::Down));   // declined: the list moves the selection
    EXPECT_EQ(list->ListIndex, 1);
    // A letter typed with Command is a shortcut and must not enter the type-ahead prefix, or the
    // next plain letter would search for the wrong name.
    const std::string prefix = list->lastKeyPressed;
    fw::test::KeyPress(*window, "b", Qt::ControlModifier);
    EXPECT_EQ(list->lastKeyPressed, prefix);
    (void)deletes;
}

TEST_F(FileListBoxTest, ReturnEditsTheOnlySelectedRowAndBeepsForAVanishedFile)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b", "c"});
    list->SetFocus();
    list->SetSelected(0, true);
    list->SetSelected(1, true);
    // The count runs on for the whole process, so it is compared with its value at this point and
    // not with 0.
    const int32_t beeps = fw::BeepCount();
    // Two rows are selected, so there is no single name to edit; the key does nothing and does not
    // even beep.
    fw::test::KeyPress(*window, Key(fw::Keys::Return));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(fw::BeepCount(), beeps);

    list->ListIndex = 2;
    // The row is still listed but its file is gone. Return must find that out before opening the
    // edit field, and says so with exactly one beep.
    ASSERT_EQ(::unlink((dir / "c").c_str()), 0);
    fw::test::KeyPress(*window, Key(fw::Keys::Return));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(fw::BeepCount(), beeps + 1);

    list->ListIndex = 1;
    fw::test::KeyPress(*window, Key(fw::Keys::Enter));
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(list->EditRow(), 1);
    EXPECT_EQ(list->EditColumn(), 0);
    list->EndEditing();
}

TEST_F(FileListBoxTest, EndingAnEditRenamesOnlyARealChangeThroughTheSafeRename)
{
    const std::string latin1 = "caf\xE9";   // not UTF-8
    // One more than the 255 bytes a file name may have; the case with 255 letters shows that the
    // limit itself is still accepted.
    const std::string longName(256, 'n');
    struct Case {
        std::string name;
        std::optional<std::string> typed;   // nullopt: the text is left as it started
        std::string expectedName;
        bool errorShown;
    } cases[] = {
        {"file", std::nullopt, "file", false},
        {latin1, std::nullopt, latin1, false},
        {"file", "renamed", "renamed", false},
        {"file", "FILE", "FILE", false},   // letter case alone is a rename
        {"file", "a/b", "file", true},
        {"file", "taken", "file", true},   // never over another file
        {"file", longName, "file", true},
        {"file", std::string(255, 'm'), std::string(255, 'm'), false},
        {"file", "<b>x<\\b>", "<b>x<\\b>", false},
    };
    for (const auto& c : cases) {
        testfs::TempDir d;
        // The contents identify the files: "keep" read under the expected name proves that this
        // very file was renamed or left alone, and "other" in "taken" proves that it was not
        // overwritten.
        d.File(c.name, "keep");
        d.File("taken", "other");
        auto list = DeleteStyleList();
        list->AddFile(d.Item(c.name));
        list->SetFocus();
        list->ListIndex = 0;
        // Made before the edit, so that an error dialog from the rename is recorded instead of
        // waiting for a user.
        testfs::DialogRecorder dialogs;
        fw::test::KeyPress(*window, Key(fw::Keys::Return));
        ASSERT_TRUE(list->IsEditing());
        // With nothing typed the edit ends on the text it began with. For the Latin-1 name that
        // text may differ in bytes from the name on disk, and it still must not count as a change.
        if (c.typed) fw::test::TypeText(*window, *c.typed);
        list->EndEditing();
        const std::string label = c.typed ? *c.typed : "(unchanged)";
        EXPECT_EQ(d.Read(c.expectedName), "keep") << label;
        EXPECT_EQ(d.Read("taken"), "other") << label;
        EXPECT_EQ(!dialogs.texts.empty(), c.errorShown) << label << dialogs.All();
        // The window is shared by all cases; the finished list has to go before the next one is
        // added and given the keys.
        window->RemoveControl(list);
    }
}

// ---- unmount zone ---------------------------------------------------------------------------

TEST_F(FileListBoxTest, UnmountZoneActsOnVolumeRowsBetweenItsEdgesOnly)
{
    std::vector<std::string> asked;
    std::string answer;
    // Replaces the system's disk service by two functions: one reports a single filesystem mounted
    // at "/", the other records each unmount request and returns an error name, or an empty text
    // for success.
    pluginkit::SetUDisksBus({[] {
                                 return std::optional<std::vector<pluginkit::UDisksFilesystem>>{{{"/fs/root", {"/"}}}};
                             },
                             [&](const std::string& object, bool force) {
                                 asked.push_back(object + (force ? " forced" : ""));
                                 return answer;
                             }});
    auto list = DeleteStyleList();
    list->AddFile(fw::New<fw::FolderItem>("/"));
    dir.Dir("folder");
    list->AddFile(dir.Item("folder"));
    const int32_t w = list->Width;
    // The zone is the twelve pixels from width - 35 to width - 24, both included; the pixel on
    // each side is tried as well. Inside the zone, a row that is no volume and the space below the
    // last row must ask for nothing.
    struct Case {
        int32_t x;
        int32_t row;
        bool asks;
    } cases[] = {
        {w - 36, 0, false}, {w - 35, 0, true},  {w - 30, 0, true},
        {w - 24, 0, true},  {w - 23, 0, false}, {w - 30, 1, false},   // a folder's row
        {w - 30, 4, false},                                           // below the last row
    };
    // While the service reports the volume as busy, a click in the zone gives one request and one
    // dialog, and the row stays.
    answer = "org.freedesktop.UDisks2.Error.DeviceBusy";
    for (const auto& c : cases) {
        asked.clear();
        testfs::DialogRecorder dialogs;
        // The zone's row: (y - 21) / row height.
        const int32_t y = 21 + c.row * list->RowHeight() + 2;
        fw::test::Click(*window, WX(c.x), WY(y));
        EXPECT_EQ(asked, c.asks ? std::vector<std::string>{"/fs/root"} : std::vector<std::string>{})
            << c.x << "," << c.row;
        EXPECT_EQ(dialogs.texts.size(), c.asks ? 1u : 0u) << c.x;
        if (c.asks) {
            EXPECT_NE(dialogs.All().find("Unable to unmount volume"), std::string::npos);
        }
        EXPECT_EQ(list->ListCount(), 2);
    }
    // An empty answer is a success: the row goes, together with its entry in the file array.
    answer = "";
    fw::test::Click(*window, WX(w - 30), WY(21 + 2));
    EXPECT_EQ(RowNames(*list), (Names{"folder"}));
    EXPECT_EQ(list->FileCount(), 1);
    // The replaced functions refer to locals of this test, so they are taken out before those are
    // gone.
    pluginkit::SetUDisksBus({});
}

// ---- drops and drags --------------------------------------------------------------------------

TEST_F(FileListBoxTest, ADropRaisesOnePerExistingFileWithTheMarkedRow)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"r0", "r1", "r2"});
    dir.File("one");
    dir.File("two");
    dir.File("three");
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    drag->FolderItem = dir.Item("one");
    // Starts a further item in the same drag; what is assigned next belongs to it. The drag ends
    // up with four items: "one", "two", a text without a file, and "three".
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = dir.Item("two");
    drag->AddItem(0, 0, 10, 10);
    drag->Text = "just text";
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = dir.Item("three");
    // Deleted after it was put into the drag, so its absence can only be noticed when the drop is
    // handled.
    ASSERT_EQ(::unlink((dir / "two").c_str()), 0);

    std::vector<std::pair<int32_t, std::string>> dropped;
    list->DropObject = [&](int32_t row, Ref<fw::FolderItem> f) { dropped.emplace_back(row, f->Name()); };
    // The drag-over tracking marks row 1 (window coordinates).
    list->DragOver(list->Left + 20, list->Top + 21 + list->RowHeight() + 3);
    // The point lies 3 pixels into the second row, below the 21 pixels taken off for the top,
    // which makes it row 1.
    EXPECT_EQ(list->DropTarget(), 1);
    fw::test::DropAt(*window, WX(50), WY(RowY(*list, 1)), drag);
    EXPECT_EQ(dropped, (std::vector<std::pair<int32_t, std::string>>{{1, "one"}, {1, "three"}}));
    // The mark is used up by the drop; if it stayed, a later drop could be credited to a row from
    // an earlier drag.
    EXPECT_EQ(list->DropTarget(), -1);
}

TEST_F(FileListBoxTest, DraggingSelectedRowsCarriesTheirExistingFilesInRowOrder)
{
    // Set up by hand because ProbeList is needed, whose drag handler can be called from here
    // without a real mouse drag.
    auto list = fw::New<ProbeList>();
    list->ColumnCount = 5;
    list->ColumnWidths = "220,110,110,50,180";
    list->SelectionType = fw::Listbox::kSelectionMultiple;
    list->Width = 600;
    list->Height = 300;
    window->AddControl(list);
    AddFiles(*list, {"r0", "r1", "r2", "r3", "r4"});
    for (int32_t row : {1, 2, 4}) list->SetSelected(row, true);
    ASSERT_EQ(::unlink((dir / "r2").c_str()), 0);
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    drag->Text = "framework's own";
    EXPECT_TRUE(list->Event_DragRow(drag, 1));
    // One item was in the drag already and two are added, for r1 and r4. The selected r2 is left
    // out because its file is gone.
    ASSERT_EQ(drag->ItemCount(), 3);
    // Goes back to the first item, which must still hold its own text; the loop then steps on to
    // the added files.
    drag->Reset();
    EXPECT_EQ(drag->Text(), "framework's own");
    std::vector<std::string> carried;
    while (drag->NextItem()) carried.push_back(drag->FolderItem()->Name());
    EXPECT_EQ(carried, (Names{"r1", "r4"}));
}

TEST_F(FileListBoxTest, DragOverSpringsARowOpenAfterTheDwellAndScrollsAtTheEdges)
{
    // At 108 pixels the tree is too low for the twelve rows added below, so there is something to
    // scroll to.
    auto tree = FolderTree(300, 18 * 6);
    for (int i = 0; i < 12; ++i) {
        dir.Dir("d" + std::to_string(i));
        dir.Dir("d" + std::to_string(i) + "/inner");
    }
    for (int i = 0; i < 12; ++i) tree->AddFile(dir.Item("d" + std::to_string(i)), true);
    // Counted in calls of DragOver on the same row after the one that arrives there. Row 2 gets
    // its arrival and two more calls without opening; the fourth call reaches 3 and opens it. The
    // two calls on row 1 do not count towards that.
    MGlobals::HowLongTillSpring = 3;
    const int32_t h = tree->RowHeight();
    const int32_t x = tree->Left + 20;
    auto yOf = [&](int32_t row) { return tree->Top + 21 + row * h + 3; };
    tree->DragOver(x, yOf(1));   // arrives
    tree->DragOver(x, yOf(1));
    tree->DragOver(x, yOf(2));   // another row: the count starts again
    tree->DragOver(x, yOf(2));
    tree->DragOver(x, yOf(2));
    EXPECT_FALSE(tree->Expanded(2));
    tree->DragOver(x, yOf(2));
    EXPECT_TRUE(tree->Expanded(2));
    // Opening the folder inserts its rows, and their files must go into the array at the same
    // places.
    EXPECT_EQ(tree->FileCount(), tree->ListCount());
    EXPECT_EQ(tree->ScrollPosition, 0);
    // Two pixels above the bottom edge, one call scrolls by one row; the call near the top scrolls
    // back again.
    tree->DragOver(x, tree->Top + tree->Height - 2);
    EXPECT_EQ(tree->ScrollPosition, 1);
    tree->DragOver(x, tree->Top + 3);
    EXPECT_EQ(tree->ScrollPosition, 0);
    tree->DragOver(tree->Left - 5, yOf(1));   // outside: nothing marked
    EXPECT_EQ(tree->DropTarget(), -1);
    // A global setting that no teardown here resets, so it is put back by hand.
    MGlobals::HowLongTillSpring = 0;
}

TEST_F(FileListBoxTest, APressAllowsARowDragOnlyInsideTheNameColumnsOpeningWidth)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b"});
    // The name column opened at 220 pixels, so 219 is its last pixel and 220 already belongs to
    // the next column. The permission is worked out anew at each press: it goes from true to false
    // within the loop.
    struct Case {
        int32_t x;
        bool drag;
    } cases[] = {{5, true}, {219, true}, {220, false}, {400, false}};
    for (const auto& c : cases) {
        fw::test::Click(*window, WX(c.x), WY(RowY(*list, 0)));
        EXPECT_EQ(list->EnableDrag(), c.drag) << c.x;
    }
}

TEST_F(FileListBoxTest, FocusIsKeptAndReportedAndEnteringWithoutAButtonClearsTheDropMark)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a", "b"});
    auto other = fw::New<ListFiles>();
    other->Left = 10;
    other->Top = 395;
    other->Width = 100;
    other->Height = 20;
    window->AddControl(other);
    std::vector<std::string> seen;
    // HasFocus is read inside the handlers, so the recorded texts show that the flag is already up
    // to date when either event is raised.
    list->GotFocus = [&] { seen.push_back(list->HasFocus ? "got, has" : "got, has not"); };
    list->LostFocus = [&] { seen.push_back(list->HasFocus ? "lost, has" : "lost, has not"); };
    list->SetFocus();
    other->SetFocus();
    EXPECT_EQ(seen, (std::vector<std::string>{"got, has", "lost, has not"}));

    list->DragOver(list->Left + 20, list->Top + 21 + 3);
    // This mark is left standing on purpose, as after a drag that went away without a drop. The
    // mouse coming in with no button down proves that no drag is under way, so the list may clear
    // it.
    EXPECT_EQ(list->DropTarget(), 0);
    // The window system tells the list that the mouse came in (no button down).
    QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), QPointF(50, 30));
    QCoreApplication::sendEvent(list->widget(), &enter);
    EXPECT_EQ(list->DropTarget(), -1);
}

TEST_F(FileListBoxTest, ControlOverTheNameColumnShowsCursor300UntilTheMouseMovesOnOrLeaves)
{
    auto list = DeleteStyleList();
    AddFiles(*list, {"a"});
    auto name = [] {
        // No application-wide cursor means that the list's own one is showing.
        Ref<fw::Cursor> c = fw::App().MouseCursor;
        return c ? c->Name() : std::string("list's own");
    };
    struct Case {
        int32_t x;
        bool control;
        std::string cursor;
    } cases[] = {
        {100, true, "resource:300"}, {219, true, "resource:300"}, {220, true, "list's own"},
        {100, false, "list's own"},  {100, true, "resource:300"},
    };
    for (const auto& c : cases) {
        // In Qt's terms the Control key is MetaModifier here, while ControlModifier stands for
        // Command in the key tests above. nullopt takes the pretended state away again.
        fw::SetModifiersForTesting(c.control ? std::optional<Qt::KeyboardModifiers>(Qt::MetaModifier) : std::nullopt);
        // Control is read at this moment, not from the move: the framework's entry point.
        list->DoMouseMove(c.x, RowY(*list, 0));
        EXPECT_EQ(name(), c.cursor) << c.x << " " << c.control;
    }
    // Leaving the list puts its own cursor back.
    QEvent leave(QEvent::Leave);
    // The enter event goes first, so that the leave event follows it as it would from the window
    // system.
    QEnterEvent enter(QPointF(5, 30), QPointF(5, 30), QPointF(5, 30));
    QCoreApplication::sendEvent(list->widget(), &enter);
    QCoreApplication::sendEvent(list->widget(), &leave);
    EXPECT_EQ(name(), "list's own");
}
