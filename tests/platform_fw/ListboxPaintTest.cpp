/*
 * Renders the list into an image and checks what its paint handlers were asked for and which
 * colours reached the pixels. Handlers are set first, and Shot() then paints at once, so their
 * records can be compared as soon as it returns. True from CellBackgroundPaint or CellTextPaint
 * stops the list's own drawing of that part. The last test builds a folder tree and saves its
 * picture to the build folder.
 */
#include "support/GuiFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <set>
#include <string>
#include <utility>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/gui/Graphics.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// There is no heading, so unscrolled row r spans y 1 + 20 r to 20 + 20 r of the picture. Column 0
// covers x 1 to 150, and column 1 takes the 148 pixels left of the 298 inside the border.
class ListboxPaintTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        win = fw::New<EmptyWindow>(400, 300);
        // 200 high with a one-pixel border: 198 pixels, ten rows of 20 (the last one cut).
        list = Put<Listbox>(*win, 10, 10, 300, 200);
        list->DefaultRowHeight = 20;
        list->ColumnCount = 2;
        list->ColumnWidths = "150,*";
    }
    // Pixel (0, 0) is the list's own corner, not the window's.
    QImage Shot() const { return list->widget()->grab().toImage(); }

    Ref<EmptyWindow> win;
    Ref<Listbox> list;
};

}   // namespace

TEST_F(ListboxPaintTest, BackgroundPaintCoversTheEmptyRowsAndOnlyTheVisibleOnes)
{
    // A set, so a cell painted twice counts once; a cell outside the expected range still shows up
    // as an extra entry.
    std::set<std::pair<int32_t, int32_t>> painted;
    list->CellBackgroundPaint = [&](Ref<Graphics>, int32_t row, int32_t column) {
        painted.insert({row, column});
        return false;
    };
    struct Case {
        int32_t rows;
        int32_t scroll;
        int32_t first;
    } cases[] = {
        {3, 0, 0},   // rows 3 to 9 are the empty area below the last
        {0, 0, 0},
        {1000, 500, 500},   // a long list paints only what shows
        {100000, 99990, 99990},
    };
    for (const Case& c : cases) {
        list->DeleteAllRows();
        for (int32_t i = 0; i < c.rows; ++i) list->AddRow(std::to_string(i));
        // Set after the rows are added, because the position is held within the rows that exist.
        list->ScrollPosition = c.scroll;
        // Drops cells painted while the list was being filled and scrolled.
        painted.clear();
        Shot();
        std::set<std::pair<int32_t, int32_t>> expected;
        // Ten rows of two columns, 20 cells, whatever the row count: scrolled to 500, that is rows
        // 500 to 509.
        for (int32_t r = c.first; r < c.first + 10; ++r)
            for (int32_t col = 0; col < 2; ++col) expected.insert({r, col});
        EXPECT_EQ(painted, expected) << c.rows << " rows from " << c.scroll;
    }
}

TEST_F(ListboxPaintTest, TrueFromBackgroundPaintLeavesNoHighlight)
{
    for (const char* n : {"a", "b", "c"}) list->AddRow(n);
    list->ListIndex = 1;
    const Color green(0, 200, 0);
    // The handler paints one cell of the selected row and declines the rest. The Graphics it gets
    // has its origin at the cell's corner, so filling from (0, 0) to Width and Height covers just
    // that cell.
    list->CellBackgroundPaint = [&](Ref<Graphics> g, int32_t row, int32_t column) {
        if (row != 1 || column != 0) return false;
        g->ForeColor = green;
        g->FillRect(0, 0, g->Width(), g->Height());
        return true;
    };
    const QImage img = Shot();
    // Row 1 spans y 21..40; a point away from any text in each column.
    EXPECT_EQ(Color::FromQColor(img.pixelColor(140, 30)).Value(), green.Value());
    EXPECT_EQ(Color::FromQColor(img.pixelColor(280, 30)).Value(), HighlightColor().Value());
    EXPECT_EQ(Color::FromQColor(img.pixelColor(280, 10)).Value(), Color(255, 255, 255).Value());
}

