#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWindow>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "extras/delete/DeleteWND.h"
#include "fs/CopyWND.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/LooksIn.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"
#include "support/ToolWorld.h"

namespace {

using Items = fw::Array<fw::Ref<fw::FolderItem>>;
using Names = std::vector<std::string>;

const char* const kRefusal = " is a volume. A volume can not be deleted or moved to the Trash.";

// A folder "src" of files f1..f4, a folder "dir" with "dir/child", and one browser window in
// front; the delete window's confirmation answers `answer`.
class DeleteWindow : public tooltest::ToolWorld {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        src = *home / "src";
        testfs::MakeDir(src);
        for (const char* n : {"f1", "f2", "f3", "f4"}) testfs::WriteFile(src + "/" + n, n);
        testfs::MakeDir(src + "/dir");
        testfs::WriteFile(src + "/dir/child", "child");
        browser = host.AddWindow();
        DeleteWND::SetConfirmForTesting([this](const std::string& text) {
            asked.push_back(text);
            return answer;
        });
        w = DeleteWND::Instance();
        w->SetBrowserWindow(browser.get());
    }
    void TearDown() override
    {
        DeleteWND::SetConfirmForTesting(nullptr);
        w = nullptr;
        ToolWorld::TearDown();
    }

    Items ItemsOf(const Names& names) const
    {
        Items items;
        for (const std::string& n : names) items.Append(fw::FolderItem::FromPath(src + "/" + n));
        return items;
    }
    Names Rows() const
    {
        Names names;
        auto list = w->ListBox1();
        for (int32_t row = 0; row < list->ListCount(); ++row) {
            auto f = list->GetFileRef(row);
            names.push_back(f ? f->Name() : "<nil>");
        }
        return names;
    }
    std::vector<std::string>& PaneCalls() { return host.Find(*browser)->paneCalls; }

    std::string src;
    fw::Ref<fw::Window> browser;
    fw::Ref<DeleteWND> w;
    int32_t answer = 1;
    std::vector<std::string> asked;
};

TEST_F(DeleteWindow, LaysOutItsListAndButtons)
{
    EXPECT_EQ(w->Title(), "Delete Items");
    EXPECT_FALSE(w->Visible());
    auto list = w->ListBox1();
    EXPECT_EQ(list->Heading(-1), "Name\tDate Created\tDate Modified\tSize\tKind");
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_TRUE(w->p1()->Default());
    EXPECT_TRUE(w->p2()->Cancel());
    EXPECT_FALSE(w->p3()->Default() || w->p3()->Cancel());
    EXPECT_EQ(w->p1()->Caption(), "Delete");
    EXPECT_EQ(w->p3()->Caption(), "Move To Trash");
    EXPECT_EQ(w->p2()->Caption(), "Cancel");
}

// Items arrive in order; one listed already, gone or dropped twice is not listed again, both
// from a second request and from a drop on the list.
TEST_F(DeleteWindow, ListsEachItemOnceByIdentity)
{
    w->AddItems(ItemsOf({"f2", "f1", "f2", "gone"}));
    EXPECT_EQ(Rows(), (Names{"f2", "f1"}));
    w->AddItems(ItemsOf({"f1", "f3"}));
    EXPECT_EQ(Rows(), (Names{"f2", "f1", "f3"}));
    // The same file by another path (a link to its folder) is the same item.
    testfs::MakeLink(src, *home / "via");
    w->AddItems(Items{fw::FolderItem::FromPath(*home / "via/f3")});
    EXPECT_EQ(Rows(), (Names{"f2", "f1", "f3"}));

    w->Show();
    auto list = w->ListBox1();
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    drag->FolderItem = fw::FolderItem::FromPath(src + "/f4");
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = fw::FolderItem::FromPath(src + "/f1");
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = fw::FolderItem::FromPath(src + "/f4");
    fw::test::DropAt(*w, list->Left + 40, list->Top + 60, drag);
    EXPECT_EQ(Rows(), (Names{"f2", "f1", "f3", "f4"}));

    // A row the list itself took off (its Ctrl+Delete) can come back.
    list->RemoveFile(0);
    ASSERT_EQ(Rows(), (Names{"f1", "f3", "f4"}));
    w->AddItems(ItemsOf({"f2"}));
    EXPECT_EQ(Rows(), (Names{"f1", "f3", "f4", "f2"}));
}

