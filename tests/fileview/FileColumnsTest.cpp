// The details columns as the view builds them from the settings, the header clicks that sort
// by them, and the texts their cells show.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/FileViewHarness.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

using fw::New;
using fw::Ref;
using Edges = std::vector<int32_t>;
using Names = std::vector<std::string>;
namespace fc = FileColumns;

namespace {

// The column widths are set for the test alone, in a settings store of its own.
class FileColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::ResetForTesting(); }
    void TearDown() override { Preferences::ResetForTesting(); }
    Edges EdgesOf(const fw::Array<int32_t>& a) const
    {
        Edges out;
        for (int64_t i = 0; i <= a.Ubound(); ++i) out.push_back(a[i]);
        return out;
    }
    Names Rows(const DragCanvas& v) const
    {
        Names out;
        for (int32_t i = 0; i <= v.ListCount(); ++i) out.push_back(v.List(i));
        return out;
    }
    static std::string CellText(int32_t column, const Ref<FastFolderItem>& record)
    {
        DragPic item(record);
        return fc::Find(column)->Cell(item, *record, 200);
    }

    testfs::TempDir settings;
    testfs::ConfigHome home{settings.path()};
    testfs::TempDir dir;
    WindowsClosedAtEnd closer;
};

// Each column is as wide as its setting (Name as the icon size plus 205), a setting of 0
// hides its column, and a click into the middle of a shown column's header sorts by it.
TEST_F(FileColumnsTest, EdgesFollowTheWidthSettingsAndClicksFindTheirColumn)
{
    struct Case {
        int32_t iconSize, modified, created, size, kind;
        Edges edges;
        Edges mins;
    } const cases[] = {
        {16, 200, 200, 100, 200, {221, 421, 621, 721, 921, 922}, {66, 100, 100, 50, 75, 100}},
        {32, 150, 0, 80, 0, {237, 387, 387, 467, 467, 468}, {82, 100, 100, 50, 75, 100}},
        {16, 0, 0, 0, 120, {221, 221, 221, 221, 341, 342}, {66, 100, 100, 50, 75, 100}},
    };
    for (const char* n : {"a", "b"}) dir.File(n, n);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edges[4]);
        PreferenceKeys::ShowModified.Set(c.modified);
        PreferenceKeys::ShowCreated.Set(c.created);
        PreferenceKeys::ShowSize.Set(c.size);
        PreferenceKeys::ShowKind.Set(c.kind);
        DragCanvas v;
        v.Width = 200;
        v.Height = 200;
        v.IconSize = c.iconSize;
        v.SetListColumns();
        v.SetView(fc::kDetailsView);
        for (const char* n : {"a", "b"}) v.AddFile(New<FastFolderItem>(dir.Item(n)), 0);
        EXPECT_EQ(EdgesOf(v.cWidths->ColumnWidths), c.edges);
        EXPECT_EQ(EdgesOf(v.cWidths->MinColumnWidths), c.mins);
        v.HeadingIndex = fc::kNoColumn;
        for (int32_t column = 0; column < fc::kColumnCount; ++column) {
            const int32_t left = column == 0 ? 0 : c.edges[column - 1];
            if (c.edges[column] == left) continue;   // hidden
            v.HeaderPressed((left + c.edges[column]) / 2);
            EXPECT_EQ(v.HeadingIndex, column);
            EXPECT_FALSE(v.DescendingSort);
        }
    }
}

// A file system that keeps no birth time gives no creation date: the cell shows "--", not a
// date in 1904; the other cells are unchanged by it.
TEST_F(FileColumnsTest, ACreationDateThatIsNotKeptShowsDashes)
{
    dir.File("f", "f");
    auto known = New<FastFolderItem>(dir.Item("f"));
    known->CreationSeconds = 3'800'000'000.0;   // in 2024, counted from 1904
    auto unknown = New<FastFolderItem>(dir.Item("f"));
    unknown->CreationSeconds = 0;

    EXPECT_EQ(CellText(fc::kDateCreated, unknown), "--");
    const std::string date = CellText(fc::kDateCreated, known);
    EXPECT_NE(date, "--");
    EXPECT_EQ(date, known->GetCreationDateString(200));
    EXPECT_EQ(CellText(fc::kDateModified, unknown), unknown->GetModificationString(200));
    EXPECT_NE(CellText(fc::kDateModified, unknown), "--");
}

// The Kind column is the last: with the bar at its end, a click into its header sorts by
// kind (real folders and files alike, the kind texts in order) and the whole column, with
// its sort arrow, is in view; a second click turns the arrow.
TEST_F(FileColumnsTest, TheKindHeaderSortsByKindAndShowsItsArrow)
{
    dir.File("a.zip", "x");
    dir.File("b.txt", "x");
    dir.File("c.png", "x");
    dir.Dir("d");
    auto w = New<fw::test::FileViewHarness>(fc::kDetailsView, 640, 300, 16);
    w->List(dir.Item());
    auto& v = *w->View;
    ASSERT_EQ(Rows(v), (Names{"a.zip", "b.txt", "c.png", "d"}));
    w->ScrollH->Value = w->ScrollH->Maximum();
    const auto& edges = v.cWidths->ColumnWidths;
    const int32_t kindLeft = edges[fc::kKind - 1], kindRight = edges[fc::kKind];
    EXPECT_LE(kindRight - v.ScrollPositionX, v.Width());

    auto click = [&] {
        const int32_t x = (kindLeft + kindRight) / 2 - v.ScrollPositionX;
        fw::test::MouseDown(*w, x, 10);
        fw::test::MouseUp(*w, x, 10);
        w->PaintView();
        return v.BackingImage().copy(kindLeft - v.ScrollPositionX, 0, kindRight - kindLeft, 20);
    };
    const QImage ascending = click();
    EXPECT_EQ(v.HeadingIndex, fc::kKind);
    EXPECT_FALSE(v.DescendingSort);
    const Names rows = Rows(v);
    EXPECT_EQ(rows.front(), "d");
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        auto kind = [&](size_t k) { return v.Item(static_cast<int32_t>(k))->GetNativeFileRecord()->FileKind(); };
        EXPECT_LE(fw::CompareCI(kind(i), kind(i + 1)), 0) << rows[i] << " before " << rows[i + 1];
    }
    const QImage descending = click();
    EXPECT_TRUE(v.DescendingSort);
    EXPECT_EQ(Rows(v), Names(rows.rbegin(), rows.rend()));
    // The arrow stands at the column's right end: that part of the button turns.
    const int32_t arrow = 24;
    EXPECT_NE(ascending.copy(ascending.width() - arrow, 0, arrow, 20),
              descending.copy(descending.width() - arrow, 0, arrow, 20));
}

}   // namespace
