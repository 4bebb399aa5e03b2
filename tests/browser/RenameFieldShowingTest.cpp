// The rename field shown again: whatever its last opening left (a name typed and taken, a long
// name that wrapped, a change of view mode, the other view, another window), each opening draws
// the whole name of the item it was opened for, selected, inside the field, at that name's
// width, and what is typed next is drawn too. Judged by what the window draws where the field
// is, not by the field's text, which was right all along.

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PaneFixture.h"
#include "controls/RenameCell.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Text.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

namespace ft = fw::test;
namespace Keys = fw::Keys;

std::string K(char c) { return std::string(1, c); }

// What a window draws inside its rename field.
struct Drawn {
    int selected = 0;   // pixels in the selection's colour
    int ink = 0;        // pixels of text: neither selection nor background
    int selLeft = 1 << 20, selRight = -1, selTop = 1 << 20, selBottom = -1;   // the selection's extent
    int inkTop = 1 << 20, inkBottom = -1;
    std::string Say() const
    {
        return "selected " + std::to_string(selected) + " in x " + std::to_string(selLeft) + ".." +
               std::to_string(selRight) + " y " + std::to_string(selTop) + ".." + std::to_string(selBottom) + ", ink " +
               std::to_string(ink) + " in y " + std::to_string(inkTop) + ".." + std::to_string(inkBottom);
    }
};

Drawn LookAt(fw::Window& w, EditableCell& cell)
{
    const QImage im = w.content()->grab(QRect(cell.Left(), cell.Top(), cell.Width(), cell.Height())).toImage();
    const QPalette pal = cell.widget()->palette();
    const QRgb highlight = pal.color(QPalette::Active, QPalette::Highlight).rgb() | 0xff000000u;
    const QRgb base = pal.color(QPalette::Active, QPalette::Base).rgb() | 0xff000000u;
    Drawn d;
    for (int y = 0; y < im.height(); ++y) {
        for (int x = 0; x < im.width(); ++x) {
            const QRgb p = im.pixel(x, y) | 0xff000000u;
            if (p == highlight) {
                ++d.selected;
                d.selLeft = std::min(d.selLeft, x);
                d.selRight = std::max(d.selRight, x);
                d.selTop = std::min(d.selTop, y);
                d.selBottom = std::max(d.selBottom, y);
            } else if (p != base) {
                ++d.ink;
                d.inkTop = std::min(d.inkTop, y);
                d.inkBottom = std::max(d.inkBottom, y);
            }
        }
    }
    return d;
}

class RenameFieldShowingTest : public PaneTestBase<> {
protected:
    void MakeFiles() override
    {
        testfs::MakeDir(HomePath() + "/dir1");
        testfs::MakeDir(HomePath() + "/dir2");
    }
    void SetUp() override
    {
        PaneTestBase<>::SetUp();
        // One line of the list's font.
        const auto g = fw::NewPicture(1, 1)->Graphics();
        g->TextFont = MGlobals::ListTextFont;
        g->TextSize = MGlobals::ListTextSize;
        lineHeight_ = g->StringHeight("Ag", 0);
    }

    static fw::Ref<EditableCell> CellOf(TrovexWND& win) { return win.EditableCell1(); }
    fw::Ref<EditableCell> Cell() const { return CellOf(*w); }

