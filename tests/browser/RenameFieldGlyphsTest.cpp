// What is typed into the rename field is drawn whole: descenders, underscores and accents over
// capitals, at every list font size the preferences offer, on one line and wrapped, in the pane's
// view modes and in the tree. Judged by the field's pixels against the same text drawn by the
// framework in the same font: the field may lose no row of ink at its top or its bottom. Beside
// it, the ordinary path: the typed text's baseline stays where it was over the item's name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ListTextSize.h"
#include "PaneFixture.h"
#include "browser/BrowserHostImpl.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFolderLister.h"
#include "prefswindow/PrefsWND.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/RecordingHost.h"

namespace {

namespace ft = fw::test;
namespace Keys = fw::Keys;

std::string K(char c) { return std::string(1, c); }

// Columns left of this are not looked at: the text cursor, sent to the start of a line, stands there.
constexpr int kPastCursor = 2;

// The rows of `im` (from column kPastCursor on) holding a pixel other than `background`.
std::vector<int> InkRows(const QImage& im, QRgb background)
{
    std::vector<int> rows;
    for (int y = 0; y < im.height(); ++y) {
        for (int x = kPastCursor; x < im.width(); ++x) {
            if ((im.pixel(x, y) | 0xff000000u) != (background | 0xff000000u)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The rows of ink of `text` as the framework draws it in `font`, laid out in lines of `width`
// as a field that wraps lays it out (its first line `indent` in), each line drawn whole on its
// own: their sum, and the lines.
struct Reference {
    int rows = 0;
    int lines = 0;
};
Reference DrawnByTheFramework(const QFont& font, const QString& text, int width, int indent)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(line.lineNumber() == 0 ? width - indent : width);
    layout.endLayout();
    const int room = QFontMetrics(font).height() * 4;
    Reference r;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QImage im(width + room, room, QImage::Format_ARGB32);
        im.fill(Qt::white);
        QPainter p(&im);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(0, room / 2), text.mid(line.textStart(), line.textLength()));
        p.end();
        r.rows += static_cast<int>(InkRows(im, QColor(Qt::white).rgb()).size());
        ++r.lines;
    }
    return r;
}

// Where a view lays a row out, in the window's content.
QRect RowRect(DragCanvas& view, int32_t row)
{
    const auto item = view.Item(row);
    return {view.Left + item->x - view.ScrollPositionX, view.Top + item->y - view.ScrollPositionY, item->Width,
            item->Height};
}

// The lowest row of ink in `area` of the window: pixels other than the area's commonest colour.
int LowestInk(fw::Window& w, const QRect& area)
{
    const QImage im = w.content()->grab(area).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) ++counts[im.pixel(x, y) | 0xff000000u];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int lowest = -1;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if ((im.pixel(x, y) | 0xff000000u) != background) lowest = y;
    return lowest < 0 ? -1 : area.top() + lowest;
}

class RenameFieldGlyphsTest : public PaneTestBase<> {
protected:
    void MakeFiles() override
    {
        testfs::WriteFile(FixturePath() + "/HHH.txt", "h");
        testfs::MakeDir(HomePath() + "/HHHdir");
        // Rows after HHHdir's in the tree, so that it can be scrolled near the top with room for a
        // wrapped field below it, whatever comes and goes in the shared temporary folder.
        for (int i = 0; i < 30; ++i) testfs::MakeDir(HomePath() + "/room" + std::to_string(100 + i));
    }

    fw::Ref<EditableCell> Cell() const { return w->EditableCell1(); }

