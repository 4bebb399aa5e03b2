/*
 * Runs the thumbnail thread of a DragCanvas over files in a temporary folder and checks that each
 * picture reaches the item of its own file. Every test picture has a colour stored under its file
 * name, so a thumbnail can be matched to its item wherever the item has moved. Tests start a run,
 * then wait for it, move items, stop it, sort or close the view. The view holds the current run in
 * Thumbnails, which becomes empty when the run detaches itself or is killed, so tests that outlive
 * that keep their own reference.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "fileview/DragCanvas.h"
#include "fileview/threads/ThumbnailThread.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/values/Exceptions.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestImages.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;

namespace {

constexpr int32_t kSide = 64;

// A view in thumbnail mode over files of a folder, each picture a colour of its own.
class ThumbnailThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = New<DragCanvas>();
        view->Width = 600;
        view->Height = 400;
        view->IconSize = kSide;
        view->SetView(3);
    }
    // Runs after a failed ASSERT too, so no run is left working for a view and folder about to be
    // destroyed.
    void TearDown() override { view->KillThumbnailThread(); }

    // A square picture whose colour stands for its name.
    void Picture(const std::string& name, int hue, int side = 900, const char* format = "PNG")
    {
        // Saturation and value are the same for all pictures; only the hue tells them apart.
        colours[name] = QColor::fromHsv(hue, 220, 220);
        dir.File(name, testimages::Encode(side, side, format, colours[name]));
    }
    void Add(const std::string& name) { view->AddFile(New<FastFolderItem>(dir.Item(name)), 0); }
    std::string NameAt(int32_t i) const { return view->Item(i)->GetNativeFileRecord()->Name; }

    // A run may end detached from the view or still attached but no longer running; both count as
    // finished.
    bool Finished() const { return !view->Thumbnails || view->Thumbnails->State() == fw::Thread::NotRunning; }

    // The colour of a thumbnail away from the picture's diagonal band; invalid when none.
    static QColor Shown(const Ref<DragPic>& item)
    {
        auto pic = item->GetThumbnailPic();
        if (!pic) return {};
        // With a side of 64 this samples the point (48, 16), in the upper right quarter.
        return QColor(pic->Image().pixel(kSide * 3 / 4, kSide / 4));
    }
    static bool Near(const QColor& a, const QColor& b)
    {
        // The tolerance allows for small colour shifts, as JPEG is lossy. The closest hues used
        // together, 350 and 0, still differ by about 32 in blue, so they are not confused.
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
    // Every thumbnail shows its own file's picture.
    void ExpectOwnPictures(const char* when)
    {
        // ListCount() gives the last index rather than the number of items, hence the <= here and
        // in the loops below.
        for (int32_t i = 0; i <= view->ListCount(); ++i) {
            const std::string name = NameAt(i);
            const QColor shown = Shown(view->Item(i));
            // Items without a thumbnail, or whose file was not made by Picture, are passed over.
            // This finds wrong pictures but not missing ones, which a test has to count itself.
            if (!shown.isValid() || !colours.count(name)) continue;
            EXPECT_TRUE(Near(shown, colours[name]))
                << when << ": " << name << " at " << i << " shows " << shown.name().toStdString();
        }
    }

    TempDir dir;
    Ref<DragCanvas> view;
    std::map<std::string, QColor> colours;
};

TEST(ThumbnailExtensions, SubstringOfTheListQualifies)
{
    TempDir dir;
    struct Case {
        const char* name;
        bool qualifies;
    } cases[] = {
        {"a.png", true},   {"A.PNG", true},      {"b.JpEg", true},        {"c.tiff", true},
        {"d.gif", true},   {"e.jfif", true},     {"f.ps", true},          {"g.if", true},
        {"h.p", true},     {"i.psd", true},      {"j.txt", false},        {"noext", false},
        {"k.", false},     {".hidden", false},   {"l.abcdefghij", false},   // longer than 9 characters: no extension
        {"m.x.png", true}, {"n.png.txt", false},
    };
    // No files are created, so only the names decide. "h.p" passes because a part of a listed
    // extension is enough, while "k." must fail although an empty string is part of any list. Only
    // the text after the last dot counts, as "m.x.png" and "n.png.txt" show.
    for (const auto& c : cases) EXPECT_EQ(tThumbnailView::Qualifies(dir.Item(c.name)), c.qualifies) << c.name;
}

TEST_F(ThumbnailThreadTest, EachPictureGetsItsOwnThumbnailThenTheViewLetsGo)
{
    Picture("a.png", 0);
    Picture("b.jpg", 120, 900, "JPEG");
    dir.File("c.png", testfs::RandomBytes(4000));   // corrupt
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a run stuck
    // on it would fail the 30-second wait below.
    dir.Fifo("d.png");                              // must not block
    dir.File("e.txt", "text");
    Picture("f.PNG", 240);
    dir.Dir("g.png");
    dir.Link("nowhere.png", "h.png");   // dangling
    for (const char* n : {"a.png", "b.jpg", "c.png", "d.png", "e.txt", "f.PNG", "g.png", "h.png"}) Add(n);
    // Index 2 is c.png, whose corrupt data yields no new picture, so the missing thumbnail
    // expected below means the old one was cleared.
    view->Item(2)->SetThumbnailPic(fw::NewPicture(8, 8));   // a stale thumbnail goes

    view->StartThumbnailThread();
    ASSERT_TRUE(view->Thumbnails);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Finished(); }, 30000));
    EXPECT_FALSE(view->Thumbnails) << "a run that set thumbnails detaches itself";

    const std::map<std::string, bool> expectThumb = {{"a.png", true},  {"b.jpg", true},  {"c.png", false},
                                                     {"d.png", false}, {"e.txt", false}, {"f.PNG", true},
                                                     {"g.png", false}, {"h.png", false}};
    for (int32_t i = 0; i <= view->ListCount(); ++i)
        EXPECT_EQ(view->Item(i)->GetThumbnailPic() != nullptr, expectThumb.at(NameAt(i))) << NameAt(i);
    ExpectOwnPictures("after the run");
}

// Items move while pictures decode: the view is reversed, items are inserted before and
// removed from the part already visited, again and again. Each picture still lands on the
// item of its own file.
TEST_F(ThumbnailThreadTest, PicturesLandOnTheirOwnFilesWhileItemsMove)
{
    std::vector<std::string> names;
    for (int i = 0; i < 14; ++i) {
        const std::string name = std::string(1, static_cast<char>('b' + i)) + ".png";
        // Hues run from 0 to 325 in steps of 25, leaving 350 for a.png.
        Picture(name, i * 25, 1400);
        names.push_back(name);
        Add(name);
    }
    Picture("a.png", 350, 200);   // inserted later at the front
    int moves = 0;
    view->StartThumbnailThread();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            // The wait's condition does the moving: each poll makes one change and returns false
            // to be called again. A round reverses the view, inserts a.png at the front and
            // removes the front item, so the view goes from 14 items to 15 and back and never runs
            // empty.
            if (Finished()) return true;
            switch (moves++ % 3) {
            case 0:
                view->ReverseSortOrder();
                break;
            case 1:
                view->InsertFile(dir.Item("a.png"), 0, 0);
                break;
            case 2:
                view->RemoveFile(0);
                break;
            }
            return false;
        },
        60000));
    // More than three moves means every kind of change was made at least once before the run
    // ended; otherwise the test would have shown little.
    ASSERT_GT(moves, 3);
    ExpectOwnPictures("after moves");
    int withThumbnail = 0;
    for (int32_t i = 0; i <= view->ListCount(); ++i) withThumbnail += view->Item(i)->GetThumbnailPic() ? 1 : 0;
    EXPECT_GT(withThumbnail, 0);
}

TEST_F(ThumbnailThreadTest, StopEndsTheRunWithoutFurtherPictures)
{
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        Picture(name, i * 40, 1200);
        Add(name);
    }
    view->StartThumbnailThread();
    // Killing the run empties view->Thumbnails, so this reference is needed to look at the thread
    // afterwards.
    auto thread = view->Thumbnails;
    // Waiting for the first thumbnail puts the stop in the middle of the run; Finished ends the
    // wait if that thumbnail never comes.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->Item(0)->GetThumbnailPic() != nullptr || Finished(); }));
    view->KillThumbnailThread();
    view->KillThumbnailThread();   // a second call does nothing
    EXPECT_FALSE(view->Thumbnails);
    EXPECT_TRUE(thread->CancelMe);
    EXPECT_FALSE(thread->List);
    // The stop is a request: CancelMe is set and List dropped, and the thread ends in its own
    // time, so the count below waits for that.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return thread->State() == fw::Thread::NotRunning; }));
    int withThumbnail = 0;
    for (int32_t i = 0; i <= view->ListCount(); ++i) withThumbnail += view->Item(i)->GetThumbnailPic() ? 1 : 0;
    EXPECT_LT(withThumbnail, 8) << "the stopped run went on";
    ExpectOwnPictures("after stop");
}

TEST_F(ThumbnailThreadTest, SortRestartsARunningThreadAndClosingStopsIt)
{
    for (int i = 0; i < 6; ++i) {
        const std::string name = "s" + std::to_string(i) + ".png";
        Picture(name, i * 50, 1200);
        Add(name);
    }
    view->StartThumbnailThread();
    // Holding the first run also keeps its address from being reused, so the comparison below
    // really tells two runs apart.
    auto first = view->Thumbnails;
    view->Sort(0, 0, true, false);
    ASSERT_TRUE(view->Thumbnails);
    EXPECT_NE(view->Thumbnails, first) << "the sort started a new run";
    EXPECT_TRUE(first->CancelMe);
    // The files were added as s0 to s5, so s5 in front shows that this sort turned the order round
    // while the first run was under way.
    EXPECT_EQ(NameAt(0), "s5.png");

    auto second = view->Thumbnails;
    view->Event_Close();
    EXPECT_FALSE(view->Thumbnails);
    EXPECT_TRUE(second->CancelMe);
    // Both runs must have ended before the pictures are checked, so that neither can still set
    // one.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return first->State() == fw::Thread::NotRunning && second->State() == fw::Thread::NotRunning; }));
    ExpectOwnPictures("after sort and close");
}

TEST_F(ThumbnailThreadTest, SetThumbnailPicOutsideTheItemsRaises)
{
    Picture("a.png", 10, 50);
    Add("a.png");
    // With one item only index 0 is valid. The index is checked even when the picture is null, and
    // null at a valid index removes the thumbnail.
    EXPECT_THROW(view->SetThumbnailPic(1, fw::NewPicture(4, 4)), fw::OutOfBoundsException);
    EXPECT_THROW(view->SetThumbnailPic(-1, nullptr), fw::OutOfBoundsException);
    view->SetThumbnailPic(0, fw::NewPicture(4, 4));
    EXPECT_TRUE(view->Item(0)->GetThumbnailPic());
    view->SetThumbnailPic(0, nullptr);
    EXPECT_FALSE(view->Item(0)->GetThumbnailPic());
}

}   // namespace
