// The folder tree over real folders: what an expansion lists, collapsing and reopening, the
// way down to a folder, vanished and unreadable folders, links, and a mount inside the tree.
#include "FileListFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "prefs/Preferences.h"
#include "support/TestHarness.h"

using namespace listtest;
using fw::Ref;
using Names = std::vector<std::string>;

namespace {

// Each test makes real folders under the fixture's temporary folder, puts one top row over them
// with TreeOf, drives the tree through SetExpanded or ListIndex, and reads the rows back by name.
// Row numbers shift as rows above them open or close, so tests look a row up again unless the
// changes since were all below it.
class FolderListTest : public ListFixture {
protected:
    // ShowInvisibles and Select_Expanded are shared by the whole process, so they are put back
    // before the base class tears down. Left on, they would change what later tests list and
    // select.
    void TearDown() override
    {
        MGlobals::ShowInvisibles = false;
        Preferences::SetBooleanValue("Select_Expanded", false);
        ListFixture::TearDown();
    }

    // root/A/A1/A1a, root/A/A2, root/B, a package, a dot folder, a folder named in .hidden,
    // a plain file, a link to A and a link back up to root.
    void BuildTree(const std::string& root)
    {
        testfs::MakeDir(root);
        // Parents stand before their children in this list, so each folder is made inside one that
        // already exists.
        for (const char* d :
             {"A", "A/A1", "A/A1/A1a", "A/A2", "B", "ab", "pkg.app", "pkg.app/Contents", ".dot", "named"})
            testfs::MakeDir(root + "/" + d);
        testfs::WriteFile(root + "/file.txt", "x");
        // The folder "named" has an ordinary name; what hides it is this entry in .hidden, while
        // ".dot" is hidden by its own name.
        testfs::WriteFile(root + "/.hidden", "named\n");
        testfs::MakeLink(root + "/A", root + "/linkA");
        // This link closes a cycle: root/up/up/up goes on for as long as it is followed, so a
        // listing that descended by itself would not end.
        testfs::MakeLink(root, root + "/up");
    }

    // The tree with one top row for the folder.
    Ref<ListFolders> TreeOf(const std::string& root)
    {
        auto tree = FolderTree();
        tree->AddFile(fw::New<fw::FolderItem>(root), true);
        return tree;
    }

    // The rows are one flat list in which depth is told by the indent alone. The result is the
    // first row after the subtree: with indents 0, 1, 2, 1 it is 4 for row 0 and 3 for row 1. A
    // row without descendants gives row + 1.
    static int32_t SubtreeEnd(ABetterListbox& t, int32_t row)
    {
        int32_t end = row + 1;
        while (end < t.ListCount() && t.RowIndent(end) > t.RowIndent(row)) ++end;
        return end;
    }
    // The names of a row's children, sorted (a listing keeps the file system's order).
    static Names Children(ABetterListbox& t, int32_t row)
    {
        Names names;
        // The names are gathered in row order, so comparing them with an expected list checks the
        // order of the rows too. Deeper descendants lie in the same range and are passed over by
        // their indent.
        for (int32_t i = row + 1; i < SubtreeEnd(t, row); ++i)
            if (t.RowIndent(i) == t.RowIndent(row) + 1) names.push_back(t.GetFileRef(i)->Name());
        return names;
    }
    // Gives the first match from start downwards, or -1. Links can show the same name several
    // times, and start lets a caller skip the earlier ones.
    static int32_t RowNamed(ABetterListbox& t, const std::string& name, int32_t start = 0)
    {
        for (int32_t i = start; i < t.ListCount(); ++i)
            if (Ref<fw::FolderItem> f = t.GetFileRef(i); f && f->Name() == name) return i;
        return -1;
    }
    // Each row's shown name is its file's, and the arrays hold one entry per row.
    static void ExpectInStep(ABetterListbox& t)
    {
        // The counts must agree before the loop reads both sides by the same index. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(t.FileCount(), t.ListCount());
        for (int32_t i = 0; i < t.ListCount(); ++i) {
            Ref<fw::FolderItem> f = t.GetFileRef(i);
            ASSERT_TRUE(f) << i;
            // An empty name cell is accepted, but the row must still have a file.
            if (!t.Cell(i, 0).empty()) {
                EXPECT_EQ(t.Cell(i, 0), f->DisplayName()) << i;
            }
            // Below the top level the depth column repeats the indent as text, "2" for a row two
            // levels down.
            if (i > 0 && t.RowIndent(i) > 0) {
                EXPECT_EQ(t.Cell(i, ListFolders::kColumnDepth), std::to_string(t.RowIndent(i))) << i;
            }
        }
    }
};

}   // namespace