    // The field just opened for `name` draws all of it, selected, within its box, one line of the
    // list's font high for a name that fits, and no wider than the name and its room to grow;
    // the first key typed replaces it with text that is drawn too.
    void ExpectWholeNameShown(TrovexWND& win, const std::string& name, const std::string& when)
    {
        SCOPED_TRACE(when + ": the field opened for " + name);
        const auto cell = CellOf(win);
        ASSERT_TRUE(cell->Visible());
        ASSERT_TRUE(cell->HasFocus());
        ASSERT_EQ(cell->Text(), name);
        EXPECT_EQ(cell->SelStart(), 0);
        EXPECT_EQ(cell->SelLength(), static_cast<int32_t>(fw::Len(name)));
        EXPECT_GE(cell->Width(), std::min(cell->DefaultWidth, limit(win)));
        EXPECT_LE(cell->Width(), cell->DefaultWidth + 6) << "as wide as an earlier name";
        const int lines = cell->DefaultWidth + 5 <= limit(win) ? 1 : 2;
        // Each line as high as the field lays it out, room for its glyphs' ink included.
        EXPECT_EQ(cell->Height(), lines * cell->LinePitch());
        EXPECT_GE(cell->LinePitch(), lineHeight_);

        const Drawn d = LookAt(win, *cell);
        EXPECT_LE(d.selLeft, 1) << d.Say();
        EXPECT_GE(d.selRight, std::min(cell->DefaultWidth, cell->Width()) - 3) << d.Say();
        EXPECT_LE(d.selTop, 1) << d.Say();
        EXPECT_GE(d.selBottom, cell->Height() - 2) << d.Say();
        EXPECT_GE(d.ink, cell->DefaultWidth) << "the name's letters: " << d.Say();

        ft::KeyPress(win, "W");
        const Drawn typed = LookAt(win, *cell);
        EXPECT_EQ(typed.selected, 0) << typed.Say();
        EXPECT_GT(typed.ink, 10) << "the typed letter: " << typed.Say();
        EXPECT_LE(typed.inkTop, lineHeight_ / 2) << typed.Say();
        // Left without a name: nothing is renamed.
        ft::KeyPress(win, K(Keys::Backspace));
        ft::KeyPress(win, K(Keys::Return));
        EXPECT_FALSE(cell->Visible());
    }
    int32_t limit(TrovexWND& win) const
    {
        const auto pane = win.CanvFileList();
        return pane->cWidths->ColumnWidths[0] - static_cast<int32_t>(pane->IconSize);
    }

    void OpenByReturn(const std::string& name)
    {
        Select(name);
        Pane()->SetFocus();
        ft::KeyPress(*w, K(Keys::Return));
    }
    // A press on the selected item's name: the field shows after the slow-click delay.
    void OpenBySlowClick(const std::string& name)
    {
        Select(name);
        Pane()->SetFocus();
        Press(OnName(name));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Cell()->Visible(); }, 10000));
    }
    // The first, second and third openings for `target` after `when`, by Return and by a slow click.
    void ExpectOpenings(const std::string& target, const std::string& when)
    {
        for (int opening = 1; opening <= 3; ++opening) {
            if (opening == 2) OpenBySlowClick(target);
            else OpenByReturn(target);
            ExpectWholeNameShown(*w, target, when + ", opening " + std::to_string(opening));
        }
    }

    // The item renamed by typing `typed` into its field, ended by `end`; waits for the pane to list it.
    void Rename(const std::string& from, const std::string& typed, const std::function<void()>& end)
    {
        OpenByReturn(from);
        ASSERT_TRUE(Cell()->Visible());
        ft::TypeText(*w, typed);
        end();
        ASSERT_FALSE(Cell()->Visible());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf(typed) >= 0; })) << typed;
    }
    void ReturnKey() { ft::KeyPress(*w, K(Keys::Return)); }

    // Clicks the tree's row of `path` (on its name) and presses Return: the tree's field.
    void OpenInTree(const std::string& path)
    {
        const auto tree = w->List1();
        // Pressed where the row is drawn once the tree's rows are all in.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeRowOf(*tree, path) >= 0; })) << path;
        ASSERT_TRUE(TreeSettled(*tree));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !tree->UpdatePending(); }));
        const QPoint at = OnRowName(*tree, TreeRowOf(*tree, path));
        Press({at.x(), at.y()});
        // By its path: rows may have come in above it while the press was handled.
        ASSERT_TRUE(tree->HasFocus && tree->Selected(TreeRowOf(*tree, path)))
            << "the press chose " << path << " in the tree";
        ft::KeyPress(*w, K(Keys::Return));
    }

    int32_t lineHeight_ = 0;
};

