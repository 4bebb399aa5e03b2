// The rename field opened in the folder tree stays inside the tree's visible area at every list
// font size: a long name typed into it wraps there, the field covers the rows beneath its
// wrapped lines, and the caret at the typed end stays in view, for a folder a few levels deep,
// one at the tree's bottom and one so deep that hardly any room is left right of its name. Beside
// them, the ordinary path: a short name at the tree's first level opens at the name on one line,
// and the pane's field grows within its name column as it always did.

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyCombination>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ListTextSize.h"
#include "PaneFixture.h"
#include "browser/BrowserHostImpl.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/RecordingHost.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;
namespace Keys = fw::Keys;

std::string K(char c) { return std::string(1, c); }

// A name of 74 characters, words apart, that starts with `tag`.
std::string LongName(const std::string& tag)
{
    std::string name = tag + " is renamed to a long name typed key by key into the rename field here";
    while (name.size() < 74) name += " x";
    return name.substr(0, 74);
}

// Where the view draws the row's name now, in the window's content.
QPoint NameAt(DragCanvas& view, int32_t row)
{
    const auto item = view.Item(row);
    const cRect r = item->GetTextRect();
    return {view.Left + item->x + r.Left - view.ScrollPositionX, view.Top + item->y + r.Top - view.ScrollPositionY};
}

QTextEdit& EditOf(EditableCell& cell) { return *qobject_cast<QTextEdit*>(cell.widget()); }

// Where the field's text begins, in the window's content.
QPoint TextStart(EditableCell& cell)
{
    QTextEdit& edit = EditOf(cell);
    QTextCursor start(edit.document());
    return edit.cursorRect(start).topLeft() + edit.viewport()->pos() + QPoint(cell.Left, cell.Top);
}

class RenameFieldInTreeTest : public PaneTestBase<> {
protected:
    static constexpr int kDeepest = 16;
    // Each level of the deep chain: a name that reaches the tree's edge.
    const std::string kLevel = "every level has a name that reaches the edge";

    void SetUp() override
    {
        PaneTestBase<>::SetUp();
        // F2 renames in place, as the application's desktop keys have it.
        fw::SetCommandKeys({{QKeyCombination(Qt::Key_F2), {"RenameInPlace"}}});
    }
    void TearDown() override
    {
        fw::SetCommandKeys({});
        PaneTestBase<>::TearDown();
    }
    // The tree's root: its rows are the test's alone, whatever other tests make meanwhile in the
    // shared temporary folder. Each size has folders of its own under it, and enough rows come
    // before them for the tree to scroll.
    std::string Root() const { return HomePath() + "/root"; }
    std::string Branch(const std::string& size) const { return Root() + "/s" + size; }
    void MakeFiles() override
    {
        testfs::MakeDir(Root());
        for (int i = 0; i < 30; ++i) testfs::MakeDir(Root() + "/f" + std::to_string(100 + i));
        for (const std::string size : {"9", "10", "16"}) {
            testfs::MakeDir(Branch(size));
            std::string deep = Branch(size) + "/" + kLevel;
            for (int level = 0; level < kDeepest; ++level, deep += "/" + kLevel) testfs::MakeDir(deep);
            for (const char* in : {"/b", "/b/c", "/b/k"}) testfs::MakeDir(Branch(size) + in);
            testfs::WriteFile(Branch(size) + "/b/p.txt", "p");
            testfs::MakeDir(Root() + "/u" + size);
        }
    }

    fw::Ref<EditableCell> Cell() const { return w->EditableCell1(); }
    fw::Ref<cFolderLister> Tree() const { return w->List1(); }