TEST_F(FolderListTest, ExpandingListsSubfoldersAndFolderLinksButNoPackagesFilesOrHiddenOnes)
{
    const std::string root = dir / "root";
    BuildTree(root);
    struct Case {
        bool showInvisibles;
        Names expected;
    } cases[] = {
        // Name order without regard to case, whatever order the folder keeps them in.
        {false, {"A", "ab", "B", "linkA", "up"}},
        {true, {".dot", "A", "ab", "B", "linkA", "named", "up"}},
    };
    for (const auto& c : cases) {
        // The switch is set before the expansion, which is when the subfolders are listed. The
        // package and the plain file are absent from both expected lists.
        MGlobals::ShowInvisibles = c.showInvisibles;
        auto tree = TreeOf(root);
        tree->SetExpanded(0, true);
        EXPECT_TRUE(tree->Expanded(0));
        EXPECT_EQ(Children(*tree, 0), c.expected) << c.showInvisibles;
        ExpectInStep(*tree);
        // The next round makes a tree of its own, so this one leaves the window first.
        window->RemoveControl(tree);
    }
}

// Among many files, an expansion finds exactly the entries that can be folders, whatever
// kind each entry is: folders and links to folders; no file, pipe, link to a file or
// dangling link.
TEST_F(FolderListTest, ExpandingAFolderOfManyFilesListsOnlyWhatCanBeAFolder)
{
    const std::string root = dir / "many";
    testfs::MakeDir(root);
    // The files bury six other entries, of which three should be listed: sub, Zed and toSub.
    for (int i = 0; i < 300; ++i) testfs::WriteFile(root + "/file" + std::to_string(i), "");
    testfs::MakeDir(root + "/sub");
    testfs::MakeDir(root + "/Zed");
    // Opening a pipe for reading waits for a writer, so a listing that opened entries to learn
    // their kind could hang here.
    testfs::MakeFifo(root + "/pipe");
    testfs::MakeLink(root + "/sub", root + "/toSub");
    testfs::MakeLink(root + "/file1", root + "/toFile");
    // Nothing named "nowhere" is made, so this link has no target whose kind could be read.
    testfs::MakeLink(root + "/nowhere", root + "/dangling");
    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    // Zed comes last because case is ignored; in byte order its capital would put it first.
    EXPECT_EQ(Children(*tree, 0), (Names{"sub", "toSub", "Zed"}));
    ExpectInStep(*tree);
}

TEST_F(FolderListTest, AFolderWithoutSubfoldersStaysCollapsedAndALinkUpOpensOneLevel)
{
    const std::string root = dir / "root";
    BuildTree(root);
    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    const int32_t b = RowNamed(*tree, "B");
    tree->SetExpanded(b, true);
    EXPECT_FALSE(tree->Expanded(b));
    // Taken after the fruitless expansion of B, as the base for the counts below.
    const int32_t rows = tree->ListCount();

    // A link to an ancestor lists that ancestor's subfolders once, and again only when asked.
    const int32_t up = RowNamed(*tree, "up");
    tree->SetExpanded(up, true);
    EXPECT_EQ(Children(*tree, up), (Names{"A", "ab", "B", "linkA", "up"}));
    EXPECT_EQ(tree->ListCount(), rows + 5);
    // The search starts below the first "up" row, since both rows have the same name. The second
    // adds another five rows, which makes ten over the base.
    const int32_t upAgain = RowNamed(*tree, "up", up + 1);
    tree->SetExpanded(upAgain, true);
    EXPECT_EQ(tree->ListCount(), rows + 10);
    ExpectInStep(*tree);

    // A link to a folder lists its target's subfolders.
    const int32_t linkA = RowNamed(*tree, "linkA");
    tree->SetExpanded(linkA, true);
    EXPECT_EQ(Children(*tree, linkA), (Names{"A1", "A2"}));
    EXPECT_TRUE(tree->CellItalic(linkA, 0));
}