// Only an explicit OK deletes, last row first; the pane is held back and told of the change
// on the way out. Cancel and an alert that could not be shown keep everything.
TEST_F(DeleteWindow, DeletesOnlyAfterAnExplicitOK)
{
    struct Case {
        int32_t answer;
        bool deletes;
    };
    for (const Case c : {Case{2, false}, Case{-108, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        asked.clear();
        PaneCalls().clear();
        w = DeleteWND::Instance();
        w->SetBrowserWindow(browser.get());
        w->AddItems(ItemsOf({"f1", "f3"}));
        w->p1()->Push();
        EXPECT_EQ(asked, (Names{"Are you sure you want to delete the listed file and folders? Once deleted they "
                                "will be unrecoverable."}));
        EXPECT_EQ(testfs::Exists(src + "/f1"), !c.deletes);
        EXPECT_EQ(testfs::Exists(src + "/f3"), !c.deletes);
        EXPECT_TRUE(testfs::Exists(src + "/f2"));
        EXPECT_EQ(w->IsOpen(), !c.deletes);
        EXPECT_EQ(PaneCalls(), c.deletes ? (Names{"noUpdate 1", "noUpdate 0", "notify", "update"}) : Names{});
        if (!c.deletes) {
            EXPECT_EQ(Rows(), (Names{"f1", "f3"}));
        }
    }
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

// A folder listed before its own child goes first (last row first); the child's turn then
// finds nothing and says so, and the rest still goes.
TEST_F(DeleteWindow, AFolderAndItsChildGiveOneMissingItemAndTheRestGoes)
{
    w->AddItems(ItemsOf({"f1", "dir/child", "dir", "f2"}));
    ASSERT_EQ(Rows(), (Names{"f1", "child", "dir", "f2"}));
    w->p1()->Push();
    for (const char* n : {"f1", "f2", "dir"}) EXPECT_FALSE(testfs::Exists(src + "/" + n)) << n;
    ASSERT_EQ(dialogs->texts.size(), 1u) << dialogs->All();
    EXPECT_EQ(dialogs->texts[0].substr(0, 19), "File does not exist");
    EXPECT_TRUE(testfs::Exists(src + "/f3"));
}

// A row stands for the item it was listed as, and only that item goes, by Delete or into the
// Trash: a new file renamed over it, a link put in its place or in its folder's place stays,
// and those rows are named in one message at the end; an item renamed in its folder is found
// and goes, and the new file under its old name stays; two names of one file are two rows,
// and both go.
TEST_F(DeleteWindow, OnlyTheItemsAsListedGo)
{
    auto rename = [](const std::string& from, const std::string& to) {
        ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from;
    };
    for (const bool trash : {false, true}) {
        SCOPED_TRACE(trash ? "Move To Trash" : "Delete");
        const std::string d = src + (trash ? "/t" : "/p");
        testfs::MakeDir(d);
        for (const char* n : {"replaced", "renamed", "tolink", "h1"}) testfs::WriteFile(d + "/" + n, "listed");
        testfs::MakeDir(d + "/folder");
        testfs::WriteFile(d + "/folder/inner", "listed");
        ASSERT_EQ(::link((d + "/h1").c_str(), (d + "/h2").c_str()), 0);
        testfs::MakeDir(d + "/other");
        testfs::WriteFile(d + "/other/inner", "other");

        w = DeleteWND::Instance();
        w->SetBrowserWindow(browser.get());
        Items items;
        for (const char* n : {"replaced", "renamed", "folder/inner", "tolink", "h1", "h2"})
            items.Append(fw::FolderItem::FromPath(d + "/" + n));
        w->AddItems(items);
        EXPECT_EQ(Rows(), (Names{"replaced", "renamed", "inner", "tolink", "h1", "h2"}));

        // Meanwhile, outside the window:
        testfs::WriteFile(d + "/.new", "other");
        rename(d + "/.new", d + "/replaced");
        rename(d + "/renamed", d + "/renamed away");
        testfs::WriteFile(d + "/renamed", "other");
        rename(d + "/folder", d + "/folder away");
        testfs::MakeLink(d + "/other", d + "/folder");
        ASSERT_EQ(::unlink((d + "/tolink").c_str()), 0);
        testfs::MakeLink(d + "/other/inner", d + "/tolink");

        dialogs->texts.clear();
        if (trash) w->p3()->Push();
        else w->p1()->Push();
        EXPECT_FALSE(w->IsOpen());

        for (const char* n : {"replaced", "renamed", "other/inner", "folder/inner", "tolink"})
            EXPECT_EQ(testfs::ReadFile(d + "/" + n), "other") << n;
        EXPECT_EQ(testfs::ReadFile(d + "/folder away/inner"), "listed") << "not in the folder it was listed in";
        for (const char* n : {"renamed away", "h1", "h2"}) EXPECT_FALSE(testfs::Exists(d + "/" + n)) << n;
        // Only what went is in the Trash.
        const testfs::Snapshot inTrash = testfs::Snap(TrashFiles());
        Names trashed;
        for (const auto& [rel, node] : inTrash)
            if (!rel.empty()) trashed.push_back(rel);
        EXPECT_EQ(trashed, trash ? (Names{"h1", "h2", "renamed away"}) : Names{});

        ASSERT_EQ(dialogs->texts.size(), 1u) << dialogs->All();
        const std::string& report = dialogs->texts[0];
        EXPECT_EQ(report.rfind(trash ? "These items were not moved to the Trash" : "These items were not deleted", 0),
                  0u)
            << report;
        for (const char* n : {"/replaced", "/folder/inner", "/tolink"})
            EXPECT_NE(report.find(d + n), std::string::npos) << n << " in " << report;
        for (const char* n : {"/renamed", "/h1", "/h2"}) EXPECT_EQ(report.find(d + n), std::string::npos) << n;
    }
}

// Three folders deleted from the window, their unlinks slowed so that the progress window
// shows: the count it shows only rises, from one folder to the next, and the bar, once it has
// a total, has the whole deletion's and is never past it.
TEST_F(DeleteWindow, SeveralRowsShowOneRisingCount)
{
    if (!testfs::InChild())
        return testfs::RunInChild(
            {"strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat", "-e", "inject=unlinkat:delay_exit=5000"});
    const Names folders = {"a", "b", "c"};
    constexpr size_t kFiles = 120;
    for (const std::string& f : folders) {
        testfs::MakeDir(src + "/" + f);
        for (size_t i = 0; i < kFiles; ++i) testfs::WriteFile(src + "/" + f + "/f" + std::to_string(i), "x");
    }
    const size_t total = folders.size() * (kFiles + 1);
    w->AddItems(ItemsOf(folders));
    struct Sample {
        size_t count;
        int32_t value, maximum;
    };
    std::vector<Sample> samples;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!CopyWND::InstanceOpen()) return;
        auto progress = CopyWND::Instance();
        const std::string text = progress->s3()->Text();
        if (text.empty()) return;
        const Sample now{std::stoul(text), progress->bar()->Value(), progress->bar()->Maximum()};
        if (samples.empty() || samples.back().count != now.count || samples.back().maximum != now.maximum)
            samples.push_back(now);
    });
    poll.start(2);
    w->p1()->Push();
    poll.stop();
    for (const std::string& f : folders) EXPECT_FALSE(testfs::Exists(src + "/" + f)) << f;
    ASSERT_GE(samples.size(), 2u);
    EXPECT_GT(samples.back().count, kFiles + 1) << "the count went on past the first folder";
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(std::to_string(samples[i].count) + " of " + std::to_string(samples[i].maximum));
        EXPECT_LE(samples[i].count, total);
        if (i > 0) {
            EXPECT_GE(samples[i].count, samples[i - 1].count);
        }
        if (samples[i].maximum == 0) continue;   // no total yet
        EXPECT_EQ(samples[i].maximum, static_cast<int32_t>(total));
        EXPECT_LE(samples[i].value, samples[i].maximum);
    }
}

