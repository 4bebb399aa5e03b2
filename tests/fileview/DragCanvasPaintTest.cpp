#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <string>

#include "core/Appearance.h"
#include "fileview/DragCanvas.h"
#include "support/FileFixture.h"
#include "support/EventWait.h"
#include "support/FileViewHarness.h"
#include "support/GuiFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

using fw::New;
using fw::Ref;
using fw::test::FileViewHarness;
using testfs::TempDir;

namespace {

QRgb Rgb(const fw::Color& c) { return qRgb(c.Red, c.Green, c.Blue); }

// A folder of ordinary, odd and long names and invisible files.
class DragCanvasPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 40; ++i) dir.File("file " + std::to_string(100 + i) + ".txt", "x");
        dir.Dir("A folder");
        dir.File(std::string("bad\xff\xfe name"));
        dir.File("tab\there and\nnewline");
        dir.File("<b>x<i>");
        dir.File(std::string(240, 'L') + ".txt");
        dir.File(".hidden-one");
    }
    Ref<FileViewHarness> Harness(int32_t mode)
    {
        auto w = New<FileViewHarness>(mode, 640, 400, mode == 3 ? 64 : (mode == 1 ? 32 : 16));
        w->List(dir.Item());
        return w;
    }
    TempDir dir;
    WindowsClosedAtEnd closer;
};

TEST_F(DragCanvasPaintTest, ListingLeavesOutInvisibleFiles)
{
    auto w = Harness(0);
    EXPECT_EQ(w->View->ListCount(), 40 + 5 - 1);
    EXPECT_EQ(w->View->FindFileInList(0, dir.Item(".hidden-one")), -1);
}

// Rows below the last item go on striping by parity; every mode has the #CCCCCC frame.
TEST_F(DragCanvasPaintTest, StripesAndFrame)
{
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        TempDir few;
        few.File("a");
        few.File("b");
        few.File("c");
        auto w = New<FileViewHarness>(mode);
        w->List(few.Item());
        w->PaintView();
        const QImage& img = w->View->BackingImage();
        const int32_t rh = w->View->RowHeight;
        const int32_t lastTop = w->View->Item(2)->y;
        // Rows 3 and 4 (odd, even) below the three items.
        const int32_t y3 = lastTop + rh + rh / 2, y4 = y3 + rh;
        EXPECT_EQ(img.pixel(100, y3) & 0xFFFFFF, Rgb(Appearance::OddRowsColor) & 0xFFFFFF);
        EXPECT_EQ(img.pixel(100, y4) & 0xFFFFFF, Rgb(Appearance::EvenRowsColor) & 0xFFFFFF);
        EXPECT_EQ(img.pixel(0, img.height() / 2) & 0xFFFFFF, 0xCCCCCCu);
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF, 0xCCCCCCu);
    }
}

// The sort column's header button differs from the others and follows HeadingIndex.
TEST_F(DragCanvasPaintTest, PressedSortColumn)
{
    auto w = Harness(2);
    auto& v = *w->View;
    auto band = [&](int32_t column) {
        w->PaintView();
        const auto& edges = v.cWidths->ColumnWidths;
        const int32_t left = column == 0 ? 0 : edges[column - 1];
        return v.BackingImage().copy(left, 0, edges[column] - left, 20);
    };
    // Only the sort column changes when the sort column changes.
    v.HeadingIndex = 0;
    const QImage namePressed = band(0), modifiedPlain = band(1);
    v.HeadingIndex = 2;
    EXPECT_NE(band(0), namePressed);
    EXPECT_EQ(band(1), modifiedPlain);

    // The arrow of the pressed column turns with the order; the other columns stay.
    auto header = [&] {
        w->PaintView();
        return v.BackingImage().copy(0, 0, v.cWidths->ColumnWidths[2], 20);
    };
    v.HeadingIndex = 1;
    v.DescendingSort = false;
    const QImage ascending = header();
    v.DescendingSort = true;
    const QImage descending = header();
    const auto& edges = v.cWidths->ColumnWidths;
    EXPECT_NE(ascending.copy(edges[0], 0, edges[1] - edges[0], 20),
              descending.copy(edges[0], 0, edges[1] - edges[0], 20));
    EXPECT_EQ(ascending.copy(0, 0, edges[0], 20), descending.copy(0, 0, edges[0], 20));
}

// An icon redrawn alone (its thumbnail come in) looks as the whole view's drawing left it,
// however often it is redrawn: same place, soft edges not darkened. Inside the frame, which a
// cell reaching past the view's bottom covers.
TEST_F(DragCanvasPaintTest, AnIconRedrawnAloneLooksAsTheWholeViewDrewIt)
{
    for (int32_t mode : {1, 3}) {
        SCOPED_TRACE(mode);
        auto w = Harness(mode);
        w->Show();
        ASSERT_TRUE(w->View->OnScreen());
        w->PaintView();
        auto inside = [&] {
            const QImage& img = w->View->BackingImage();
            return img.copy(1, 1, img.width() - 2, img.height() - 2);
        };
        const QImage whole = inside();
        for (int round = 0; round < 3; ++round)
            for (int32_t i = 0; i <= w->View->ListCount(); ++i) w->View->RefreshPic(w->View->Item(i));
        EXPECT_TRUE(inside() == whole);
        w->Close();
    }
}

TEST_F(DragCanvasPaintTest, RendersEveryModeForALook)
{
    for (int32_t mode = 0; mode <= 4; ++mode) {
        auto w = Harness(mode);
        w->Select({"file 101.txt", "A folder"}, true);
        w->Select({"<b>x<i>"}, false);
        w->View->HasFocus = true;
        w->PaintView();
        const std::string path =
            QCoreApplication::applicationDirPath().toStdString() + "/../fileview-mode-" + std::to_string(mode) + ".png";
        EXPECT_TRUE(w->View->BackingImage().save(QString::fromStdString(path))) << path;
        w->Close();
    }
}

}   // namespace

namespace {

// A view whose row waits on the disk (a link whose status read hangs, as on a server that went
// away) is drawn and takes a click at once, reading nothing of that row on the window's thread;
// the row shows its target's folder icon once the worker's read is done.
TEST(DragCanvasSlowDiskTest, ARowWaitingOnTheDiskIsDrawnAndSelectedAtOnce)
{
    TempDir dir;
    WindowsClosedAtEnd closer;
    dir.Dir("1 folder");
    dir.File("2 a.txt", "x");
    dir.Link(dir / "1 folder", "3 link");
    auto w = New<FileViewHarness>(0, 320, 200);
    w->List(dir.Item());
    ASSERT_EQ(w->View->ListCount(), 2);
    const auto icon = [&](int32_t i) {
        const auto item = w->View->Item(i);
        return w->View->BackingImage().copy(1 + 5, item->y + (item->Height - item->iconSize) / 2, item->iconSize,
                                            item->iconSize);
    };

    testsupport::StatWatch watch(dir / "3 link");
    w->PaintView();
    const QImage before = icon(2);
    EXPECT_NE(before, icon(0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); })) << "the row was not read on a worker";
    fw::test::Click(*w, w->View->Left + 60, w->View->Top + w->View->Item(2)->y + 5);
    EXPECT_TRUE(w->View->Item(2)->Selected);
    EXPECT_FALSE(w->View->Item(0)->Selected);

    watch.LetGo();
    w->Select({"1 folder", "3 link"}, true);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        w->PaintView();
        return icon(2) == icon(0);
    })) << "the link never showed its target's icon";
}

}   // namespace