TEST_F(FolderListTest, CollapsingRemembersOpenSubfoldersAndReExpansionReopensThem)
{
    const std::string root = dir / "root";
    BuildTree(root);
    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    tree->SetExpanded(RowNamed(*tree, "A"), true);
    tree->SetExpanded(RowNamed(*tree, "A1"), true);
    // Nine rows: the top one, its five children, A1 and A2 under A, and A1a under A1.
    const int32_t open = tree->ListCount();
    ASSERT_GE(RowNamed(*tree, "A1a"), 0);

    tree->SetExpanded(0, false);
    EXPECT_EQ(tree->ListCount(), 1);
    EXPECT_EQ(tree->FileCount(), 1);
    // The collapsed row itself keeps the note of which subfolders were open, since their own rows
    // are gone.
    EXPECT_FALSE(tree->Cell(0, ListFolders::kColumnRemembered).empty());

    // One call brings back all the levels, and the note is used up by it: the remembered cell is
    // empty again afterwards.
    tree->SetExpanded(0, true);
    EXPECT_EQ(tree->ListCount(), open);
    EXPECT_TRUE(tree->Expanded(RowNamed(*tree, "A")));
    EXPECT_TRUE(tree->Expanded(RowNamed(*tree, "A1")));
    EXPECT_GE(RowNamed(*tree, "A1a"), 0);
    EXPECT_EQ(tree->Cell(0, ListFolders::kColumnRemembered), "");
    ExpectInStep(*tree);
}

TEST_F(FolderListTest, ExpandParentsOpensTheWayDownAndSelectsTheFolder)
{
    const std::string root = dir / "root";
    BuildTree(root);
    auto tree = TreeOf(root);
    std::vector<std::string> changes;
    tree->Change = [&](Ref<fw::FolderItem> f) { changes.push_back(f->Name()); };
    // Nothing is expanded at this point, so the call has to open the top row, A and A1 before A1a
    // has a row to select.
    tree->ExpandParents(fw::New<fw::FolderItem>(root + "/A/A1/A1a"));
    const int32_t row = tree->ListIndex;
    ASSERT_GE(row, 0);
    EXPECT_EQ(tree->GetFileRef(row)->Name(), "A1a");
    for (const char* n : {"A", "A1"}) EXPECT_TRUE(tree->Expanded(RowNamed(*tree, n))) << n;
    EXPECT_TRUE(tree->Expanded(0));
    // Opening the folders on the way raises no Change; the one report is for the folder selected
    // at the end.
    EXPECT_EQ(changes, (Names{"A1a"}));
    ExpectInStep(*tree);

    // A exists but "none" does not. The selection is cleared rather than left on A1a or moved to
    // A.
    tree->ExpandParents(fw::New<fw::FolderItem>(root + "/A/none"));
    EXPECT_EQ(tree->ListIndex, -1);
}

TEST_F(FolderListTest, SelectionReportsOneExistingFolderAndRemovesAVanishedRowOnce)
{
    const std::string root = dir / "root";
    BuildTree(root);
    auto tree = TreeOf(root);
    // Needed for the step below that has two rows selected at once.
    tree->SelectionType = fw::Listbox::kSelectionMultiple;
    tree->SetExpanded(0, true);
    std::vector<std::string> changes;
    tree->Change = [&](Ref<fw::FolderItem> f) { changes.push_back(f->Name()); };
    const int32_t a = RowNamed(*tree, "A");
    const int32_t b = RowNamed(*tree, "B");
    tree->ListIndex = b;
    EXPECT_EQ(changes, (Names{"B"}));
    tree->SetSelected(a, true);   // two rows: no Change
    EXPECT_EQ(changes, (Names{"B"}));

    // A is expanded with nothing selected, so that its two children have rows when the folder
    // vanishes. That makes 8 rows, of which 5 must remain; A keeps its row number because the new
    // rows come below it.
    tree->ListIndex = -1;
    tree->SetExpanded(a, true);
    const int32_t rows = tree->ListCount();
    ASSERT_EQ(std::system(("rm -rf '" + root + "/A'").c_str()), 0);
    // The recorder must exist before the selection that raises the dialog.
    testfs::DialogRecorder dialogs;
    tree->ListIndex = a;
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
    EXPECT_NE(dialogs.All().find("can no longer be found"), std::string::npos);
    EXPECT_EQ(tree->ListCount(), rows - 3);   // A and its two children
    EXPECT_EQ(RowNamed(*tree, "A"), -1);
    EXPECT_EQ(tree->SelCount(), 0);
    // Neither clearing the selection nor picking the vanished folder added a Change.
    EXPECT_EQ(changes, (Names{"B"}));
    ExpectInStep(*tree);
}