// A stop key during the first of several rows ends the whole run: a user who stops a delete
// wants nothing more deleted, so the rows after it stay on disk, and the window closes.
TEST_F(DeleteWindow, AStopDuringTheFirstRowKeepsTheRowsAfterIt)
{
    if (!testfs::InChild())
        return testfs::RunInChild(
            {"strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat", "-e", "inject=unlinkat:delay_exit=5000"});
    // Rows go from the last to the first: "slow" first, whose 600 files take three seconds at least.
    testfs::MakeDir(src + "/slow");
    for (int i = 0; i < 600; ++i) testfs::WriteFile(src + "/slow/f" + std::to_string(i), "x");
    w->AddItems(ItemsOf({"f1", "dir", "slow"}));
    ASSERT_EQ(Rows(), (Names{"f1", "dir", "slow"}));
    // Esc in the progress window once it shows, as the user presses it.
    QTimer poke;
    bool sent = false;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (sent || !CopyWND::InstanceOpen()) return;
        sent = true;
        QCoreApplication::postEvent(CopyWND::Instance()->host()->windowHandle(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    poke.start(5);
    testfs::DialogRecorder dialogs;
    w->p1()->Push();
    poke.stop();

    EXPECT_TRUE(sent) << "the progress window appeared";
    EXPECT_TRUE(testfs::Exists(src + "/slow")) << "stopped before its end";
    EXPECT_EQ(testfs::ReadFile(src + "/f1"), "f1");
    EXPECT_EQ(testfs::ReadFile(src + "/dir/child"), "child");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(CopyWND::InstanceOpen());
}

// An emptied list still asks, then tells the pane and closes.
TEST_F(DeleteWindow, AnEmptyListStillNotifiesThePane)
{
    w->AddItems(ItemsOf({"f1"}));
    w->ListBox1()->RemoveFile(0);
    w->p1()->Push();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(PaneCalls(), (Names{"noUpdate 1", "noUpdate 0", "notify", "update"}));
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(testfs::Exists(src + "/f1"));
}

// Escape and Ctrl+. press Cancel: nothing is trashed or deleted.
TEST_F(DeleteWindow, EscapeAndCommandPeriodCancel)
{
    for (const bool period : {false, true}) {
        SCOPED_TRACE(period);
        w = DeleteWND::Instance();
        w->AddItems(ItemsOf({"f1", "f2"}));
        w->Show();
        if (period) fw::test::KeyPress(*w, ".", Qt::ControlModifier);
        else fw::test::KeyPress(*w, std::string(1, fw::Keys::Escape));
        EXPECT_FALSE(w->IsOpen());
        EXPECT_TRUE(testfs::Exists(src + "/f1"));
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_FALSE(testfs::Exists(TrashFiles() + "/f1"));
}

// Move To Trash takes the rows first to last into the Trash, each with its .trashinfo, the
// name that is not UTF-8 by its bytes; no question is asked and the pane is left alone.
TEST_F(DeleteWindow, MoveToTrashMakesTrashEntries)
{
    const std::string raw = "caf\xE9";
    testfs::WriteFile(src + "/" + raw, "raw");
    w->AddItems(ItemsOf({"f1", raw, "dir"}));
    w->p3()->Push();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(PaneCalls().empty());
    EXPECT_FALSE(w->IsOpen());
    for (const std::string& n : {std::string("f1"), raw, std::string("dir")}) {
        EXPECT_FALSE(testfs::Exists(src + "/" + n)) << n;
        EXPECT_TRUE(testfs::Exists(TrashFiles() + "/" + n)) << n;
        const std::string info = testfs::ReadFile(TrashInfo() + "/" + n + ".trashinfo");
        EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    }
    EXPECT_NE(testfs::ReadFile(TrashInfo() + "/" + raw + ".trashinfo").find("caf%E9"), std::string::npos);
    EXPECT_EQ(testfs::ReadFile(TrashFiles() + "/dir/child"), "child");
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

// Adding an item and checking its row before the move to the Trash wait on no disk: while the
// status read of the item hangs (a server that went away), they read on a worker and the
// window's timers run; once the read is done, the item is listed, and then trashed. (The
// window stays hidden, as the opener adds the items before showing it: the list's own drawing
// still looks at its rows.)
TEST_F(DeleteWindow, AddingAndCheckingAnItemWaitOnNoDisk)
{
    {
        testsupport::StatWatch watch(src + "/f1");
        EXPECT_TRUE(watch.ActWhileHeld([&] { w->AddItems(ItemsOf({"f1", "f2"})); })) << "not added on a worker";
    }
    EXPECT_EQ(Rows(), (Names{"f1", "f2"}));
    {
        testsupport::StatWatch watch(src + "/f1");
        EXPECT_TRUE(watch.ActWhileHeld([&] { w->p3()->Push(); })) << "not checked on a worker";
    }
    for (const char* n : {"f1", "f2"}) {
        EXPECT_FALSE(testfs::Exists(src + "/" + n)) << n;
        EXPECT_TRUE(testfs::Exists(TrashFiles() + "/" + n)) << n;
    }
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

// The shown window paints its rows from what workers read: while the status read of a listed
// item hangs, painting reads nothing of it on the window's thread and the window's timers run;
// once it is read, the row shows its icon. A row whose item went meanwhile loses its icon.
TEST_F(DeleteWindow, ItsRowsPaintFromWorkerReads)
{
    w->AddItems(ItemsOf({"f1", "f2"}));
    ASSERT_EQ(Rows(), (Names{"f1", "f2"}));
    w->Show();
    auto list = w->ListBox1();
    {
        const std::string held = src + "/f1";
        testsupport::StatWatch watch(held);
        EXPECT_TRUE(watch.ActWhileHeld([&] { ASSERT_TRUE(testsupport::PaintedWithLooks(*w, *list)); }))
            << "not read on a worker";
        for (const std::string& path : watch.OnWindowThread())
            EXPECT_NE(path.rfind(held, 0), 0u) << "the window's thread read " << path;
    }
    EXPECT_TRUE(list->RowPicture(0));
    EXPECT_TRUE(list->RowPicture(1));
    EXPECT_EQ(list->Cell(0, 0), "f1");
    ASSERT_EQ(::unlink((src + "/f2").c_str()), 0);
    ASSERT_TRUE(testsupport::PaintedWithLooks(*w, *list));
    EXPECT_FALSE(list->RowPicture(1));
    EXPECT_TRUE(list->RowPicture(0));
    EXPECT_EQ(list->Cell(1, 0), "f2");
    w->Close();
}

// A deletion follows no link out of the listed folder and leaves a file system mounted inside
// it alone; that mount point itself, handed over or dropped, is refused with a message.
TEST_F(DeleteWindow, LinksAndMountsInsideKeepTheirFiles)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::MakeDir(*home / "outside");
    testfs::WriteFile(*home / "outside/keep", "keep");
    testfs::MakeLink(*home / "outside", src + "/dir/link");
    testfs::MakeDir(src + "/dir/mnt");
    if (!testfs::MountTmpfs(src + "/dir/mnt", "size=64k")) return testfs::SkipInChild("no tmpfs here");
    testfs::WriteFile(src + "/dir/mnt/inside", "inside");

    w->AddItems(ItemsOf({"dir/mnt"}));
    w->Show();
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    drag->FolderItem = fw::FolderItem::FromPath(src + "/dir/mnt");
    auto list = w->ListBox1();
    fw::test::DropAt(*w, list->Left + 40, list->Top + 60, drag);
    EXPECT_TRUE(Rows().empty());
    ASSERT_EQ(dialogs->texts.size(), 2u) << dialogs->All();
    for (const std::string& t : dialogs->texts) EXPECT_EQ(t, "'mnt'" + std::string(kRefusal) + "\n");
    dialogs->texts.clear();

    w->AddItems(ItemsOf({"dir", "f1"}));
    w->p1()->Push();
    EXPECT_EQ(testfs::ReadFile(*home / "outside/keep"), "keep");
    EXPECT_EQ(testfs::ReadFile(src + "/dir/mnt/inside"), "inside");
    EXPECT_FALSE(testfs::Exists(src + "/dir/link"));
    EXPECT_FALSE(testfs::Exists(src + "/f1"));
    EXPECT_EQ(PaneCalls(), (Names{"noUpdate 1", "noUpdate 0", "notify", "update"}));
}

// A read-only volume has no Trash: each item is reported and stays; nothing is deleted.
TEST_F(DeleteWindow, MoveToTrashOnAReadOnlyMountReportsAndKeepsEachItem)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string ro = *home / "ro";
    testfs::MakeDir(ro);
    if (!testfs::MountTmpfs(ro, "size=64k")) return testfs::SkipInChild("no tmpfs here");
    for (const char* n : {"b1", "b2", "b3"}) testfs::WriteFile(ro + "/" + n, n);
    if (!testfs::RemountReadOnly(ro)) return testfs::SkipInChild("no read-only remount here");
    const auto before = testfs::Snap(ro);
    Items items;
    for (const char* n : {"b1", "b2", "b3"}) items.Append(fw::FolderItem::FromPath(ro + "/" + n));
    w->AddItems(items);
    w->p3()->Push();
    EXPECT_EQ(dialogs->texts.size(), 3u) << dialogs->All();
    EXPECT_EQ(testfs::Diff(before, testfs::Snap(ro)), "");
    EXPECT_FALSE(w->IsOpen());
}

// The opener shows the window as a dialog of the browser window that asked; a second request
// while it shows joins the list.
TEST_F(DeleteWindow, TheOpenerShowsTheWindowOverItsBrowserWindow)
{
    w->Close();
    QCoreApplication::processEvents();
    int32_t shown = 0;
    fw::test::OnModal([&](fw::Window& modal) {
        ++shown;
        auto d = dynamic_cast<DeleteWND*>(&modal);
        ASSERT_NE(d, nullptr);
        DeleteWND::OpenFor(ItemsOf({"f2", "f3"}), *browser);
        EXPECT_EQ(d->ListBox1()->ListCount(), 3);
        // A picture of the window with its rows, for a person to look at.
        ASSERT_TRUE(testsupport::PaintedWithLooks(*d, *d->ListBox1()));
        fw::test::SavePNG(*d, fw::test::BuildFolderPNG("DeleteWND"));
        d->p2()->Push();
    });
    DeleteWND::OpenFor(ItemsOf({"f1", "f2"}), *browser);
    fw::test::OnModal(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(testfs::Exists(src + "/f1"));
}

}   // namespace