    // The list font sizes the preferences offer, as their pop-up lists them.
    static std::vector<std::string> OfferedSizes()
    {
        auto prefs = PrefsWND::Instance();
        std::vector<std::string> sizes;
        for (int32_t i = 0; i < prefs->fsize()->ListCount(); ++i) sizes.push_back(prefs->fsize()->List(i));
        prefs->Close();
        return sizes;
    }
    // Chosen in the preferences and saved, as a user does; then a window opened anew.
    void ChooseSize(const std::string& size)
    {
        ChooseListTextSize(size);
        if (HasFatalFailure()) return;
        // A new window, whose field has never been shown, as at the program's start.
        w->Close();
        w = NewWindow();
        Show(FixturePath());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("HHH.txt") >= 0; })) << Shown();
        ASSERT_TRUE(TreeSettled(*w));
    }

    struct Place {
        const char* what;
        std::function<void()> choose;   // the view mode
        std::function<DragCanvas&()> view;
        std::function<int32_t()> row;   // the item's row there, found anew: rows may come in above it
        std::function<void()> open;     // opens the field on the item
        // How far below the name's baseline the field's is; not looked at in the tree, whose rows
        // come and go with the shared temporary folder above the test's home.
        std::optional<int32_t> drop;
    };
    // The row's top in the window's content.
    static int RowTop(const Place& place) { return RowRect(place.view(), place.row()).top(); }
    // How far below its row's top the item's name stands, by the lowest ink of a name whose letters
    // all stand on its baseline, drawn unchosen; measured again when the row moved meanwhile.
    int NameBaselineInRow(const Place& place)
    {
        DragCanvas& view = place.view();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return place.row() >= 0; }));
        view.RemoveAllSelections();
        for (int tries = 0; tries < 100; ++tries) {
            ScrollToRow(view, place.row());
            view.Update();
            const int32_t row = place.row();
            const auto item = view.Item(row);
            const cRect r = item->GetTextRect();
            const QRect cell = RowRect(view, row);
            QRect area = cell;
            area.setLeft(cell.left() + r.Left);
            area.setWidth(std::max(std::min(r.Width, view.Left + view.Width() - area.left()), 1));
            if (r.Top > 0) area.setTop(cell.top() + r.Top);
            const int lowest = LowestInk(*w, area);
            if (RowTop(place) == cell.top()) return lowest + 1 - cell.top();
        }
        ADD_FAILURE() << "the row kept moving";
        return 0;
    }
    void OpenInPane()
    {
        Select("HHH.txt");
        Pane()->SetFocus();
        ft::KeyPress(*w, K(Keys::Return));
    }
    int32_t TreeRow() const { return TreeRowOf(*w->List1(), HomePath() + "/HHHdir"); }
    // The row chosen and Return, as in the pane: a press would race the rows that come and go above it.
    void OpenInTree()
    {
        const auto tree = w->List1();
        const int32_t row = TreeRow();
        if (row < 0) return;
        // Near the tree's top, so that a name that wraps has room below it.
        tree->AdjustBars();   // as ScrollToRow does
        const auto value = tree->Layout().ListIndexScrollValue(row, std::numeric_limits<int32_t>::max());
        if (value && tree->ScrollBarV) tree->ScrollBarV->Value = *value;
        tree->RemoveAllSelections();
        tree->Selected(row, true);
        tree->SetFocus();
        ft::KeyPress(*w, K(Keys::Return));
    }
    // The widest the field grows there.
    static int32_t RoomIn(DragCanvas& view)
    {
        return view.cWidths->ColumnWidths[0] - static_cast<int32_t>(view.IconSize);
    }

    // Ends the rename without renaming: the field emptied, then Return.
    void LeaveEmpty()
    {
        ft::KeyPress(*w, "a", Qt::ControlModifier);
        ft::KeyPress(*w, K(Keys::Backspace));
        ASSERT_EQ(Cell()->Text(), "");
        ft::KeyPress(*w, K(Keys::Return));
        ASSERT_FALSE(Cell()->Visible());
    }
};