TEST_F(FolderListTest, SelectExpandedMakesTheExpandedRowTheSelection)
{
    const std::string root = dir / "root";
    BuildTree(root);
    Preferences::SetBooleanValue("Select_Expanded", true);
    auto tree = TreeOf(root);
    std::vector<std::string> changes;
    tree->Change = [&](Ref<fw::FolderItem> f) { changes.push_back(f->Name()); };
    tree->SetExpanded(0, true);
    const int32_t a = RowNamed(*tree, "A");
    tree->SetExpanded(a, true);
    EXPECT_EQ(tree->SelCount(), 1);
    EXPECT_EQ(tree->ListIndex, a);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported. Just the last report is compared, as expanding the top row may have reported too.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "A");
}

TEST_F(FolderListTest, CollapsingOverTheListedFolderSelectsTheCollapsedRow)
{
    const std::string root = dir / "root";
    BuildTree(root);
    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    const int32_t a = RowNamed(*tree, "A");
    tree->SetExpanded(a, true);
    tree->SetExpanded(RowNamed(*tree, "A1"), true);   // the folder listed last: A1
    // A1's row disappears with this collapse. Select_Expanded is off here and no test line sets
    // ListIndex, so the selection on A comes from the tree itself.
    tree->SetExpanded(a, false);
    EXPECT_EQ(tree->ListIndex, a);
    ExpectInStep(*tree);
}

TEST_F(FolderListTest, AnUnreadableFolderExpandsToNothing)
{
    // Root may read a folder whatever its mode, so the test runs again in a child process under
    // another user and without extra groups. The parent's run ends with the child's.
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const std::string root = dir / "root";
    BuildTree(root);
    // The mode still lets the owner reach names inside A but not list them, so A gets its row and
    // the failure comes when it is expanded.
    ASSERT_EQ(::chmod((root + "/A").c_str(), 0311), 0);   // searchable, not readable
    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    const int32_t a = RowNamed(*tree, "A");
    const int32_t rows = tree->ListCount();
    tree->SetExpanded(a, true);
    // The outcome is the same as for a folder without subfolders: collapsed, with no row added.
    EXPECT_FALSE(tree->Expanded(a));
    EXPECT_EQ(tree->ListCount(), rows);
    ExpectInStep(*tree);
}