// In the pane, after each way a rename can end, the next openings show the whole name.
TEST_F(RenameFieldShowingTest, EveryOpeningInThePaneShowsTheWholeNameSelected)
{
    const std::string longName = "a-rather-long-file-name-that-goes-on-and-on-until-it-wraps-around.txt";
    std::string item = "alpha.txt";   // the item each step renames
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"the first opening", [] {}},
        {"a name typed and taken with Return",
         [&] {
             Rename(item, "new.txt", [&] { ReturnKey(); });
             item = "new.txt";
         }},
        {"a name typed, then a click elsewhere in the pane",
         [&] {
             Rename(item, "clicked.txt", [&] { Press(EmptySpace()); });
             item = "clicked.txt";
         }},
        {"a long name that wrapped to two lines",
         [&] {
             OpenByReturn(item);
             ft::TypeText(*w, longName);
             EXPECT_EQ(Cell()->Height(), 2 * Cell()->LinePitch());
             const Drawn d = LookAt(*w, *Cell());
             EXPECT_LE(d.inkTop, lineHeight_ / 2) << "its first line: " << d.Say();
             EXPECT_GE(d.inkBottom, lineHeight_ + lineHeight_ / 2) << "its second line: " << d.Say();
             ReturnKey();
             ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf(longName) >= 0; }));
             item = longName;
         }},
        {"a name shortened",
         [&] {
             Rename(item, "s.txt", [&] { ReturnKey(); });
             item = "s.txt";
         }},
        {"the field's text cut",
         [&] {
             OpenByReturn(item);
             ft::KeyPress(*w, "x", Qt::ControlModifier);
             ASSERT_EQ(Cell()->Text(), "");
             ReturnKey();
             EXPECT_GE(IndexOf(item), 0);
         }},
        {"Escape typed, then Return",
         [&] {
             OpenByReturn(item);
             ft::KeyPress(*w, K(Keys::Escape));
             EXPECT_TRUE(Cell()->Visible());
             ReturnKey();
             EXPECT_GE(IndexOf(item), 0);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ExpectOpenings("gamma.txt", step.what);
        if (HasFatalFailure()) return;
    }
}

// The first opening after a change of view mode, in each mode, after a rename in the mode before.
TEST_F(RenameFieldShowingTest, EachViewModeShowsTheWholeNameAfterARenameInAnother)
{
    struct Mode {
        const char* what;
        std::function<bool()> choose;
    } modes[] = {
        {"list", [&] { return w->_ViewAsList_Action(); }},
        {"icons", [&] { return w->_ViewAsicons_Action(); }},
        {"details", [&] { return w->_ViewDetails_Action(); }},
        {"thumbnails", [&] { return w->_ViewAsThumbnails_Action(); }},
        {"compact list", [&] { return w->_ViewAsCompactList_Action(); }},
    };
    std::string item = "alpha.txt";
    int n = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        const std::string next = "renamed" + std::to_string(++n) + ".txt";
        Rename(item, next, [&] { ReturnKey(); });
        item = next;
        mode.choose();
        OpenByReturn("gamma.txt");
        ExpectWholeNameShown(*w, "gamma.txt", std::string("the first opening in ") + mode.what);
        OpenByReturn("gamma.txt");
        ExpectWholeNameShown(*w, "gamma.txt", std::string("the second opening in ") + mode.what);
        if (HasFatalFailure()) return;
    }
}

// The tree and the pane share the field: a rename in one leaves nothing in the other's openings;
// another window's field is its own, and a rename there leaves this one's as it was.
TEST_F(RenameFieldShowingTest, TheTreeAndAnotherWindowShowTheWholeNameToo)
{
    const std::string dir1 = HomePath() + "/dir1";
    // A rename in the pane, then openings in the tree.
    Rename("alpha.txt", "new.txt", [&] { ReturnKey(); });
    for (int opening = 1; opening <= 3; ++opening) {
        OpenInTree(dir1);
        ExpectWholeNameShown(*w, "dir1", "a pane rename, tree opening " + std::to_string(opening));
    }
    // A rename in the tree, then openings in the pane.
    OpenInTree(HomePath() + "/dir2");
    ASSERT_TRUE(Cell()->Visible());
    ft::TypeText(*w, "dir2renamed");
    ReturnKey();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(HomePath() + "/dir2renamed"); }));
    // A click on a tree row shows that folder in the pane.
    Show(FixturePath());
    ExpectOpenings("gamma.txt", "a tree rename");

    // A second window: its first openings, and this one's after a rename there.
    auto other = NewWindow();
    other->PathField_GoToFolder(fw::FolderItem::FromPath(FixturePath()));
    const auto otherPane = other->CanvFileList();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*otherPane, "gamma.txt") >= 0; }));
    auto openThere = [&](const std::string& name) {
        otherPane->RemoveAllSelections();
        otherPane->Selected(PaneIndexOf(*otherPane, name), true);
        otherPane->SetFocus();
        ft::KeyPress(*other, K(Keys::Return));
    };
    for (int opening = 1; opening <= 3; ++opening) {
        openThere("gamma.txt");
        ExpectWholeNameShown(*other, "gamma.txt", "another window, opening " + std::to_string(opening));
    }
    openThere("new.txt");
    ft::TypeText(*other, "other.txt");
    ft::KeyPress(*other, K(Keys::Return));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("other.txt") >= 0; }));
    w->Show();
    ExpectOpenings("gamma.txt", "a rename in another window");
    other->Close();
}

}   // namespace
