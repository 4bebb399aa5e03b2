// Type-to-select in the real program, with the keys through the window: a name typed in capitals
// (Shift held) chooses its item alone, as the same name typed in lower case does, so Delete then
// trashes that one file; beside it, Shift with the navigation keys still adds to the selection.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/Time.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;
using Names = std::set<std::string>;

const char* const kNames[] = {"moss.txt", "MMMM.txt", "nest.txt", "NNNN.txt"};

class TypeToSelectShiftTest : public apptest::OneBrowserWindowTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The clock stands still while a test types, so its keys join one prefix however slow
        // the machine is; a test moves it on to start a new prefix.
        fw::SetTicksForTesting([this] { return now_; });
        ASSERT_NO_FATAL_FAILURE(StartWithOneWindow());
    }
    void TearDown() override
    {
        OneBrowserWindowTest::TearDown();
        fw::SetTicksForTesting(nullptr);
        fw::SetModifiersForTesting(std::nullopt);
    }

    // A fresh folder holding the four files (or folders), shown in the pane in `view` (a View
    // menu item), with the pane focused by a click on an empty spot of it and nothing chosen.
    std::string Prepare(const char* view, int32_t mode, bool folders = false)
    {
        const std::string at = dir / ("home/case" + std::to_string(cases_++));
        std::filesystem::create_directories(at);
        for (const char* name : kNames) {
            if (folders) testfs::MakeDir(at + "/" + name);
            else testfs::WriteFile(at + "/" + name, name);
        }
        TypeIntoPathField(at);
        ft::ChooseMenu(view);
        const auto pane = w->CanvFileList();
        EXPECT_EQ(pane->View, mode) << view;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 3 && !pane->ShowsBusyWheel(); }))
            << PaneRows();
        ft::Click(*w, pane->Left + 30, pane->Top + pane->Height() - 10);
        now_ += 100;
        EXPECT_EQ(Chosen(*pane), Names{});
        return at;
    }
    // Types `text` as a user does, Shift held for a capital, all within one prefix.
    void Type(const std::string& text)
    {
        for (char c : text) {
            const bool capital = c >= 'A' && c <= 'Z';
            ft::KeyPress(*w, std::string(1, c), capital ? Qt::ShiftModifier : Qt::NoModifier);
        }
        now_ += 100;
    }
    static Names Chosen(const DragCanvas& view)
    {
        Names out;
        for (int32_t i = 0; i <= view.ListCount(); ++i)
            if (view.Selected(i)) out.insert(view.GetFileRef(i) ? view.GetFileRef(i)->Name() : "<gone>");
        return out;
    }
    // The names of the four that are left in the folder.
    static Names Left(const std::string& at)
    {
        Names out;
        for (const char* name : kNames)
            if (testfs::Exists(at + "/" + name)) out.insert(name);
        return out;
    }
    // How many items the Trash holds.
    size_t Trashed() const
    {
        const std::filesystem::path trash = dir / "data/Trash/files";
        if (!std::filesystem::exists(trash)) return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(trash), {}));
    }
    // The tree's row of the folder at `path`; -1 when none.
    static int32_t TreeRowOf(const cFolderLister& tree, const std::string& path)
    {
        for (int32_t i = 0; i <= tree.ListCount(); ++i)
            if (const auto file = tree.GetFileRef(i); file && file->NativePath() == path) return i;
        return -1;
    }

    int32_t now_ = 100000;

private:
    int cases_ = 0;
};

struct View {
    const char* name;
    const char* menu;
    int32_t mode;
};
const View kDetails{"Details", "ViewDetails", FileColumns::kDetailsView};
const View kIcons{"Icons", "ViewAsicons", FileColumns::kIconView};

// `NNN` and `nnn` typed on an empty selection choose NNNN.txt alone; Delete then moves that one
// file to the Trash. The first N chooses nest.txt on the way.
TEST_F(TypeToSelectShiftTest, TypedNameChoosesItsItemAloneWhateverTheCase)
{
    for (const View& view : {kDetails, kIcons})
        for (const char* typed : {"NNN", "nnn"}) {
            SCOPED_TRACE(std::string(view.name) + ", typed " + typed);
            const std::string at = Prepare(view.menu, view.mode);
            const auto pane = w->CanvFileList();
            Type(std::string(1, typed[0]));
            EXPECT_EQ(Chosen(*pane), Names{"nest.txt"});
            now_ -= 100;   // the same prefix goes on
            Type(typed + 1);
            EXPECT_EQ(Chosen(*pane), Names{"NNNN.txt"});

            const size_t trashed = Trashed();
            ft::KeyPress(*w, std::string(1, fw::Keys::Delete));
            EXPECT_EQ(Left(at), (Names{"moss.txt", "MMMM.txt", "nest.txt"}));
            EXPECT_EQ(Trashed(), trashed + 1);
        }
}

// In the folder tree too: `NNN` typed in the tree chooses the folder NNNN.txt alone.
TEST_F(TypeToSelectShiftTest, TypedNameChoosesItsRowAloneInTheTree)
{
    for (const char* typed : {"NNN", "nnn"}) {
        SCOPED_TRACE(std::string("typed ") + typed);
        const std::string at = Prepare(kDetails.menu, kDetails.mode, true);
        const auto tree = w->List1();
        ASSERT_TRUE(testsupport::ReadsDone(*tree));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeRowOf(*tree, at) >= 0; })) << at;
        const int32_t shown = TreeRowOf(*tree, at);
        ASSERT_GE(shown, 0);
        if (!tree->Expanded(shown)) tree->Expanded(shown, true);
        ASSERT_TRUE(testsupport::ReadsDone(*tree));
        tree->SetFocus();
        tree->RemoveAllSelections();
        Type(typed);
        EXPECT_EQ(Chosen(*tree), Names{"NNNN.txt"});
    }
}

// Shift with the navigation keys adds the key's target to what is chosen; without Shift the
// target is chosen alone.
TEST_F(TypeToSelectShiftTest, ShiftWithNavigationKeysAddsToTheSelection)
{
    struct Case {
        View view;
        const char* first;   // chosen by typing its name
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Names chosen;
    } cases[] = {
        {kDetails, "nest", Qt::Key_Down, Qt::ShiftModifier, {"nest.txt", "NNNN.txt"}},
        {kDetails, "moss", Qt::Key_End, Qt::ShiftModifier, {"moss.txt", "NNNN.txt"}},
        {kDetails, "nest", Qt::Key_Home, Qt::ShiftModifier, {"MMMM.txt", "nest.txt"}},
        {kDetails, "nest", Qt::Key_Down, Qt::NoModifier, {"NNNN.txt"}},
        {kDetails, "moss", Qt::Key_End, Qt::NoModifier, {"NNNN.txt"}},
        {kIcons, "moss", Qt::Key_End, Qt::ShiftModifier, {"moss.txt", "NNNN.txt"}},
        {kIcons, "nest", Qt::Key_Home, Qt::ShiftModifier, {"MMMM.txt", "nest.txt"}},
        {kIcons, "nest", Qt::Key_Home, Qt::NoModifier, {"MMMM.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view.name) + " from " + c.first + " by " +
                     QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        Prepare(c.view.menu, c.view.mode);
        const auto pane = w->CanvFileList();
        Type(c.first);
        ASSERT_EQ(Chosen(*pane), Names{std::string(c.first) + ".txt"});
        ft::KeyPress(*w, c.key, c.modifiers);
        EXPECT_EQ(Chosen(*pane), c.chosen);
    }
}

}   // namespace
