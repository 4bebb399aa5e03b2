/*
 * Exercises `GetInfoWND`, the window that shows the details of one file, folder or volume, against
 * real items on disk. A test typically makes its items under the fixture's `dir`, hands one to a
 * window through `Show` or `GetFileInfo`, then reads the texts and visibility of the controls. The
 * size of a file or volume is expected once that call is done, while a folder's size comes later
 * from a `FolderSize` task on a worker, so those tests wait for the task or hold it midway.
 * Messages to the user are gathered in `boxes`. Tests that need a mount or an ordinary user run
 * themselves again in a child process, and the parent returns at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <QAction>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include "GetInfoFixture.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/ToolbarItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/ForkBytes.h"
#include "support/LooksIn.h"
#include "support/StatWatch.h"

namespace {

using infotest::GetInfoTest;

// Waits until the folder walk of `w` has stopped. With no task, as for a volume, there is nothing
// to wait for. The outcome of the wait is not passed on, so callers check the size text afterwards
// to learn whether the result came in.
void WaitForSize(GetInfoWND& w)
{
    fw::Ref<FolderSize> task = w.SizeTask();
    if (!task) return;
    testsupport::WaitUntil([&] { return task->State() == fw::Thread::NotRunning; });
}

// Builds a resource fork with a single `vers` resource: six fixed bytes, then two strings, each
// preceded by its length in one byte. For "1.2.3 final" the data is 6 + 1 + 5 + 1 + 11 = 24 bytes.
// That single length byte limits `message` to 255 bytes.
std::string VersResource(const std::string& message)
{
    // The count of 6 keeps the zero bytes: built from the literal alone, the string would end at
    // the first zero, after three bytes.
    std::string data("\x01\x23\x80\x00\x00\x00", 6);
    data += static_cast<char>(5) + std::string("1.2.3") + static_cast<char>(message.size()) + message;
    fw::ResourceFork::Resource r;
    r.type = "vers";
    r.id = 1;
    r.data = data;
    return fw::ResourceFork::Serialize({r});
}

// Pins the state of a window before it is given an item. Later tests lean on these values: "<"
// left in a field means it was never filled in, 472 is the content height the toolbar is measured
// against, and the five menu rows become six once an item brings its own date.
TEST_F(GetInfoTest, AFreshWindowHoldsItsControlsAsBuilt)
{
    auto w = fw::New<GetInfoWND>();
    EXPECT_EQ(std::string(w->Title), "");
    EXPECT_EQ(w->Width(), 364);
    EXPECT_EQ(w->Height(), 472);
    EXPECT_EQ(w->FName()->Text(), "");
    EXPECT_EQ(w->FName()->LimitText(), 255);
    EXPECT_EQ(w->Fmactype()->LimitText(), 4);
    EXPECT_EQ(w->fmaccreator()->LimitText(), 4);
    EXPECT_EQ(w->fcomment()->LimitText(), 0);
    for (const auto& value : {w->fkind(), w->fwhere(), w->fsize(), w->fcreated(), w->fmodified(), w->fvers()}) {
        EXPECT_EQ(value->Text(), "<") << value->Name();
        EXPECT_EQ(value->TextAlign(), fw::StaticText::kAlignLeft) << value->Name();
    }
    for (const auto& label : {w->TLoc(), w->TSize(), w->TCreated(), w->TMod(), w->TVers(), w->TSize1()})
        EXPECT_EQ(label->TextAlign(), fw::StaticText::kAlignRight) << label->Name();
    EXPECT_EQ(w->TSize1()->Text(), "Kind:");
    EXPECT_EQ(w->TLoc()->Text(), "Where:");
    EXPECT_EQ(w->TType()->Text(), "Mac Type");
    for (const auto& pop : {w->CPop(), w->MPOP(), w->SCodesPop()}) EXPECT_EQ(pop->ListIndex(), -1);
    EXPECT_EQ(w->SCodesPop()->ListCount(), 0);
    EXPECT_EQ(w->CPop()->ListCount(), 5);
    // No date row before an item is shown.
    EXPECT_EQ(w->CPop()->List(1), "Today's Date");
    EXPECT_EQ(w->CPop()->List(2), "Date Modified");
    EXPECT_EQ(w->MPOP()->List(2), "Date Created");
    EXPECT_EQ(w->MPOP()->List(4), "Other...");
    for (const auto& hidden : {w->TVers(), w->fvers()}) EXPECT_FALSE(hidden->Visible());
    EXPECT_FALSE(w->extvis()->Visible());
    for (const auto& flag : {w->hasbundle(), w->namelocked(), w->isstationary(), w->isalias(), w->hascustomicon(),
                             w->hasbeeninited(), w->hasnoinits(), w->isshared()}) {
        EXPECT_FALSE(flag->Visible()) << flag->Name();
        EXPECT_FALSE(flag->Value()) << flag->Name();
    }
    EXPECT_TRUE(w->PushButton1()->Default());
    EXPECT_TRUE(w->PushButton2()->Cancel());
    EXPECT_TRUE(w->PushButton3()->Cancel());
    // Being built is enough to be listed, with no `Show` on the window; the `Close` at the end of
    // this test takes it out again.
    EXPECT_TRUE(Listed(*w));

    // The toolbar, in creation order, every item enabled and with its image.
    std::vector<std::string> names;
    for (const auto& m : fw::ToolbarItems(*w)) names.push_back(m->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"ToolbarItem8", "ToolbarItem1", "ToolbarItem2", "ToolbarItem4",
                                               "StandardToolbarItem1", "ToolbarItem6"}));
    EXPECT_EQ(w->ToolbarItem8()->Caption(), "Get Finder Info");
    EXPECT_EQ(w->ToolbarItem6()->Caption(), "Move To Trash");
    EXPECT_EQ(w->StandardToolbarItem1()->Type(), fw::StandardToolbarItem::kTypeFlexibleSpace);
    // The flexible space is left out here, since it is checked by its type alone.
    for (const auto& t :
         {w->ToolbarItem8(), w->ToolbarItem1(), w->ToolbarItem2(), w->ToolbarItem4(), w->ToolbarItem6()}) {
        // Asserted, not just expected, because the next two lines go through this pointer.
        ASSERT_NE(t->action(), nullptr);
        EXPECT_TRUE(t->action()->isEnabled()) << t->Name;
        EXPECT_FALSE(t->action()->icon().isNull()) << t->Name;
    }

    // Another window has controls of its own.
    auto other = fw::New<GetInfoWND>();
    // Compares addresses: equal ones would mean two windows share a control, so that filling one
    // would change the other.
    EXPECT_NE(other->FName().get(), w->FName().get());
    EXPECT_EQ(other->TSize1()->Text(), "Kind:");
    w->Close();
    EXPECT_FALSE(Listed(*w));
}

// Shows one new window per item, with sizes at the edges of the units, names that hide an item or
// cannot be shown as they are, and items that are not regular files. All of them count as files
// here, so the file rows must be visible, even for the link and the fifo.
TEST_F(GetInfoTest, ShowsEachKindOfItem)
{
    // One byte apart, these two straddle the change of unit: 1023 is still given in bytes, 1024
    // becomes "1 K".
    testfs::WriteFile(dir / "small", std::string(1023, 'a'));
    testfs::WriteFile(dir / "onek", std::string(1024, 'a'));
    {
        // `ftruncate` extends the empty file to 5 * 1024 * 1024 * 1024 = 5368709120 bytes without
        // writing data. The size is beyond 32 bits, so a value cut to that width would not come
        // out as "5 GB".
        const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);
        ::close(fd);
    }
    testfs::WriteFile(dir / ".dot", "x");
    testfs::WriteFile(dir / "listed", "x");
    // A `.hidden` file names its neighbours to hide, one per line, so "listed" must show as not
    // visible although its own name has no leading dot.
    testfs::WriteFile(dir / ".hidden", "listed\n");
    // The byte 0xff is never valid in UTF-8. The window is expected to show the replacement
    // character U+FFFD, the bytes EF BF BD, in its place, while the item is still found by its raw
    // name.
    testfs::WriteFile(dir / "bad\xff", "x");
    testfs::MakeLink(dir / "small", dir / "link");
    testfs::MakeFifo(dir / "fifo");
    struct Case {
        std::string name;
        std::string size;
        std::string shownName;
        bool visible;
    };
    // The link's size is the length of the path stored in it, not the 1023 bytes of its target,
    // which shows that the link itself is read and not followed.
    const Case cases[] = {
        {"small", "1023 bytes", "small", true},
        {"onek", "1 K", "onek", true},
        {"sparse", "5 GB", "sparse", true},
        {".dot", "1 bytes", ".dot", false},
        {"listed", "1 bytes", "listed", false},
        {"bad\xff", "1 bytes", "bad\xEF\xBF\xBD", true},
        {"link", std::to_string((dir / "small").size()) + " bytes", "link", true},
        {"fifo", "0 bytes", "fifo", true},
    };
    for (const Case& c : cases) {
        auto w = Show(dir / c.name);
        EXPECT_EQ(w->fsize()->Text(), c.size) << c.name;
        EXPECT_EQ(w->FName()->Text(), c.shownName) << c.name;
        EXPECT_EQ(std::string(w->Title), c.shownName) << c.name;
        EXPECT_EQ(w->fwhere()->Text(), dir.path()) << c.name;
        EXPECT_EQ(w->fvisible()->Value(), c.visible) << c.name;
        for (const auto& fileRow : {w->TType(), w->TCreator()}) EXPECT_TRUE(fileRow->Visible()) << c.name;
        EXPECT_TRUE(w->flocked()->Visible()) << c.name;
        EXPECT_TRUE(w->extvis()->Visible()) << c.name;
        EXPECT_FALSE(w->TVers()->Visible()) << c.name;
        EXPECT_NE(w->fcreated()->Text(), "<") << c.name;
        // Row 0 of each menu is the item's own date, placed before the fixed rows, and must match
        // the text in the window exactly.
        EXPECT_EQ(w->CPop()->List(0), w->fcreated()->Text()) << c.name;
        EXPECT_EQ(w->MPOP()->List(0), w->fmodified()->Text()) << c.name;
        w->Close();
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
}

TEST_F(GetInfoTest, AFolderShowsItsSizeOnceTheWalkEnds)
{
    // The walk should count the file and the subfolder but not `f` itself, hence "for 2 Items".
    testfs::MakeDir(dir / "f");
    testfs::WriteFile(dir / "f/a", std::string(5000, 'a'));
    testfs::MakeDir(dir / "f/sub");
    auto w = Show(dir / "f");
    // Read before any waiting, since this text gives way to the size once the walk ends.
    EXPECT_EQ(w->fsize()->Text(), "Calculating Size...");
    for (const auto& hidden : {w->TType(), w->TCreator(), w->rforksize(), w->dforksize()})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    EXPECT_FALSE(w->flocked()->Visible());
    EXPECT_FALSE(w->extvis()->Visible());
    EXPECT_FALSE(w->Fmactype()->Visible());
    WaitForSize(*w);
    EXPECT_NE(w->fsize()->Text().find("for 2 Items"), std::string::npos) << w->fsize()->Text();
}

TEST_F(GetInfoTest, AVolumeShowsItsSpaceAndNoFileRows)
{
    // `unshare -m` gives the child its own mount namespace, so the tmpfs never appears in the
    // mounts of the system running the tests.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::MakeDir(dir / "vol");
    if (!testfs::MountTmpfs(dir / "vol", "size=4m")) return testfs::SkipInChild("tmpfs mount failed");
    auto w = Show(dir / "vol");
    EXPECT_NE(w->fsize()->Text().find(" of which "), std::string::npos) << w->fsize()->Text();
    EXPECT_NE(w->fsize()->Text().find(" are free"), std::string::npos) << w->fsize()->Text();
    // A volume is placed on the Desktop rather than at its mount path; the path is used only when
    // there is no Desktop folder, as a later test checks.
    EXPECT_EQ(w->fwhere()->Text(), "Desktop");
    for (const auto& hidden : {w->TType(), w->TCreator(), w->rforksize(), w->dforksize(), w->TVers()})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    EXPECT_FALSE(w->flocked()->Visible());
    EXPECT_EQ(w->SizeTask(), nullptr) << "a volume is not walked";
}

// Get Info waits on no disk: while the status read of the item hangs (a volume whose server
// went away), it reads on a worker and the window's timers run; once the read is done, the
// window shows the item: a volume (a file system of its own) with its space, and a file.
TEST_F(GetInfoTest, ShowingAnItemWaitsOnNoDisk)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::MakeDir(dir / "vol");
    if (!testfs::MountTmpfs(dir / "vol", "size=4m")) return testfs::SkipInChild("tmpfs mount failed");
    testfs::WriteFile(dir / "file.txt", "abc");
    struct Case {
        std::string path, name, size;   // `size`: a part of the size shown
    };
    for (const Case& c : {Case{dir / "vol", "vol", " are free"}, Case{dir / "file.txt", "file.txt", "3 bytes"}}) {
        SCOPED_TRACE(c.name);
        auto w = fw::New<GetInfoWND>();
        {
            // The watch lives only in this block. `ActWhileHeld` gives the window its item while
            // the status read is held, and the texts are checked after the block, with the read
            // let go.
            testsupport::StatWatch watch(c.path);
            EXPECT_TRUE(watch.ActWhileHeld([&] { w->GetFileInfo(fw::FolderItem::FromPath(c.path)); }))
                << "the item was not read on a worker";
        }
        EXPECT_EQ(w->FName()->Text(), c.name);
        EXPECT_NE(w->fsize()->Text().find(c.size), std::string::npos) << w->fsize()->Text();
        w->Close();
    }
}

// The shown window draws its item from what workers read: while the status read of the item
// hangs, the window's own thread reads nothing of it, for the icon or the proxy either, and its
// timers run; once the read is done, the window shows the item with its icon.
TEST_F(GetInfoTest, TheShownWindowDrawsItsItemFromWorkerReads)
{
    const std::string held = dir / "file.txt";
    testfs::WriteFile(held, "abc");
    auto w = fw::New<GetInfoWND>();
    w->Show();
    {
        testsupport::StatWatch watch(held);
        EXPECT_TRUE(watch.ActWhileHeld([&] { w->GetFileInfo(fw::FolderItem::FromPath(held)); }))
            << "the item was not read on a worker";
        // Each drawing looks for the icon's item afresh; the picture shows it once that is in.
        ASSERT_TRUE(testsupport::PaintedWithLooks(*w, *w->ficon()));
        // Saved while the watch is still alive, so that reads made by this drawing are counted in
        // the check below too.
        ASSERT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("getinfo-held")));
        // `rfind` from position 0 returns 0 only when `path` begins with `held`, so this also
        // catches longer paths that start the same way.
        for (const std::string& path : watch.OnWindowThread())
            EXPECT_NE(path.rfind(held, 0), 0u) << "the window's thread read " << path;
    }
    EXPECT_EQ(w->FName()->Text(), "file.txt");
    w->Close();
}

// Root reads every folder, so the unreadable one is made by an ordinary user.
TEST_F(GetInfoTest, AnUnreadableFolderShowsTheUnknownSize)
{
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    // Permission bits do not stop root, so the folder would be read after all and the check would
    // mean nothing.
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    testfs::MakeDir(dir / "closed");
    testfs::WriteFile(dir / "closed/inside", "x");
    // The file has to go in first, as nothing can be created in the folder once its mode is 0. The
    // mode is put back at the end of the test.
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    auto w = Show(dir / "closed");
    WaitForSize(*w);
    EXPECT_EQ(w->fsize()->Text(), "- -");
    ::chmod((dir / "closed").c_str(), 0755);
}

// The resource fork travels in a sidecar named "._" plus the file's name. The row must show the
// second string of the resource, "1.2.3 final", not the shorter "1.2.3". A sidecar that cannot be
// parsed leaves the row hidden.
TEST_F(GetInfoTest, AVersionResourceShowsTheVersionRow)
{
    testfs::WriteFile(dir / "app", "data");
    testfs::WriteFile(dir / "._app", testfs::AppleDouble(VersResource("1.2.3 final")));
    testfs::WriteFile(dir / "broken", "data");
    testfs::WriteFile(dir / "._broken", testfs::BigEndian32(0x00051607) + "garbage");
    auto w = Show(dir / "app");
    EXPECT_TRUE(w->TVers()->Visible());
    EXPECT_TRUE(w->fvers()->Visible());
    EXPECT_EQ(w->TVers()->Text(), "Version:");
    EXPECT_EQ(w->fvers()->Text(), "1.2.3 final");
    auto broken = Show(dir / "broken");
    EXPECT_FALSE(broken->TVers()->Visible());
}

// A missing item, or one deleted since it was chosen, gives the message and leaves the window
// as it was: a new window as built, the shared one with the previous item and its size.
TEST_F(GetInfoTest, AMissingItemGivesTheMessageAndChangesNothing)
{
    auto w = Show(dir / "missing");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("could not be found"), std::string::npos);
    EXPECT_EQ(w->fsize()->Text(), "<");
    EXPECT_EQ(w->FName()->Text(), "");
    EXPECT_EQ(std::string(w->Title), "");
    EXPECT_EQ(w->CurrFolder, nullptr);

    testfs::WriteFile(dir / "kept.txt", "kk");
    testfs::WriteFile(dir / "doomed.txt", "d");
    // The order matters: the item is taken while the file exists and the file is deleted
    // afterwards, so the window gets an item that was valid when chosen.
    const auto doomed = fw::FolderItem::FromPath(dir / "doomed.txt");
    ASSERT_EQ(::unlink((dir / "doomed.txt").c_str()), 0);
    auto shared = GetInfoWND::Instance();
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / "kept.txt"));
    // Emptied so that the count of one below belongs to the call for the deleted item alone.
    boxes.texts.clear();
    shared->GetFileInfo(doomed);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("You can not get the file info for the selected item because it could not be found."),
              std::string::npos);
    EXPECT_EQ(shared->fsize()->Text(), "2 bytes");
    EXPECT_EQ(shared->FName()->Text(), "kept.txt");
    EXPECT_EQ(std::string(shared->Title), "kept.txt");
}

// With no Desktop folder (none in the home, none named in the user's folders), a volume shows
// where it is mounted, and the rest of the window is filled as usual.
TEST_F(GetInfoTest, WithoutADesktopFolderAVolumeShowsWhereItIsMounted)
{
    ASSERT_EQ(::rmdir((dir / "Desktop").c_str()), 0);
    ASSERT_EQ(::unlink((dir / "config/user-dirs.dirs").c_str()), 0);
    // Confirms the setup: if a Desktop folder were still found, the window would show "Desktop"
    // and the fallback would go untested.
    ASSERT_EQ(fw::SpecialFolder::Desktop(), nullptr);
    auto w = Show("/");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    EXPECT_EQ(w->fwhere()->Text(), "/");
    EXPECT_NE(w->fsize()->Text().find(" are free"), std::string::npos) << w->fsize()->Text();
    EXPECT_NE(w->fmodified()->Text(), "<");
    EXPECT_FALSE(w->TType()->Visible());
    EXPECT_NE(w->CurrFolder, nullptr);
}

TEST_F(GetInfoTest, TheSharedWindowShowsOneItemAtATime)
{
    testfs::WriteFile(dir / "a.txt", "aa");
    testfs::MakeDir(dir / "folder");
    testfs::WriteFile(dir / "folder/x", std::string(9000, 'x'));
    testfs::WriteFile(dir / "b.txt", "bbb");
    auto shared = GetInfoWND::Instance();
    EXPECT_EQ(GetInfoWND::Instance().get(), shared.get());
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / "a.txt"));
    // b.txt comes while the folder's walk is held on its worker; the walk then ends, and its
    // size never lands on b.txt.
    fw::HoldWorkerAt(1);
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / "folder"));
    // Taken before `b.txt` is shown, because the window may then let go of this task while the
    // test still has to wait for its end.
    fw::Ref<FolderSize> folderTask = shared->SizeTask();
    // The result is kept and asserted only after `ReleaseWorker`. A failing assertion here would
    // leave the test with the worker still held.
    const bool held = testsupport::WaitUntil([] { return fw::WorkerHeld(); });
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / "b.txt"));
    fw::ReleaseWorker();
    ASSERT_NE(folderTask, nullptr);
    ASSERT_TRUE(held) << "the walk never reached its worker";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return folderTask->State() == fw::Thread::NotRunning; }));
    EXPECT_EQ(shared->fsize()->Text(), "3 bytes");
    EXPECT_EQ(std::string(shared->Title), "b.txt");
    // Three items have been shown by now, yet there are six rows and not eight: each item's date
    // replaces the previous one instead of adding a row.
    EXPECT_EQ(shared->CPop()->ListCount(), 6);
    EXPECT_EQ(shared->MPOP()->ListCount(), 6);
    EXPECT_EQ(shared->TSize1()->Text(), "Kind:");
    // The folder hid the file rows; the file shows them again.
    EXPECT_TRUE(shared->TType()->Visible());
    EXPECT_TRUE(shared->flocked()->Visible());
    EXPECT_TRUE(shared->extvis()->Visible());
    shared->Close();
    // Closing ends the shared window's role, so the next `Instance` gives a different window.
    EXPECT_NE(GetInfoWND::Instance().get(), shared.get());
}

TEST_F(GetInfoTest, ClosingDuringAWalkWritesNothing)
{
    testfs::MakeDir(dir / "big");
    for (int i = 0; i < 20; ++i) testfs::WriteFile(dir / ("big/" + std::to_string(i)), "x");
    // The walk is held on its worker once it has the folder open; the window closes then.
    fw::HoldWorkerAt(1);
    auto w = Show(dir / "big");
    fw::Ref<FolderSize> task = w->SizeTask();
    ASSERT_NE(task, nullptr);
    // The label is fetched before the window closes, so that its text can still be read
    // afterwards; a late write by the walk would show up there.
    fw::Ref<fw::StaticText> label = w->fsize();
    const bool held = testsupport::WaitUntil([] { return fw::WorkerHeld(); });
    w->Close();
    fw::ReleaseWorker();
    ASSERT_TRUE(held) << "the walk never reached its worker";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return task->State() == fw::Thread::NotRunning; }));
    EXPECT_EQ(label->Text(), "Calculating Size...");
}

TEST_F(GetInfoTest, EveryToolbarItemShowsWithinTheWindowsWidth)
{
    testfs::WriteFile(dir / "Report.txt", "r");
    auto w = Show(dir / "Report.txt");
    w->Show();
    QMainWindow* host = w->host();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->width(), 364);
    // Applies any pending layout at once, so the positions measured below are current without
    // waiting for the event loop.
    if (QLayout* l = host->layout()) l->activate();
    QToolBar* bar = fw::WindowToolbar(*w);
    ASSERT_NE(bar, nullptr);
    if (QLayout* l = bar->layout()) l->activate();
    for (const auto& t :
         {w->ToolbarItem8(), w->ToolbarItem1(), w->ToolbarItem2(), w->ToolbarItem4(), w->ToolbarItem6()}) {
        QWidget* button = bar->widgetForAction(t->action());
        ASSERT_NE(button, nullptr) << t->Name;
        EXPECT_TRUE(button->isVisible()) << t->Name;
        // `mapTo` turns the button's top left corner into the window's coordinates. A button can
        // be visible and still reach past the edge, so the whole rectangle is tested against the
        // window's.
        const QRect inHost(button->mapTo(host, QPoint(0, 0)), button->size());
        EXPECT_TRUE(host->rect().contains(inHost)) << t->Name;
        // The caption keeps the program's text; only its picture on the button may break.
        EXPECT_EQ(t->action()->text().toStdString(), t->Caption()) << t->Name;
    }
    // Qt's overflow button shows only when some item did not fit.
    for (QToolButton* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(b->isVisible());
}

TEST_F(GetInfoTest, PictureOfAFileWithItsVersionAndOfAFolderBeingSized)
{
    testfs::WriteFile(dir / "Report.txt", std::string(4000, 'r'));
    testfs::WriteFile(dir / "._Report.txt", testfs::AppleDouble(VersResource("Report 1.2.3, all rights kept")));
    auto file = Show(dir / "Report.txt");
    file->fcomment()->Text = std::string("A comment");
    file->Show();
    // The icon shows once a worker has looked at its item.
    ASSERT_TRUE(testsupport::PaintedWithLooks(*file, *file->ficon()));
    const std::string filePng = fw::test::BuildFolderPNG("getinfo-file");
    ASSERT_TRUE(fw::test::SavePNG(*file, filePng));
    // The saved file is read back to measure what was really drawn: the content alone is 472 high,
    // so anything above that comes from the toolbar.
    QImage shot(QString::fromStdString(filePng));
    EXPECT_GT(shot.height(), 472) << "the toolbar stands above the content";

    // The folder's picture is taken without waiting for its walk, and for that reason no size text
    // is checked.
    testfs::MakeDir(dir / "Projects");
    auto folder = Show(dir / "Projects");
    folder->Show();
    ASSERT_TRUE(testsupport::PaintedWithLooks(*folder, *folder->ficon()));
    ASSERT_TRUE(fw::test::SavePNG(*folder, fw::test::BuildFolderPNG("getinfo-folder")));
}

}   // namespace
