/*
 * Draws single entries of a file view into pictures and checks their pixels, hit areas, names,
 * sizes and thumbnails. The fixture fixes the global colours, font and buffer capacity, and its
 * helpers turn a file in a temporary folder into an item whose view fields are filled in, since an
 * item cannot draw without its cell and columns. Most tests then call Image() and judge the result
 * by sampled pixels and by LastImageState(). What has become of a file on disk reaches an item
 * through a look read on a worker, so tests that change the disk first draw, then wait for the
 * look, and only then test the next drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "controls/cColumnWidths.h"
#include "core/Appearance.h"
#include "core/ArraySorter.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/layout/NameLayout.h"
#include "fileview/model/DragPic.h"
#include "fileview/paint/ItemBuffers.h"
#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/fw/gui/Picture.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"

using fw::Color;
using fw::New;
using fw::Ref;
using testfs::TempDir;

namespace {

constexpr Color kEven = Color::FromValue(0xF4F4F4);
constexpr Color kOdd = Color::FromValue(0xDDE6F0);
constexpr Color kHighlight = Color::FromValue(0x2A62C9);
constexpr Color kText = Color::FromValue(0x000000);
constexpr Color kTextSelected = Color::FromValue(0xFFFFFF);
// SetUp hands the five colours above to Appearance. This one and the two below are handed to
// nothing, so they must equal what the drawing itself uses and have to change together with it.
constexpr Color kInactive = Color::FromValue(0x7D7D7D);
constexpr Color kGrey = Color::FromValue(0x636363);
constexpr Color kBehindIcon = Color::FromValue(0xC4C4C4);

// The width and height are those of the whole cell, and iconSize is the side of the icon's square
// in it. In modes 1 and 3 the square is centred, so its left edge is (165 - 48) / 2 = 58 or (165 -
// 64) / 2 = 50; in the rows it starts at 5.
struct ModeCell {
    int32_t width, height, iconSize;
};
// The cells the view gives each mode: list, icons, details, thumbnails, compact.
const ModeCell kCells[5] = {{600, 20, 16}, {165, 90, 48}, {922, 20, 16}, {165, 110, 64}, {255, 20, 16}};

// The entries are running edges, not single widths: 221 gives 221, 421, 621, 721, 921 and 922, and
// 922 is also the width of the details cell. Each call builds its own object, so a test can alter
// one item's columns without touching another's.
Ref<cColumnWidths> Columns(int32_t nameEdge)
{
    auto c = New<cColumnWidths>();
    const int32_t widths[] = {nameEdge, nameEdge + 200, nameEdge + 400, nameEdge + 500, nameEdge + 700, nameEdge + 701};
    for (int32_t w : widths) c->ColumnWidths.Append(w);
    for (int32_t m : {66, 100, 100, 50, 75, 100}) c->MinColumnWidths.Append(m);
    return c;
}

class DragPicTest : public ::testing::Test {
protected:
    // These settings are static and outlive a test, so they are set again before each one.
    void SetUp() override
    {
        Appearance::EvenRowsColor = kEven;
        Appearance::OddRowsColor = kOdd;
        Appearance::cHighlightColor = kHighlight;
        Appearance::cTextColor = kText;
        Appearance::cTextColorSelected = kTextSelected;
        MGlobals::ListTextFont = "System";
        MGlobals::ListTextSize = 13;
        // The buffer pool test lowers this to 40; setting it here keeps that from reaching the
        // tests that run after it.
        ItemBuffers::SetCapacity(64);
    }

    Ref<FastFolderItem> Record(const std::string& rel) const { return New<FastFolderItem>(dir.Item(rel)); }

    // A mode outside 0 to 4 borrows the cell of mode 0, which keeps the index inside kCells, while
    // View still gets the odd number. Modes 7 and 9 use this to reach the handling of unknown
    // modes.
    std::unique_ptr<DragPic> Item(const std::string& rel, int32_t mode, int32_t sortOrder = 0) const
    {
        auto item = std::make_unique<DragPic>(Record(rel));
        const ModeCell cell = kCells[mode >= 0 && mode <= 4 ? mode : 0];
        item->View = mode;
        item->Width = cell.width;
        item->Height = cell.height;
        item->iconSize = cell.iconSize;
        item->SortOrder = sortOrder;
        item->cWidths = Columns(221);
        return item;
    }

    // Returns a deep copy, so a picture taken earlier keeps its pixels when the same item is drawn
    // again and the two are compared. If there is no picture the result is a null QImage, and the
    // failure is recorded without ending the test.
    static QImage Render(DragPic& item)
    {
        auto pic = item.Image();
        EXPECT_EQ(item.LastImageState(), DragPic::ImageState::Drawn);
        return pic ? pic->Image().copy() : QImage();
    }

    // Draws the item, then takes in the look a worker reads of its file, as the view does.
    static void LookIn(DragPic& item)
    {
        item.Image();
        // The callback holds its own share of the flag. If the wait gives up and this function
        // returns, a look that comes in later still writes to live memory.
        auto in = std::make_shared<bool>(false);
        DragPic::ReadLooks({&item}, [in] { *in = true; });
        EXPECT_TRUE(testsupport::WaitUntil([&] { return *in; })) << "no look came in";
    }

    static Color At(const QImage& img, int x, int y) { return Color::FromQColor(img.pixelColor(x, y)); }

    // The darkest colour in a region: where the text is drawn at full coverage.
    static Color Darkest(const QImage& img, int x0, int y0, int x1, int y1)
    {
        Color best{255, 255, 255};
        // One more than the 765 of pure white, so the first pixel read replaces the starting
        // value. An empty region gives white back.
        int bestSum = 3 * 255 + 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = At(img, x, y);
                const int sum = c.Red + c.Green + c.Blue;
                if (sum < bestSum) bestSum = sum, best = c;
            }
        return best;
    }

    // The test framework builds a new fixture for each test, so no file is carried from one test
    // to the next.
    TempDir dir;
};

// A listed record holds only its folder; drawing it must not leave a file object with it,
// or scrolling through a large folder keeps one per entry. The icon is still drawn.
TEST_F(DragPicTest, DrawingAListedRecordKeepsNoFileObject)
{
    dir.File("notes.txt", "x");
    for (int32_t mode = 0; mode <= 4; ++mode) {
        // A new listing for each mode gives a record that no earlier drawing has touched.
        FileList listing(dir.Item(""), FastFolderItem::kCatalogBitmap);
        ASSERT_EQ(listing.Count(), 1);
        auto record = listing.Item(0);
        ASSERT_TRUE(record->FileIsParent);
        DragPic item(record);
        const ModeCell cell = kCells[mode];
        item.View = mode;
        item.Width = cell.width;
        item.Height = cell.height;
        item.iconSize = cell.iconSize;
        item.cWidths = Columns(221);
        const QImage img = Render(item);
        ASSERT_FALSE(img.isNull()) << mode;
        EXPECT_TRUE(record->FileIsParent) << mode;
        // Where the icon's square begins: in a row 5 from the left and centred in the height, (20
        // - 16) / 2 = 2; in the icon views at the top and centred in the width of 165.
        const int32_t left = (mode == 1 || mode == 3) ? (165 - cell.iconSize) / 2 : 5;
        const int32_t top = (mode == 1 || mode == 3) ? 0 : (cell.height - cell.iconSize) / 2;
        // The pixel near the upper right corner lies clear of icon and name and so shows the bare
        // cell.
        const Color background = At(img, img.width() - 2, 1);
        int32_t iconPixels = 0;
        for (int32_t y = top; y < top + cell.iconSize; ++y)
            for (int32_t x = left; x < left + cell.iconSize; ++x) iconPixels += At(img, x, y) != background;
        // The bound is one row's worth of pixels: with a size of 16, more than 16 of the 256 must
        // differ from the background, so a few stray pixels do not pass for an icon.
        EXPECT_GT(iconPixels, cell.iconSize) << mode;
    }
}

}   // namespace

// In the rows a selection overrides the stripe, and missing focus turns the highlight into the
// inactive colour: order 3 selected gives kHighlight instead of kOdd, and order 2 selected without
// focus gives kInactive.
TEST_F(DragPicTest, RowColoursFollowParitySelectionAndFocusInEachMode)
{
    dir.File("report.txt", "x");
    struct Case {
        int32_t mode;
        int32_t order;
        bool selected;
        bool noFocus;
        Color background;
    } cases[] = {
        {0, 0, false, false, kEven},
        {0, 1, false, false, kOdd},
        {0, 3, true, false, kHighlight},
        {0, 2, true, true, kInactive},
        {2, 0, false, false, kEven},
        {2, 5, false, false, kOdd},
        {2, 4, true, true, kInactive},
        {4, 0, false, false, kEven},
        {4, 1, false, false, kEven},   // the compact list has no stripes
        {4, 1, true, false, kHighlight},
        {7, 1, false, false, kOdd},   // unknown mode: drawn as the list
        // Icon views: the cell keeps the even colour; the selection is drawn behind icon and name.
        {1, 1, false, false, kEven},
        {1, 1, true, true, kEven},
        {3, 0, true, false, kEven},
    };
    for (const auto& c : cases) {
        auto item = Item("report.txt", c.mode, c.order);
        item->Selected = c.selected;
        item->NotHasFocus = c.noFocus;
        const QImage img = Render(*item);
        ASSERT_FALSE(img.isNull());
        // Only the corner is sampled, so in the icon views this shows that the selection does not
        // fill the cell. The next test looks at the selection itself.
        EXPECT_EQ(At(img, img.width() - 2, 1), c.background) << "mode " << c.mode << " order " << c.order;
    }
}

TEST_F(DragPicTest, IconViewSelectionIsTheSameWithOrWithoutFocus)
{
    dir.File("a.txt", "x");
    for (int32_t mode : {1, 3}) {
        auto item = Item("a.txt", mode);
        item->Selected = true;
        // The same item is drawn twice with only the focus flag changed, so the two whole pictures
        // can be compared.
        const QImage focused = Render(*item);
        item->NotHasFocus = true;
        const QImage unfocused = Render(*item);
        EXPECT_EQ(focused, unfocused) << mode;
        const int32_t size = kCells[mode].iconSize;
        const int32_t left = (165 - size) / 2;
        // The icon leaves its square's last column free: the grey behind it shows there.
        EXPECT_EQ(At(focused, left + size - 1, size / 2), kBehindIcon) << mode;
        const cRect name = item->GetTextRect();
        // A point left of the name, where the selection shows without letters over it; the lower
        // bound of 1 keeps it inside the cell when the name is wide. Its height is 48 + 3 + 8 = 59
        // for icons and 64 + 3 + 8 = 75 for thumbnails, both below the icon.
        EXPECT_EQ(At(focused, std::max(name.Left - 8, 1), size + 3 + 8), kHighlight) << mode;
    }
}

TEST_F(DragPicTest, InvisibleFilesAreGreyAndDimmedOnlyInTheListViews)
{
    // The two names differ only in the leading dot that makes a file hidden. With the same
    // extension and contents, a difference between the icons can only come from the dimming.
    dir.File("IIHHMMWW.txt", "x");
    dir.File(".IIHHMMWW.txt", "x");
    for (int32_t mode = 0; mode <= 4; ++mode) {
        auto shown = Item("IIHHMMWW.txt", mode);
        auto hidden = Item(".IIHHMMWW.txt", mode);
        ASSERT_FALSE(hidden->GetNativeFileRecord()->Visible);
        const QImage a = Render(*shown);
        const QImage b = Render(*hidden);
        const cRect r = shown->GetTextRect();
        ASSERT_GT(r.Width, 0) << mode;
        // Cuts the name's rectangle to the picture, because reading a pixel outside a QImage gives
        // no valid colour.
        const int32_t top = std::max(r.Top, 0), bottom = std::min(r.Top + r.Height, a.height());
        EXPECT_EQ(Darkest(a, r.Left, top, r.Left + r.Width, bottom), kText) << mode;
        EXPECT_EQ(Darkest(b, r.Left, top, r.Left + r.Width, bottom), kGrey) << mode;
        const int32_t size = kCells[mode].iconSize;
        const bool iconView = mode == 1 || mode == 3;
        const int32_t left = iconView ? (165 - size) / 2 : 5;
        const int32_t iconTop = iconView ? 0 : (kCells[mode].height - size) / 2;
        // The last row and column of the square are left out, so only the icon's own part is
        // compared.
        const QImage iconA = a.copy(left, iconTop, size - 1, size - 1);
        const QImage iconB = b.copy(left, iconTop, size - 1, size - 1);
        if (iconView) EXPECT_EQ(iconA, iconB) << mode;
        else EXPECT_NE(iconA, iconB) << mode;
    }
}

// The points are relative to the item. In a list row the icon covers 5 to 21, so 13 hits it and 5,
// on the edge, does not.
TEST_F(DragPicTest, HitPartsPerMode)
{
    dir.File("notes.txt", "x");
    struct Case {
        int32_t mode;
        int32_t px, py;
        bool icon, text;
    } cases[] = {
        {0, 5 + 8, 8, true, false}, {0, 5, 8, false, false},      // icon's left edge is outside
        {0, 30, 10, false, true},   {0, 400, 10, false, false},   // beyond the name
        {2, 5 + 8, 8, true, false}, {2, 30, 10, false, true},   {4, 5 + 8, 8, false, false},
        {4, 30, 10, false, true},                                // compact: never the icon
        {1, 82, 24, true, false},   {1, 58, 24, false, false},   // (165 - 48) / 2 = 58: edge
        {1, 82, 55, false, true},   {1, 2, 55, false, false},   {3, 82, 30, true, false},
        {3, 82, 70, false, true},   {9, 5 + 8, 8, true, false},   // unknown mode: as the list
    };
    for (const auto& c : cases) {
        auto item = Item("notes.txt", c.mode);
        // Two different offsets, neither of them 0, so a hit test that forgot the item's position
        // or mixed up the axes would fail. The first case, for example, asks about (113, 1008).
        item->x = 100;
        item->y = 1000;
        EXPECT_EQ(item->InIcon(100 + c.px, 1000 + c.py), c.icon) << c.mode << " " << c.px << "," << c.py;
        EXPECT_EQ(item->InText(100 + c.px, 1000 + c.py), c.text) << c.mode << " " << c.px << "," << c.py;
    }
}

TEST_F(DragPicTest, EjectBadgeOnlyOnVolumeRowsOfDepthOne)
{
    // The hit area is worked out from the size of this global picture. With a width of 12 in an
    // item 200 wide it runs from 200 - 12 - 5 = 183 to 195, so 189 hits while both edges miss.
    MGlobals::pEjectVolume = New<fw::Picture>(12, 14, 32);
    auto volume = std::make_unique<DragPic>(New<FastFolderItem>(fw::FolderItem::FromPath("/")));
    ASSERT_TRUE(volume->GetNativeFileRecord()->IsVolume);
    dir.File("f", "");
    auto file = Item("f", 0);
    struct Case {
        DragPic* item;
        int32_t depth, px, py;
        bool hit;
    } cases[] = {
        {volume.get(), 1, 200 - 12 - 5 + 6, 10, true},
        {volume.get(), 1, 200 - 12 - 5, 10, false},   // on the badge's left edge
        {volume.get(), 1, 200 - 5, 10, false},        // on its right edge
        {volume.get(), 1, 100, 10, false},
        {volume.get(), 2, 200 - 12 - 5 + 6, 10, false},
        {file.get(), 1, 200 - 12 - 5 + 6, 10, false},
    };
    for (const auto& c : cases) {
        c.item->Width = 200;
        c.item->Height = 20;
        c.item->Depth = c.depth;
        EXPECT_EQ(c.item->InEjectVolume(c.px, c.py), c.hit) << c.depth << " " << c.px;
    }
    // The picture is global, so it is taken away again for the tests that follow.
    MGlobals::pEjectVolume = nullptr;
}

TEST_F(DragPicTest, VanishedAndMovedFilesAreGoneRenamedFilesAreFoundAgain)
{
    dir.File("gone.txt", "x");
    dir.File("renamed.txt", "x");
    dir.File("moved.txt", "x");
    dir.Dir("elsewhere");
    auto gone = Item("gone.txt", 0);
    auto renamed = Item("renamed.txt", 0);
    auto moved = Item("moved.txt", 0);
    ASSERT_EQ(std::remove((dir / "gone.txt").c_str()), 0);
    // The byte 0xFF occurs in no valid UTF-8, so the new name tells raw bytes from displayed text:
    // the record must keep the byte, while ShownName() puts the replacement character U+FFFD (EF
    // BF BD) in its place.
    ASSERT_EQ(std::rename((dir / "renamed.txt").c_str(), (dir / "now \xFF named.txt").c_str()), 0);
    ASSERT_EQ(std::rename((dir / "moved.txt").c_str(), (dir / "elsewhere/moved.txt").c_str()), 0);

    for (DragPic* item : {gone.get(), renamed.get(), moved.get()}) LookIn(*item);
    EXPECT_EQ(gone->Image(), nullptr);
    EXPECT_EQ(gone->LastImageState(), DragPic::ImageState::Gone);
    EXPECT_EQ(moved->Image(), nullptr);
    EXPECT_EQ(moved->LastImageState(), DragPic::ImageState::Gone);
    EXPECT_NE(moved->GetNativeFileRecord(), nullptr);   // the record stays

    // The getter has to be tested before Image(). Drawing puts the new name into the item's own
    // record, and after that nothing would show whether FileRecord() had stored anything itself.
    auto before = renamed->GetNativeFileRecord();
    EXPECT_EQ(renamed->FileRecord()->Name, "now \xFF named.txt");   // the getter finds it, unstored
    EXPECT_EQ(renamed->GetNativeFileRecord(), before);
    EXPECT_NE(renamed->Image(), nullptr);
    EXPECT_EQ(renamed->LastImageState(), DragPic::ImageState::Drawn);
    EXPECT_EQ(renamed->GetNativeFileRecord()->Name, "now \xFF named.txt");   // raw bytes kept
    EXPECT_EQ(renamed->GetNativeFileRecord()->myFile()->NativePath(), dir / "now \xFF named.txt");
    EXPECT_EQ(renamed->ShownName(), "now \xEF\xBF\xBD named.txt");
}

// Drawing waits on no disk: while the status read of an item's file waits (a server that went
// away), the item draws at once from its record (an alias as a document, no read on the window's
// thread), and the look a worker reads brings its target's folder icon in once the read is done.
TEST_F(DragPicTest, DrawingWaitsOnNoDiskTheLookComesInFromAWorker)
{
    dir.Dir("slow");
    dir.Dir("plain");
    // A real folder with the same name as the link. The drawn text is then equal, and the two
    // pictures can differ only in how the entry's kind is shown.
    dir.Dir("plain/link");
    dir.Link(dir / "slow", "link");
    auto link = Item("link", 0);
    auto folder = Item("plain/link", 0);
    const QImage asFolder = Render(*folder);

    // Set up before the link is first drawn, so that a status read made by the drawing itself
    // would be held up too.
    testsupport::StatWatch watch(dir / "link");
    const QImage before = Render(*link);
    EXPECT_NE(before, asFolder);
    auto in = std::make_shared<bool>(false);
    DragPic::ReadLooks({link.get()}, [in] { *in = true; });
    // Waiting until the read is held proves that a worker has begun it. Without this, the
    // unchanged picture below could merely mean that nothing had started yet.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); })) << "the look was not read on a worker";
    EXPECT_EQ(Render(*link), before);
    EXPECT_FALSE(*in);
    // The look can finish only after this, so it has to come before the wait for the callback.
    watch.LetGo();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return *in; })) << "no look came in";
    EXPECT_EQ(Render(*link), asFolder);
}

// Linux gives a freed inode to the next new item at once, and a name to whoever makes it: an
// item whose file is gone takes neither for its own. It is found again only renamed in its
// folder; otherwise it is gone, whether its record came from a listing or from a file object.
TEST_F(DragPicTest, AVanishedItemIsNeverTakenForAnother)
{
    using Swap = std::function<bool(const std::string& c, uint64_t ino)>;   // False: no inode reuse here
    auto file = [](const std::string& p) { testfs::WriteFile(p, "new"); };
    auto folder = [](const std::string& p) { testfs::MakeDir(p); };
    // Each swap gets the case's folder and the inode of "it", and changes the disk after the item
    // has been made.
    struct Case {
        const char* what;
        bool isFolder;
        Swap swap;
        const char* found;   // the name the item stands for afterwards, "" for gone
    } cases[] = {
        {"untouched", false, [](const std::string&, uint64_t) { return true; }, "it"},
        {"renamed in its folder", false,
         [](const std::string& c, uint64_t) { return std::rename((c + "/it").c_str(), (c + "/renamed").c_str()) == 0; },
         "renamed"},
        {"renamed, a new file under its name", false,
         [&](const std::string& c, uint64_t) {
             EXPECT_EQ(std::rename((c + "/it").c_str(), (c + "/renamed").c_str()), 0);
             file(c + "/it");
             return true;
         },
         "renamed"},
        {"moved away, a new file under its name", false,
         [&](const std::string& c, uint64_t) {
             EXPECT_EQ(std::rename((c + "/it").c_str(), (c + "/elsewhere/it").c_str()), 0);
             file(c + "/it");
             return true;
         },
         ""},
        {"deleted, a folder elsewhere takes its inode", false,
         [&](const std::string& c, uint64_t ino) {
             EXPECT_EQ(std::remove((c + "/it").c_str()), 0);
             return testfs::MakeReusingInode(ino, c + "/elsewhere/new", folder);
         },
         ""},
        {"deleted folder, a folder elsewhere takes its inode", true,
         [&](const std::string& c, uint64_t ino) {
             // On Linux std::remove also removes an empty directory, which "it" is in the folder
             // cases.
             EXPECT_EQ(std::remove((c + "/it").c_str()), 0);
             return testfs::MakeReusingInode(ino, c + "/elsewhere/new", folder);
         },
         ""},
        {"deleted folder, a folder beside it takes its inode", true,
         [&](const std::string& c, uint64_t ino) {
             EXPECT_EQ(std::remove((c + "/it").c_str()), 0);
             return testfs::MakeReusingInode(ino, c + "/new", folder);
         },
         ""},
        {"folder replaced by a link that takes its inode", true,
         [](const std::string& c, uint64_t ino) {
             EXPECT_EQ(std::remove((c + "/it").c_str()), 0);
             return testfs::MakeReusingInode(ino, c + "/it",
                                             [&c](const std::string& p) { testfs::MakeLink(c + "/elsewhere", p); });
         },
         ""},
    };
    // Counts over all cases and attempts, so a repeated attempt works in a new folder instead of
    // on the remains of the last one.
    int n = 0;
    std::string untested;
    for (const auto& c : cases) {
        for (const bool listed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (listed ? ", listed" : ", from a file object"));
            std::string at;
            std::unique_ptr<DragPic> item;
            bool applied = false;
            // Another process may take a freed inode first: the case is then set up again.
            for (int attempt = 0; attempt < 8 && !applied; ++attempt) {
                at = dir / ("case" + std::to_string(n++));
                testfs::MakeDir(at);
                testfs::MakeDir(at + "/elsewhere");
                if (c.isFolder) testfs::MakeDir(at + "/it");
                else testfs::WriteFile(at + "/it", "it");
                Ref<FastFolderItem> record;
                if (listed) {
                    // The listing remembers the folders it shows, so they are found by their ids.
                    FileList list(fw::FolderItem::FromPath(at), FastFolderItem::kCatalogBitmap);
                    // The record is reference counted, so it outlives the listing, which goes at
                    // the end of this branch.
                    for (int32_t i = 0; i < list.Count(); ++i)
                        if (list.Item(i)->Name == "it") record = list.Item(i);
                } else {
                    record = New<FastFolderItem>(fw::FolderItem::FromPath(at + "/it"));
                    // This record is dropped at once. It lets this branch come across "elsewhere"
                    // too, as the listing in the other branch does.
                    New<FastFolderItem>(fw::FolderItem::FromPath(at + "/elsewhere"));
                }
                ASSERT_TRUE(record);
                item = std::make_unique<DragPic>(record);
                item->View = 0;
                item->Width = kCells[0].width;
                item->Height = kCells[0].height;
                item->iconSize = kCells[0].iconSize;
                item->cWidths = Columns(221);
                // The inode is read while the arguments are evaluated, so before the swap renames
                // or removes "it".
                applied = c.swap(at, testfs::LStat(at + "/it").st_ino);
            }
            // After eight attempts without the wanted inode the case is noted and left out. The
            // other cases are still checked, and the skip at the end names those that were not.
            if (!applied) {
                untested += std::string("\n") + c.what;
                continue;
            }

            // Taken before the look, so finding the file through the record is checked apart from
            // what the worker brings in.
            const auto file = item->FileRecord()->myFile();
            LookIn(*item);
            if (*c.found) {
                ASSERT_TRUE(file);
                EXPECT_EQ(file->NativePath(), at + "/" + c.found);
                EXPECT_NE(item->Image(), nullptr);
                EXPECT_EQ(item->LastImageState(), DragPic::ImageState::Drawn);
            } else {
                EXPECT_FALSE(file) << file->NativePath();
                EXPECT_EQ(item->Image(), nullptr);
                EXPECT_EQ(item->LastImageState(), DragPic::ImageState::Gone);
            }
        }
    }
    if (!untested.empty()) GTEST_SKIP() << "this file system hands out fresh inodes; not tested:" << untested;
}

TEST_F(DragPicTest, NoPictureKeepsTheItemAndItsRecord)
{
    dir.File("here.txt", "x");
    // Empty cells, and a cell too large for any picture (the same path as no memory).
    struct Case {
        int32_t width, height;
    } cases[] = {{0, 20}, {600, 0}, {-5, -5}, {30000, 30000}};
    // The cell of 30000 by 30000 would take 3,600,000,000 bytes at four bytes a pixel, more than a
    // signed 32-bit number can hold.
    for (const auto& c : cases) {
        auto item = Item("here.txt", 0);
        item->Width = c.width;
        item->Height = c.height;
        EXPECT_EQ(item->Image(), nullptr);
        EXPECT_EQ(item->LastImageState(), DragPic::ImageState::NoPicture);
        ASSERT_NE(item->GetNativeFileRecord(), nullptr);
        // The same item gets a proper cell and must draw, so a failed picture leaves no lasting
        // state behind.
        item->Width = 600;
        item->Height = 20;
        EXPECT_NE(item->Image(), nullptr);
    }
    // An icon square of 0 neither divides by zero nor keeps a thumbnail.
    auto item = Item("here.txt", 3);
    // Must come before the thumbnail is set, because the thumbnail is fitted to the icon square at
    // that moment.
    item->iconSize = 0;
    item->SetThumbnailPic(New<fw::Picture>(40, 40, 32));
    EXPECT_EQ(item->GetThumbnailPic(), nullptr);
    EXPECT_NE(item->Image(), nullptr);
}

TEST_F(DragPicTest, FolderSizesStartUnknownAndResetWithTheRecord)
{
    dir.Dir("folder");
    dir.File("file", std::string(1234, 'x'));
    auto folder = Item("folder", 2);
    auto file = Item("file", 2);
    const double bytes = file->GetNativeFileRecord()->FileSize;   // blocks on disk
    ASSERT_GT(bytes, 0);
    EXPECT_EQ(folder->FileSize, -1);
    EXPECT_EQ(file->FileSize, bytes);
    folder->FileSize = 8192;   // the size thread's result
    // The items trade records, and each size is taken anew from the record received instead of
    // travelling along. The item called folder now holds the file and its bytes, the other holds
    // the folder and is back at -1, and the 8192 is gone.
    folder->ExchangeContents(*file);
    EXPECT_EQ(folder->FileSize, bytes);
    EXPECT_EQ(file->FileSize, -1);
}

TEST_F(DragPicTest, FailuresInsideImageCarryTheirLocation)
{
    dir.File("x.txt", "x");
    auto item = Item("x.txt", 0);
    item->cWidths = nullptr;   // the view has not given the item its columns
    try {
        item->Image();
        // Reached only if Image() returns normally. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "no exception";
    } catch (fw::NilObjectException& e) {
        EXPECT_NE(RuntimeExceptionPlus::StackTrace(e).find("DragPic.Image"), std::string::npos);
    }
}

TEST_F(DragPicTest, OddNamesDrawAsOneRowAndLongNamesShorten)
{
    // A line break and a tab, text that looks like markup, bytes that are not UTF-8, and a name of
    // 251 + 4 = 255 bytes, the usual limit for a file name on Linux.
    const std::string names[] = {"line\nbreak\ttab.txt", "<b>x<\\b>&amp;", "bad\xFE\xFF.txt",
                                 std::string(251, 'w') + ".txt"};
    for (const auto& n : names) dir.File(n, "x");
    for (const auto& n : names) {
        for (int32_t mode = 0; mode <= 4; ++mode) {
            auto item = Item(n, mode);
            const std::string shown = item->ShownName();
            EXPECT_EQ(shown.find('\n'), std::string::npos);
            EXPECT_EQ(shown.find('\t'), std::string::npos);
            EXPECT_NE(item->Image(), nullptr) << mode;
            // Cleaning up the name for display must not reach the record, which still has to lead
            // to the file.
            EXPECT_EQ(item->FileRecord()->Name, n);
        }
    }
    // The second name must come out as it is, with neither its tags nor its entity interpreted.
    EXPECT_EQ(Item(names[1], 0)->ShownName(), names[1]);
    // A name wider than its column's room: the name rectangle is bounded by the column.
    auto item = Item(names[3], 0);
    const cRect r = item->GetTextRect();
    // The room for the name is the column's edge less 16 and 7: 221 leaves 198, and the edge of
    // 421 set below leaves 398. The new edge is picked up without handing the columns over again.
    EXPECT_EQ(r.Width, 221 - 16 - 7);
    item->cWidths->ColumnWidths[0] = 421;   // the view's record is the item's
    EXPECT_EQ(item->GetTextRect().Width, 421 - 16 - 7);
}

TEST_F(DragPicTest, ThumbnailsMoveWithTheirFilesThroughSortAndReverse)
{
    const std::vector<std::string> names = {"d.png", "b.png", "e.png", "a.png", "c.png"};
    fw::Array<Ref<DragPic>> items;
    // Bare pointers used only to tell the pictures apart; the items hold the references that keep
    // them alive.
    std::map<std::string, fw::Picture*> thumbOf;
    for (const auto& n : names) {
        dir.File(n, "x");
        auto item = New<DragPic>(Record(n));
        item->iconSize = 64;
        item->SetThumbnailPic(New<fw::Picture>(128, 32, 32));
        // The picture of 128 by 32 is brought down to the width of the 64 square when it is set,
        // so the pointer stored next is that of the kept picture, not of the one passed in.
        ASSERT_EQ(item->GetThumbnailPic()->Width(), 64);
        thumbOf[n] = item->GetThumbnailPic().get();
        items.Append(item);
    }
    items[2]->Selected = true;   // e.png
    ArraySorter sorter;
    sorter.Compare = [](const Ref<DragPic>& a, const Ref<DragPic>& b) {
        return a->GetNativeFileRecord()->Name.compare(b->GetNativeFileRecord()->Name);
    };
    // The references are const, so the item objects stay as they are and only trade what they
    // carry. Record, thumbnail and selection must therefore travel together, which check verifies
    // for each position.
    sorter.Swap = [](const Ref<DragPic>& a, const Ref<DragPic>& b) { a->ExchangeContents(*b); };
    sorter.Assign = [](const Ref<DragPic>& d, const Ref<DragPic>& s) { d->AssignContents(*s); };
    auto check = [&](const std::string& order) {
        for (int i = 0; i < 5; ++i) {
            const std::string name = items[i]->GetNativeFileRecord()->Name;
            EXPECT_EQ(name[0], order[i]) << order;
            EXPECT_EQ(items[i]->GetThumbnailPic().get(), thumbOf[name]) << name;
            EXPECT_EQ(items[i]->Selected, name == "e.png") << name;
        }
    };
    // Each step starts from the order the last one left: dbeac, abcde, edcba, abcde. The reversal
    // thus gives the merge sort something to do.
    sorter.IntroSort(items);
    check("abcde");
    sorter.Reverse(items);
    check("edcba");
    sorter.MergeSort(items);
    check("abcde");
}

TEST_F(DragPicTest, BufferPoolStaysBoundedOverTenThousandItems)
{
    // Numbers divisible by three become .png and the rest .txt. The loop below repeats this rule
    // to name the same files: item 103 has 103 % 51 = 1 and asks for f1.txt in mode 3, and item
    // 101 has remainder 50 and asks for the folder.
    for (int i = 0; i < 50; ++i) dir.File("f" + std::to_string(i) + (i % 3 ? ".txt" : ".png"), "x");
    dir.Dir("sub");
    ItemBuffers::SetCapacity(40);
    // All the items stay alive while they are drawn, so the bound on held buffers cannot come from
    // items being destroyed. As 5 and 51 share no factor, each entry also meets each mode within
    // 255 items.
    std::vector<std::unique_ptr<DragPic>> items;
    for (int i = 0; i < 10000; ++i) {
        const int32_t mode = i % 5;
        const std::string rel =
            i % 51 == 50 ? std::string("sub") : "f" + std::to_string(i % 51) + ((i % 51) % 3 ? ".txt" : ".png");
        items.push_back(Item(rel, mode, i));
    }
    int drawn = 0;
    for (auto& item : items) {
        if (item->Image()) ++drawn;
        ASSERT_LE(ItemBuffers::Held(), 40);
    }
    EXPECT_EQ(drawn, 10000);
    // The three kinds are .txt, .png and folder; with five modes and two transforms the bound is
    // 30, however many items are drawn.
    EXPECT_LE(ItemBuffers::IconsHeld(), 3 * 5 * 2);   // (kind, size, transform) in use, not per item
}

TEST_F(DragPicTest, RendersEachModeForALook)
{
    dir.File("Quarterly report.txt", "x");
    dir.File("holiday photos from the beach in summer 2024 and more.jpg", "x");
    dir.File(".hidden notes", "x");
    dir.Dir("Projects");
    dir.File("line\nbreak " + std::string(120, 'n') + ".txt", "x");
    const std::string names[] = {"Quarterly report.txt", "holiday photos from the beach in summer 2024 and more.jpg",
                                 ".hidden notes", "Projects", "line\nbreak " + std::string(120, 'n') + ".txt"};
    for (int32_t mode = 0; mode <= 4; ++mode) {
        const ModeCell cell = kCells[mode];
        const bool grid = mode == 1 || mode == 3;
        QImage sheet(grid ? cell.width * 5 : cell.width, grid ? cell.height : cell.height * 5, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before anything is drawn on it.
        sheet.fill(Qt::white);
        // Declared after the sheet and so destroyed before it, also when an assertion below leaves
        // the test early.
        QPainter p(&sheet);
        for (int i = 0; i < 5; ++i) {
            auto item = Item(names[i], mode, i);
            // Item 1 is selected with focus and item 3 without, so each sheet shows both looks of
            // a selection beside unselected items.
            item->Selected = i == 1 || i == 3;
            item->NotHasFocus = i == 3;
            if (mode == 3 && i == 1) {
                QImage thumb(120, 80, QImage::Format_ARGB32);
                thumb.fill(QColor(200, 120, 40));
                item->SetThumbnailPic(fw::Picture::FromImage(thumb));
            }
            auto pic = item->Image();
            ASSERT_NE(pic, nullptr);
            p.drawImage(grid ? i * cell.width : 0, grid ? 0 : i * cell.height, pic->Image());
        }
        // Painting has to be finished before the sheet is saved.
        p.end();
        // The pictures go to the build folder (tests run from <build>/bin) for a person to open.
        EXPECT_TRUE(sheet.save(QCoreApplication::applicationDirPath() + QString("/../dragpic-mode-%1.png").arg(mode)));
    }
}