    // Chosen in the preferences and saved, as a user does; then a window opened anew on a tree
    // rooted at Root().
    void ChooseSize(const std::string& size)
    {
        ChooseListTextSize(size);
        if (HasFatalFailure()) return;
        w->Close();
        w = NewWindow();
        w->GoHome(Item(Root()), Item(Root()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("f100") >= 0; })) << Shown();
        ASSERT_TRUE(TreeSettled(*w));
    }
    // Shows the folder as a path typed into the path field does: the tree opens down to it.
    void Open(const std::string& path)
    {
        Show(path);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown() == path; })) << Shown();
        ASSERT_TRUE(TreeSettled(*w));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeRowOf(*Tree(), path) >= 0; })) << TreeRows(*Tree());
    }

    // The part of the window the tree shows its rows in.
    QRect TreeArea() const
    {
        const auto tree = Tree();
        const QRect box(tree->Left, tree->Top, tree->Width, tree->Height);
        return box.intersected(QRect(0, 0, w->Width, w->Height));
    }
    QRect Box() const
    {
        const auto cell = Cell();
        return {cell->Left, cell->Top, cell->Width, cell->Height};
    }

    // The row's icon pressed, then F2, as a user renames a folder in the tree. Not its name: on
    // a chosen row that readies the slow-click rename, which would race the key.
    void F2OnTreeRow(const std::string& path)
    {
        const auto tree = Tree();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !tree->UpdatePending(); }));
        const int32_t row = TreeRowOf(*tree, path);
        ScrollToRow(*tree, row);
        const auto item = tree->Item(row);
        // Just left of the name.
        const int32_t x = item->x + item->GetTextRect().Left - 2 - static_cast<int32_t>(tree->IconSize) / 2;
        const int32_t y = item->y + item->Height / 2;
        ASSERT_TRUE(item->InIcon(x, y));
        Press({tree->Left + x - tree->ScrollPositionX, tree->Top + y - tree->ScrollPositionY});
        ASSERT_TRUE(tree->HasFocus && tree->Selected(TreeRowOf(*tree, path))) << "the press chose " << path;
        ft::KeyPress(*w, Qt::Key_F2);
        ASSERT_TRUE(Cell()->Visible()) << "no field for " << path;
        ASSERT_TRUE(Cell()->HasFocus());
    }
    // Return ends the rename: the folder has the typed name on disk.
    void ReturnRenames(const std::string& from, const std::string& typed)
    {
        ft::KeyPress(*w, K(Keys::Return));
        EXPECT_FALSE(Cell()->Visible());
        const std::string to = from.substr(0, from.rfind('/') + 1) + typed;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(to) && !testfs::Exists(from); }))
            << from << " -> " << to;
    }

    // The field lies within the tree's visible area, its caret at the typed end inside what it
    // shows, and the rows beneath it covered: across the tree's width, the window shows the
    // field's own pixels at its wrapped lines, and within its box everywhere.
    void ExpectInsideTheTree(const std::string& typed)
    {
        const auto cell = Cell();
        const QRect area = TreeArea(), box = Box();
        EXPECT_TRUE(area.contains(box)) << "the field at " << box.x() << "," << box.y() << " " << box.width() << " x "
                                        << box.height() << ", the tree's area " << area.x() << "," << area.y() << " "
                                        << area.width() << " x " << area.height();
        ASSERT_EQ(cell->Text(), typed);
        QTextEdit& edit = EditOf(*cell);
        EXPECT_EQ(edit.textCursor().position(), edit.document()->characterCount() - 1) << "the caret at the end";
        const QRect caret = edit.cursorRect();
        const QRect shown = edit.viewport()->rect();
        EXPECT_TRUE(caret.top() >= shown.top() && caret.bottom() <= shown.bottom() && caret.left() >= shown.left() &&
                    caret.left() <= shown.right())
            << "the caret at " << caret.x() << "," << caret.y() << " in a field showing " << shown.width() << " x "
            << shown.height();

        const int32_t pitch = cell->LinePitch();
        const QRect wrapped(area.left(), box.top() + pitch, area.width(), box.height() - pitch);
        if (!wrapped.isEmpty()) {
            EXPECT_TRUE(box.contains(wrapped))
                << "the tree shows beside the wrapped lines: the field spans x " << box.left() << ".." << box.right()
                << ", the tree " << area.left() << ".." << area.right();
        }
        // The caret blinks: its pixels are not compared.
        const QRect blinking = caret.translated(edit.viewport()->pos()).adjusted(-2, -2, 2, 2);
        const QImage seen = w->content()->grab(box).toImage();
        const QImage own = cell->widget()->grab().toImage();
        ASSERT_EQ(seen.size(), own.size());
        int differ = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                if (!blinking.contains(x, y) && seen.pixel(x, y) != own.pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0) << "pixels of what lies beneath the field show inside its box";
    }

    // Scrolled sideways, the tree draws its rows above the field to its edge: the part it
    // scrolled in shows each row's colour alone, nothing of what was drawn there before.
    void ExpectRowsDrawnToTheEdge()
    {
        const auto tree = Tree();
        const int32_t shift = tree->ScrollPositionX;
        ASSERT_GT(shift, 0) << "the tree scrolled sideways";
        // Past the rows' own pictures, inside the view's frame.
        const QRect strip(tree->Left + tree->Width + 2 - shift, tree->Top + 1, shift - 3, Box().top() - tree->Top - 1);
        const QImage im = w->content()->grab(strip).toImage();
        for (int32_t row = 0; row <= tree->ListCount(); ++row) {
            const auto item = tree->Item(row);
            const int32_t top = item->y - tree->ScrollPositionY - 1, bottom = top + item->Height;
            if (top < 0 || bottom > im.height()) continue;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < im.width(); ++x)
                    ASSERT_EQ(im.pixel(x, y), im.pixel(0, top)) << "row " << row << " at " << x << "," << y;
        }
    }

    // Where the tree is scrolled to, as a user scrolls it, before the folder's row is renamed: the
    // row at the tree's top, with room below for the field to grow, or as its last whole row.
    enum class Where { Top, Bottom };
    void ScrollTreeTo(const std::string& path, Where where)
    {
        const auto tree = Tree();
        tree->AdjustBars();
        const int32_t row = TreeRowOf(*tree, path);
        const auto item = tree->Item(row);
        const int32_t step = tree->ScrollBarV->PageStep();
        const int32_t value =
            where == Where::Top ? item->y / step : (item->y + item->Height - tree->Height + step - 1) / step;
        tree->ScrollBarV->Value = std::max(value, 0);
        ASSERT_GE(item->y - tree->ScrollPositionY, 0);
        ASSERT_LE(item->y + item->Height - tree->ScrollPositionY, tree->Height);
    }

    // The level of the deep chain whose name starts so far right that hardly any room is left:
    // the deepest whose name begins inside the tree's visible area.
    std::string HardlyAnyRoom(const std::string& size)
    {
        std::string deepest = Branch(size) + "/" + kLevel;
        for (int level = 1; level < kDeepest; ++level) deepest += "/" + kLevel;
        Open(deepest);
        if (HasFatalFailure()) return {};
        const auto tree = Tree();
        const int32_t right = TreeArea().right();
        std::string path = deepest;
        for (; path != Branch(size); path = path.substr(0, path.rfind('/'))) {
            const int32_t room = right - NameAt(*tree, TreeRowOf(*tree, path)).x();
            if (room > 3) break;
        }
        const int32_t room = right - NameAt(*tree, TreeRowOf(*tree, path)).x();
        EXPECT_LT(room, 20) << "the name of " << path << " has room";
        return path;
    }
};

