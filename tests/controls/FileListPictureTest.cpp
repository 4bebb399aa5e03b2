// Pictures of a delete-style file list and a folder tree, for a person to look at: odd names
// show literally on one line, a gone file's row has no icon, an alias is in italics.
#include "FileListFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <string>

#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/Graphics.h"
#include "support/LooksIn.h"
#include "support/TestHarness.h"

using namespace listtest;

namespace {

// Builds lists from real files, paints them in a window and checks what a program can judge,
// leaving the rest to saved PNG files. SetUp lets the base fixture make the application and
// window, then sets the Appearance colours that painting is compared with. The first two tests
// save a picture; the third reads pixels from a render instead. In each test the files exist on
// disk before their items are added to the list.
class FileListPictureTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The colours a browser window sets when it opens.
        Appearance::cTextColor = fw::Color(0, 0, 0);
        Appearance::EvenRowsColor = fw::Color(0xED, 0xF3, 0xFE);
        Appearance::OddRowsColor = fw::Color(0xFF, 0xFF, 0xFF);
        Appearance::cTextColorSelected = fw::Color(0xFF, 0xFF, 0xFF);
    }
    static std::string PicturePath(const std::string& name)
    {
        // The picture lands one directory above the test binary's own, so the result does not
        // depend on the working directory.
        return QCoreApplication::applicationDirPath().toStdString() + "/../" + name + ".png";
    }
};

}   // namespace

TEST_F(FileListPictureTest, DeleteStyleListOverOddNames)
{
    auto list = DeleteStyleList();
    dir.File("Report.txt", std::string(900, 'r'));
    dir.File("photo.png", std::string(2048, 'p'));
    dir.File("movie.mp4", std::string(1572864, 'm'));
    dir.Dir("Projects");
    dir.File("caf\xE9 (Latin-1).txt", "x");
    dir.File("<b>x<b> not bold", "x");
    dir.File("tab\there and\nnew line", "x");
    dir.File(std::string(120, 'L') + ".txt", "x");
    dir.Link(dir / "Projects", "Projects alias");
    dir.File("deleted later.txt", "x");
    for (const char* n : {"Report.txt", "photo.png", "movie.mp4", "Projects", "caf\xE9 (Latin-1).txt",
                          "<b>x<b> not bold", "tab\there and\nnew line", "Projects alias", "deleted later.txt"})
        list->AddFile(dir.Item(n));
    // The long name is built at run time, so it is added after the literals and becomes row 9.
    // Rows 4 and 8, which the checks below use, keep their numbers.
    list->AddFile(dir.Item(std::string(120, 'L') + ".txt"));
    // This first painting has to come while "deleted later.txt" still exists, so its name is
    // already in the cell when the file goes. The second painting then meets a named row with no
    // file behind it.
    ASSERT_TRUE(testsupport::PaintedWithLooks(*window, *list));   // painting writes the names
    ASSERT_EQ(::unlink((dir / "deleted later.txt").c_str()), 0);
    list->SetSelected(1, true);
    list->SetSelected(8, true);   // the gone file: no highlight in its name cell
    ASSERT_TRUE(testsupport::PaintedWithLooks(*window, *list));
    // Row 8 is the unlinked file and must have no picture. The nine others, the alias in row 7
    // included, must have one.
    for (int32_t row = 0; row < list->ListCount(); ++row)
        EXPECT_EQ(static_cast<bool>(list->RowPicture(row)), row != 8) << row;
    ASSERT_TRUE(fw::test::SavePNG(*window, PicturePath("FileListDelete")));
    // Painting wrote each file's display name; the row still finds the file by its bytes.
    EXPECT_EQ(list->Cell(4, 0), "caf\xEF\xBF\xBD (Latin-1).txt");
    EXPECT_EQ(list->GetFileRef(4)->Name(), "caf\xE9 (Latin-1).txt");
}

TEST_F(FileListPictureTest, FolderTreeOpenedThreeLevels)
{
    // Parents come before their children, so each folder already has a place to go when it is
    // made.
    for (const char* d : {"Home", "Home/Documents", "Home/Documents/Letters", "Home/Documents/Taxes", "Home/Music",
                          "Home/Pictures", "Home/Pictures/2026", "Home/Pictures/2025", "Home/.config",
                          "Home/Projects.app", "Home/Projects.app/Contents"})
        dir.Dir(d);
    dir.Link(dir / "Home/Documents", "Home/Docs link");
    auto tree = FolderTree();
    tree->AddFile(dir.Item("Home"), true);
    tree->ExpandParents(dir.Item("Home/Pictures/2026"));
    tree->SetExpanded(0, true);
    // ListCount is read again on each pass because expanding a row can add rows below it. "Docs
    // link" does not match the name, so only the real folder is opened here.
    for (int32_t row = 0; row < tree->ListCount(); ++row)
        if (tree->GetFileRef(row)->Name() == "Documents") tree->SetExpanded(row, true);
    ASSERT_TRUE(testsupport::PaintedWithLooks(*window, *tree));
    ASSERT_TRUE(fw::test::SavePNG(*window, PicturePath("FolderTree")));
}

TEST_F(FileListPictureTest, RowsPaintInTheThemeStripesBelowTheLastRowTooAndTheDropTargetHighlighted)
{
    auto list = DeleteStyleList(700, 18 * 8 + 18);
    for (const char* n : {"a", "b", "c"}) {
        dir.File(n);
        list->AddFile(dir.Item(n));
    }
    // A point of each row's name cell, right of its text.
    auto pixel = [&](int32_t row) {
        const QImage image = fw::test::Render(*window);
        // The point is given in the list's coordinates and mapped to those of the window, since
        // the whole window is rendered. x = 200 lies inside the 220 wide name column, and 9 is
        // half of the 18 high row.
        const QPoint at = list->widget()->mapTo(list->widget()->window(),
                                                QPoint(200, list->HeaderHeight() + row * list->RowHeight() + 9));
        return fw::Color::FromQColor(image.pixelColor(at));
    };
    const fw::Color even = Appearance::EvenRowsColor, odd = Appearance::OddRowsColor, white(255, 255, 255);
    // Three files fill rows 0 to 2 and rows 3 to 5 are empty, so each case also covers the area
    // below the last row. The drop target case comes last because nothing here clears the mark
    // before the next pass.
    struct Case {
        bool aqua;
        int32_t dropTargetRow;
        fw::Color rows[6];
    } cases[] = {
        {true, -1, {even, odd, even, odd, even, odd}},
        {false, -1, {white, white, white, white, white, white}},
        {true, 1, {even, fw::HighlightColor(), even, odd, even, odd}},
    };
    for (const auto& c : cases) {
        // The base fixture saved the old value in SetUp and puts it back in TearDown, so the loop
        // can leave it changed.
        CarbonModule::IsOSX = c.aqua;
        // The drag-over tracking marks a row from window coordinates.
        if (c.dropTargetRow >= 0)
            list->DragOver(list->Left + 20, list->Top + 21 + c.dropTargetRow * list->RowHeight() + 3);
        for (int32_t row = 0; row < 6; ++row) {
            const fw::Color got = pixel(row);
            EXPECT_TRUE(got == c.rows[row]) << "aqua " << c.aqua << " row " << row << ": " << int(got.Red) << ","
                                            << int(got.Green) << "," << int(got.Blue);
        }
    }
}