TEST_F(FolderListTest, AMountInsideTheTreeKeepsRowsAndFilesInStep)
{
    // The child has a mount namespace of its own, so the mount made below stays out of the rest of
    // the system.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string root = dir / "root";
    BuildTree(root);
    testfs::MakeDir(root + "/M");
    ASSERT_TRUE(testfs::MountTmpfs(root + "/M"));
    // These come after the mount; made before it, they would be covered by it and out of sight.
    for (const char* d : {"M/x", "M/x/y", "M/z"}) testfs::MakeDir(root + "/" + d);

    auto tree = TreeOf(root);
    tree->SetExpanded(0, true);
    tree->SetExpanded(RowNamed(*tree, "A"), true);
    tree->SetExpanded(RowNamed(*tree, "M"), true);
    tree->SetExpanded(RowNamed(*tree, "x"), true);
    EXPECT_EQ(Children(*tree, RowNamed(*tree, "M")), (Names{"x", "z"}));
    ExpectInStep(*tree);

    // Collapsing the top row drops every descendant's entry, those below the mount too.
    tree->SetExpanded(0, false);
    EXPECT_EQ(tree->ListCount(), 1);
    EXPECT_EQ(tree->FileCount(), 1);
    tree->SetExpanded(0, true);
    EXPECT_TRUE(tree->Expanded(RowNamed(*tree, "A")));
    ExpectInStep(*tree);

    tree->ExpandParents(fw::New<fw::FolderItem>(root + "/M/x/y"));
    ASSERT_GE(tree->ListIndex, 0);
    EXPECT_EQ(tree->GetFileRef(tree->ListIndex)->Name(), "y");
    ExpectInStep(*tree);

    // A folder gone inside the mount is reported once and its row goes.
    const int32_t z = RowNamed(*tree, "z");
    ASSERT_GE(z, 0);
    // The call succeeds because z is empty. The tree still shows the row until it is selected.
    ASSERT_EQ(::rmdir((root + "/M/z").c_str()), 0);
    testfs::DialogRecorder dialogs;
    tree->ListIndex = z;
    EXPECT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(RowNamed(*tree, "z"), -1);
    ExpectInStep(*tree);
}

// After any mix of expanding, collapsing, removing, sorting and selecting, every row is its
// own file and sits below the row of its parent folder.
TEST_F(FolderListTest, PropertyRowsKeepTheirFoldersThroughRandomExpandCollapseRemoveAndSort)
{
    const std::string root = dir / "root";
    testfs::MakeDir(root);
    for (const char* a : {"a", "b", "C"})
        for (const char* b : {"", "/x", "/Y", "/z"})
            for (const char* c : {"", "/p", "/q"}) {
                // Without a middle part, "/p" would become a second-level folder. Skipping it
                // leaves ten folders under the root for each letter: the folder itself, three
                // below it and two in each of those.
                if (!*b && *c) continue;
                testfs::MakeDir(root + "/" + a + b + c);
            }
    auto tree = TreeOf(root);
    tree->SelectionType = fw::Listbox::kSelectionMultiple;
    tree->SetExpanded(0, true);
    // The fixed seed repeats the same steps with the same standard library, so a failing step can
    // be reached again.
    std::mt19937 rng(1213);
    // Gives 0 to n - 1 and needs n to be at least 1.
    auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
    for (int step = 0; step < 300; ++step) {
        const int32_t row = pick(tree->ListCount());
        std::string what;
        switch (pick(5)) {
        case 0:
            tree->SetExpanded(row, true);
            what = "expand";
            break;
        case 1:
            tree->SetExpanded(row, false);
            what = "collapse";
            break;
        case 2:
            // The top row is kept, so there is a row to pick at every step.
            if (row > 0) tree->RemoveFile(row);
            what = "remove";
            break;
        case 3:
            tree->SetColumnSortDirection(0, pick(2) ? fw::Listbox::kSortDescending : fw::Listbox::kSortAscending);
            tree->HeadingIndex = 0;
            what = "sort";
            break;
        default:
            tree->ListIndex = row;
            what = "select";
            break;
        }
        {
            SCOPED_TRACE(std::to_string(step) + " " + what + " row " + std::to_string(row));
            ExpectInStep(*tree);
        }
        // A fatal failure inside ExpectInStep returns from that helper alone. Stopping here keeps
        // the walk below from using rows already known to be wrong.
        if (HasFailure()) return;
        for (int32_t i = 1; i < tree->ListCount(); ++i) {
            // The parent row is the nearest one above with a smaller indent. With indents 0, 1, 2,
            // 1, row 3 passes over rows 2 and 1 and ends at row 0.
            int32_t parent = i - 1;
            while (parent >= 0 && tree->RowIndent(parent) >= tree->RowIndent(i)) --parent;
            if (parent < 0) continue;
            ASSERT_TRUE(FileCommands::EqualMBS(tree->GetFileRef(i)->Parent(), tree->GetFileRef(parent)))
                << step << " " << what << " row " << i;
        }
        // With a lone collapsed row, the steps that follow could do little but hit row 0, so the
        // tree is opened again.
        if (tree->ListCount() == 1 && !tree->Expanded(0)) tree->SetExpanded(0, true);
    }
}