TEST_F(RenameFieldInTreeTest, ALongNameWrapsInsideTheTreeAndCoversTheRowsBeneathAtEveryListFontSize)
{
    // The preferences apply a size through the browser host, as in the program.
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    for (const std::string size : {"9", "10", "16"}) {
        SCOPED_TRACE("size " + size);
        ChooseSize(size);
        if (HasFatalFailure()) return;

        struct Place {
            std::string what;
            std::string tag;                       // the typed name's first word
            std::function<std::string()> folder;   // the folder renamed, the tree opened down to it
            Where where;
            bool sideways;   // the tree scrolls sideways for the field
        };
        const std::vector<Place> places = {
            {"a folder a few levels deep", "deep" + size, [&] { return Branch(size) + "/b/c"; }, Where::Top, false},
            {"one at the tree's bottom", "bottom" + size, [&] { return Branch(size) + "/b/k"; }, Where::Bottom, false},
            {"one so deep that hardly any room is left", "deeper" + size, [&] { return HardlyAnyRoom(size); },
             Where::Top, true},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(place.what);
            const std::string folder = place.folder();
            Open(folder);
            ScrollTreeTo(folder, place.where);
            if (HasFatalFailure()) return;
            F2OnTreeRow(folder);
            if (HasFatalFailure()) return;
            // The field opens with the name's text where the tree draws the name, its first line
            // staying there while the user types, unless the text scrolled to the caret.
            const auto tree = Tree();
            const QPoint name = NameAt(*tree, TreeRowOf(*tree, folder));
            EXPECT_EQ(TextStart(*Cell()).x(), name.x());
            EXPECT_EQ(Box().top(), name.y() - Cell()->TextInset());
            const std::string typed = LongName(place.tag);
            ft::TypeText(*w, typed);
            if (place.where == Where::Top) {
                EXPECT_EQ(TextStart(*Cell()).x(), name.x());
                EXPECT_GT(Cell()->Height(), Cell()->LinePitch()) << "the name wraps";
                // The first word stands on the first line, at the name.
                QTextEdit& edit = EditOf(*Cell());
                QTextCursor afterWord(edit.document());
                afterWord.setPosition(static_cast<int>(place.tag.size()));
                EXPECT_EQ(edit.cursorRect(afterWord).top(), edit.cursorRect(QTextCursor(edit.document())).top())
                    << "the first line holds no word";
            }
            ExpectInsideTheTree(typed);
            // For a person to look at: the field as the user sees it where it has least room.
            if (place.sideways && size == "16") {
                EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("TrovexTreeRenameField")));
            }
            if (place.sideways) ExpectRowsDrawnToTheEdge();
            else EXPECT_EQ(tree->ScrollPositionX, 0);
            ReturnRenames(folder, typed);
            if (HasFatalFailure()) return;
            EXPECT_EQ(tree->ScrollPositionX, 0) << "the tree scrolled back";
        }

        {
            SCOPED_TRACE("the ordinary path: a short name at the tree's first level");
            const std::string folder = Root() + "/u" + size;
            F2OnTreeRow(folder);
            if (HasFatalFailure()) return;
            const auto tree = Tree();
            const QPoint name = NameAt(*tree, TreeRowOf(*tree, folder));
            const auto cell = Cell();
            auto expectAtTheName = [&] {
                EXPECT_EQ(Box().topLeft(), QPoint(name.x(), name.y() - cell->TextInset()));
                EXPECT_EQ(cell->Height(), cell->LinePitch());
                EXPECT_GE(cell->Width(), cell->DefaultWidth);
                EXPECT_LE(cell->Width(), cell->DefaultWidth + 6);
            };
            expectAtTheName();
            ft::TypeText(*w, "v" + size);
            expectAtTheName();
            ReturnRenames(folder, "v" + size);
        }
        {
            SCOPED_TRACE("the ordinary path: the pane's field grows within its name column");
            Open(Branch(size) + "/b");
            Select("p.txt");
            Pane()->SetFocus();
            ft::KeyPress(*w, Qt::Key_F2);
            const auto cell = Cell();
            ASSERT_TRUE(cell->Visible());
            const QPoint name = NameAt(*Pane(), IndexOf("p.txt"));
            const std::string typed = LongName(size + "pane");
            ft::TypeText(*w, typed);
            const int32_t room = Pane()->cWidths->ColumnWidths[0] - static_cast<int32_t>(Pane()->IconSize);
            const auto g = fw::NewPicture(1, 1)->Graphics();
            g->TextFont = MGlobals::ListTextFont;
            g->TextSize = MGlobals::ListTextSize;
            EXPECT_EQ(Box(), QRect(name.x(), name.y() + 3 - cell->TextInset(), room,
                                   g->StringHeight(typed, room) / g->TextHeight() * cell->LinePitch()));
            ReturnRenames(Branch(size) + "/b/p.txt", typed);
        }
        if (HasFatalFailure()) return;
    }
}

}   // namespace