TEST_F(RenameFieldGlyphsTest, WhatIsTypedIsDrawnWholeAtEverySizeInEveryPlace)
{
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const std::vector<std::string> sizes = OfferedSizes();
    ASSERT_FALSE(sizes.empty());
    auto pane = [&]() -> DragCanvas& { return *Pane(); };
    auto paneRow = [&] { return IndexOf("HHH.txt"); };
    const std::vector<Place> places = {
        {"the pane's list view", [&] { w->_ViewAsList_Action(); }, pane, paneRow, [&] { OpenInPane(); }, 3},
        {"the pane's details view", [&] { w->_ViewDetails_Action(); }, pane, paneRow, [&] { OpenInPane(); }, 3},
        {"the pane's icon view", [&] { w->_ViewAsicons_Action(); }, pane, paneRow, [&] { OpenInPane(); }, 1},
        {"the tree", [] {}, [&]() -> DragCanvas& { return *w->List1(); }, [&] { return TreeRow(); },
         [&] { OpenInTree(); }, std::nullopt},
    };
    const std::vector<std::string> texts = {"gjpq_y", "____", "\xC3\x89t\xC3\xA9_Agj"};

    for (const std::string& size : sizes) {
        ChooseSize(size);
        if (HasFatalFailure()) return;
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.what) + ", size " + size);
            place.choose();
            const int nameInRow = place.drop ? NameBaselineInRow(place) : 0;
            int placed = 0;   // openings whose row stood still while the field was looked at
            for (const std::string& text : texts) {
                for (const bool wrapped : {false, true}) {
                    SCOPED_TRACE(text + (wrapped ? ", wrapped" : ", one line"));
                    const auto cell = Cell();
                    // The tree's row may leave the window as folders come and go in the shared
                    // temporary folder above it; the field opened for it then lies outside too.
                    int rowTop = 0;
                    for (int attempt = 0;; ++attempt) {
                        ASSERT_LT(attempt, 20) << "no opening showed the field within the view";
                        rowTop = RowTop(place);
                        place.open();
                        if (!cell->Visible() || !cell->HasFocus()) continue;   // the row went as it was chosen
                        const DragCanvas& view = place.view();
                        const int32_t grown = 3 * cell->Height();   // as high as the wrapped names grow
                        if (cell->Top() >= view.Top && cell->Top() + grown <= view.Top + view.Height()) break;
                        LeaveEmpty();
                    }
                    const QFont font = cell->widget()->font();
                    const QRgb base = cell->widget()->palette().color(QPalette::Base).rgb();
                    auto drawn = [&] {
                        const QRect box(cell->Left(), cell->Top(), cell->Width(), cell->Height());
                        return w->content()->grab(box).toImage();
                    };

                    // Letters standing on the baseline, where the name's stand.
                    ft::TypeText(*w, "HH");
                    ft::KeyPress(*w, K(Keys::Home));
                    // The field sizes itself to what it holds once the window has heard of the change.
                    QCoreApplication::processEvents();
                    ASSERT_TRUE(testsupport::WaitUntil([&] { return !InkRows(drawn(), base).empty(); }))
                        << "the field holds '" << cell->Text() << "', shown " << cell->Visible() << ", focused "
                        << cell->HasFocus() << ", at " << cell->Left() << "," << cell->Top() << " " << cell->Width()
                        << " x " << cell->Height();
                    const std::vector<int> standing = InkRows(drawn(), base);
                    if (place.drop && RowTop(place) == rowTop) {
                        ++placed;
                        EXPECT_EQ(cell->Top() + standing.back() + 1 - (rowTop + nameInRow), *place.drop)
                            << "the typed text's baseline below the name's";
                    }
                    ft::KeyPress(*w, K(Keys::End));
                    ft::KeyPress(*w, K(Keys::Backspace));
                    ft::KeyPress(*w, K(Keys::Backspace));

                    std::string typed = text;
                    if (wrapped) {
                        const QFontMetrics fm(font);
                        while (fm.horizontalAdvance(QString::fromStdString(typed)) < 2 * RoomIn(place.view()))
                            typed += " " + text;
                    }
                    ft::TypeText(*w, typed);
                    ASSERT_EQ(cell->Text(), typed);
                    ft::KeyPress(*w, K(Keys::Home));
                    QCoreApplication::processEvents();
                    const Reference want = DrawnByTheFramework(font, QString::fromStdString(typed), cell->Width(),
                                                               cell->FirstLineIndent());
                    EXPECT_EQ(want.lines > 1, wrapped) << want.lines << " lines";
                    const std::vector<int> rows = InkRows(drawn(), base);
                    EXPECT_EQ(static_cast<int>(rows.size()), want.rows)
                        << "rows of ink in the field (" << cell->Width() << " x " << cell->Height() << ", "
                        << (rows.empty() ? std::string("none")
                                         : std::to_string(rows.front()) + ".." + std::to_string(rows.back()))
                        << ") against the framework's drawing of the text in " << want.lines << " lines";
                    LeaveEmpty();
                    if (HasFatalFailure()) return;
                }
            }
            if (place.drop) {
                EXPECT_GT(placed, 0) << "the row moved at every opening";
            }
        }
    }
}

}   // namespace