TEST_F(ListboxPaintTest, TextPaintChoosesTheColourOrDrawsItself)
{
    list->AddRow("WWWWWWWW");
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops: the
    // cell below covers x 1 to 150 and y 1 to 20.
    auto inkIn = [](const QImage& img, const QRect& r, auto pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (pred(img.pixelColor(x, y))) ++n;
        return n;
    };
    const QRect cell(1, 1, 150, 20);
    // The limits are loose because smoothed glyph edges blend into the white ground; the solid
    // parts of the wide letters still pass.
    auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    auto dark = [](const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };

    // In the second case the handler returns true without drawing, so neither ink may appear. reds
    // is tested just for being above zero.
    struct Case {
        bool drawsItself;
        Color colour;
        int reds;
        bool darkInk;
    } cases[] = {
        {false, Color(220, 0, 0), 1, false},
        {true, Color(220, 0, 0), 0, false},
        {false, Color(0, 0, 0), 0, true},
    };
    for (const Case& c : cases) {
        // Negative start values make the position checks fail if the handler is never called for
        // this cell.
        std::pair<int32_t, int32_t> at{-1, -1};
        list->CellTextPaint = [&](Ref<Graphics> g, int32_t row, int32_t column, int32_t x, int32_t y) {
            if (row == 0 && column == 0) at = {x, y};
            // The list draws its text in the colour the handler leaves in the Graphics.
            g->ForeColor = c.colour;
            return c.drawsItself;
        };
        const QImage img = Shot();
        EXPECT_EQ(inkIn(img, cell, reddish) > 0, c.reds > 0) << c.drawsItself;
        EXPECT_EQ(inkIn(img, cell, dark) > 0, c.darkInk) << c.drawsItself;
        // x is the text's left, y its baseline inside the row.
        EXPECT_GT(at.first, 0);
        EXPECT_GT(at.second, 8);
        EXPECT_LT(at.second, 20);
    }
}

TEST_F(ListboxPaintTest, DemoListPicture)
{
    auto w = fw::New<EmptyWindow>(460, 260);
    auto demo = Put<Listbox>(*w, 10, 10, 440, 240);
    demo->Hierarchical = true;
    demo->HasHeading = true;
    demo->ColumnCount = 3;
    demo->ColumnWidths = "220,90,*";
    demo->ColumnsResizable = true;
    demo->GridLinesVertical = 1;
    // Index -1 splits the text at its tabs over the columns, so ColumnCount has been set before.
    demo->SetHeading(-1, "Name\tSize\tKind");
    demo->SelectionType = Listbox::kSelectionMultiple;

    auto icon = [](Color c) {
        auto p = fw::New<Picture>(16, 16);
        Ref<Graphics> g = p->Graphics();
        g->ForeColor = c;
        g->FillRoundRect(1, 2, 14, 12, 4, 4);
        return p;
    };
    const Ref<Picture> folder = icon(Color(90, 150, 220));
    const Ref<Picture> file = icon(Color(200, 200, 200));

    // LastIndex names the row just added, even inside ExpandRow, where it is a child in the middle
    // of the list and not the bottom row.
    auto addFile = [&](const std::string& name, const std::string& size, const std::string& kind, bool isFolder) {
        if (isFolder) demo->AddFolder(name);
        else demo->AddRow(name);
        const int32_t r = demo->LastIndex();
        demo->SetCell(r, 1, size);
        demo->SetCell(r, 2, kind);
        demo->SetRowPicture(r, isFolder ? folder : file);
    };
    // Folders are told apart by name. The names include markup characters, a tab and bytes that
    // are not UTF-8, so the picture shows how such text is drawn.
    demo->ExpandRow = [&](int32_t row) {
        if (demo->Cell(row, 0) == "Documents") {
            addFile("Letters", "--", "Folder", true);
            addFile("report.pdf", "1.5 MB", "PDF document", false);
            addFile("notes <b>x</b>.txt", "900 bytes", "Plain text", false);
            addFile("bad\xFF\xFE name", "2 KB", "Document", false);
        } else if (demo->Cell(row, 0) == "Letters") {
            addFile("to\tme.txt", "1 KB", "Plain text", false);
        }
    };
    addFile("Applications", "--", "Folder", true);
    addFile("Documents", "--", "Folder", true);
    addFile("Music", "--", "Folder", true);
    addFile("alias of Music", "--", "Alias", false);
    demo->SetCellItalic(demo->LastIndex(), 0, true);
    // Opening Documents puts Letters at row 2, which is opened next and pushes report.pdf to row
    // 4, the row selected below.
    demo->SetExpanded(1, true);
    demo->SetExpanded(2, true);
    demo->SetSelected(4, true);
    demo->SetColumnSortDirection(0, Listbox::kSortAscending);
    // Returning true keeps the built-in sort from reordering the rows when HeadingIndex is
    // assigned, so this has to come first.
    demo->SortColumn = [](int32_t) { return true; };
    demo->HeadingIndex = 0;

    // Four top rows, four in Documents and one in Letters.
    ASSERT_EQ(demo->ListCount(), 9);
    const std::string path = test::BuildFolderPNG("listbox-demo");
    ASSERT_TRUE(test::SavePNG(*w, path)) << path;
}
