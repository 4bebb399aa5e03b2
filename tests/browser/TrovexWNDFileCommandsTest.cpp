#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/QuickLookPreview.h"
#include "platform/finder/DesktopServices.h"
#include "platform/finder/PreviewWindow.h"
#include "platform/finder/Trash.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

using Names = std::vector<std::string>;

// A window whose file pane shows "src" (f1, f2, f3, the folder "sub" and a file whose name is
// not UTF-8), its Trash the XDG one under the test's data folder, every dialog answered and
// recorded, and every launch and file-manager call recorded instead of made.
class FileCommands : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        src = temp / "src";
        testfs::MakeDir(src);
        for (const char* n : {"f1", "f2", "f3"}) testfs::WriteFile(src + "/" + n, n);
        testfs::WriteFile(src + "/" + kRaw, "raw");
        testfs::MakeDir(src + "/sub");
        testfs::WriteFile(src + "/sub/inner", "inner");
        dialogs = std::make_unique<testfs::DialogRecorder>();
        fw::SetLaunchHandler([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
        previousBus_ =
            finder::SetFileManagerBus({[this](const std::string& method, const std::vector<std::string>& uris) {
                for (const auto& u : uris) fileManager.push_back(method + " " + u);
                return true;
            }});
        pane = win->CanvFileList();
        Show(src);
    }
    void TearDown() override
    {
        finder::SetFileManagerBus(previousBus_);
        fw::SetLaunchHandler(nullptr);
        dialogs.reset();
        pane = nullptr;
        OneWindowTest::TearDown();
    }

    void Show(const std::string& folder)
    {
        pane->ListFolderContents(Item(folder));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() >= 0; }));
        pane->RemoveAllSelections();
        shown = folder;
    }
    // The pane's rows of these names selected, the pane focused.
    void Select(const Names& names)
    {
        win->List1()->HasFocus = false;
        pane->HasFocus = true;
        pane->RemoveAllSelections();
        for (const auto& n : names) {
            const int32_t row = pane->FindFileInList(0, Item(shown + "/" + n));
            ASSERT_GE(row, 0) << n;
            pane->Selected(row, true);
        }
    }
    bool Run(const char* item) { return win->RunMenuHandler(item, -1); }
    std::string TrashDir() const { return DataPath() + "/Trash"; }
    Names Trashed() const
    {
        Names names;
        for (const auto& [path, node] : testfs::Snap(TrashDir() + "/files"))
            if (!path.empty() && path.find('/') == std::string::npos) names.push_back(path);
        return names;
    }

    const std::string kRaw = "caf\xE9";
    std::string src, shown;
    fw::Ref<cFileLister> pane;
    std::unique_ptr<testfs::DialogRecorder> dialogs;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> fileManager;

private:
    finder::FileManagerBus previousBus_;
};

// The selection goes to the Trash, a name that is not UTF-8 by its bytes, each with its
// .trashinfo; only while one of the two views has the keyboard focus.
TEST_F(FileCommands, MoveToTrashMakesTrashEntries)
{
    struct Case {
        const char* name;
        bool paneFocus;
        Names trashed;
    };
    const Case cases[] = {
        {"the search field has the focus", false, {}},
        {"the pane has the focus", true, {"f1", "sub", kRaw}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(src);
        Select({"f1", "sub", kRaw});
        pane->HasFocus = c.paneFocus;
        const int32_t beeps = fw::BeepCount();
        EXPECT_FALSE(Run("FileMoveToTrash"));
        EXPECT_EQ(fw::BeepCount(), beeps);
        Names trashed = Trashed();
        EXPECT_EQ(trashed.size(), c.trashed.size());
        for (const auto& n : c.trashed) {
            EXPECT_FALSE(testfs::Exists(src + "/" + n)) << n;
            EXPECT_TRUE(testfs::Exists(TrashDir() + "/files/" + n)) << n;
            const std::string info = testfs::ReadFile(TrashDir() + "/info/" + n + ".trashinfo");
            EXPECT_NE(info.find("Path=" + finder::EncodeTrashPath(src + "/" + n) + "\n"), std::string::npos) << info;
        }
        EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
    }
    EXPECT_EQ(testfs::ReadFile(TrashDir() + "/files/" + kRaw), "raw");
    EXPECT_EQ(testfs::ReadFile(TrashDir() + "/files/sub/inner"), "inner");
    EXPECT_EQ(testfs::ReadFile(src + "/f2"), "f2");
}

// A volume's root is refused with a word and a beep; the rest of the selection still goes.
TEST_F(FileCommands, MoveToTrashRefusesAVolumeRoot)
{
    pane->InsertFile(Item("/"), 0, 0);
    Select({"f2"});
    pane->Selected(0, true);
    const int32_t beeps = fw::BeepCount();
    Run("FileMoveToTrash");
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    ASSERT_EQ(dialogs->texts.size(), 1u);
    EXPECT_NE(dialogs->texts[0].find("cannot be moved to the Trash"), std::string::npos) << dialogs->texts[0];
    EXPECT_EQ(Trashed(), Names{"f2"});
}

// The folder tree's selection goes when the tree has the focus.
TEST_F(FileCommands, MoveToTrashTakesTheFocusedTreesSelection)
{
    testfs::MakeDir(temp / "tA");
    auto tree = win->List1();
    tree->DeleteAllFiles();
    tree->InsertFile(Item(temp / "tA"), 0, 0);
    tree->SelectAll();
    Select({"f1"});
    tree->HasFocus = true;
    pane->HasFocus = false;
    Run("FileMoveToTrash");
    EXPECT_EQ(Trashed(), Names{"tA"});
    EXPECT_TRUE(testfs::Exists(src + "/f1"));
}

// The command trashes the items that were selected, found by identity first: while the command
// runs (here, while the volume refusal is on screen) a selected item renamed in its folder is
// trashed, not a file another program put under its name; one moved where nothing watches is
// found no longer, and the file under its name is the one selected, as for any record.
TEST_F(FileCommands, MoveToTrashFindsASelectedItemReplacedWhileItRunsByIdentityFirst)
{
    testfs::MakeDir(temp / "elsewhere");
    const struct {
        const char* what;
        const char* movedTo;   // where the original goes, below temp
        const char* trashed;   // what the Trash receives: "original" or "new"
    } cases[] = {
        {"renamed in its folder", "src/f3 renamed", "original"},
        {"moved where nothing watches", "elsewhere/f3", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::WriteFile(src + "/f3", "original");
        Show(src);
        pane->InsertFile(Item("/"), 0, 0);
        Select({"f3"});
        pane->Selected(0, true);
        const auto recorder = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest&) {
            EXPECT_EQ(::rename((src + "/f3").c_str(), (temp / c.movedTo).c_str()), 0);
            testfs::WriteFile(src + "/f3", "new");
            return fw::DialogAnswer{};
        });
        const Names before = Trashed();
        Run("FileMoveToTrash");
        fw::SetDialogAnswererForTesting(recorder);
        Names trashed = Trashed();
        std::erase_if(trashed,
                      [&](const std::string& n) { return std::find(before.begin(), before.end(), n) != before.end(); });
        ASSERT_EQ(trashed.size(), 1u);
        EXPECT_EQ(testfs::ReadFile(TrashDir() + "/files/" + trashed[0]), c.trashed);
        // The other one stays where it is.
        if (std::string(c.trashed) == "original") EXPECT_EQ(testfs::ReadFile(src + "/f3"), "new");
        else EXPECT_EQ(testfs::ReadFile(temp / c.movedTo), "original");
        ::unlink((src + "/f3").c_str());
    }
}

// A read-only volume has no Trash: each item is reported and stays, nothing is deleted.
TEST_F(FileCommands, MoveToTrashOnAReadOnlyMountReportsAndKeepsEachItem)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string ro = temp / "ro";
    testfs::MakeDir(ro);
    if (!testfs::MountTmpfs(ro, "size=64k")) return testfs::SkipInChild("no tmpfs here");
    for (const char* n : {"b1", "b2", "b3"}) testfs::WriteFile(ro + "/" + n, n);
    if (!testfs::RemountReadOnly(ro)) return testfs::SkipInChild("no read-only remount here");
    Show(ro);
    Select({"b1", "b2", "b3"});
    const auto before = testfs::Snap(ro);
    const int32_t beeps = fw::BeepCount();
    Run("FileMoveToTrash");
    EXPECT_EQ(dialogs->texts.size(), 3u) << dialogs->All();
    EXPECT_EQ(fw::BeepCount() - beeps, 3);
    EXPECT_EQ(testfs::Diff(before, testfs::Snap(ro)), "");
    EXPECT_TRUE(Trashed().empty());
}

// Copies beside the originals, folders with what is in them; the originals stay.
TEST_F(FileCommands, DuplicateCopiesBesideTheOriginals)
{
    Select({"f1", "sub", kRaw});
    const auto before = testfs::Snap(src);
    EXPECT_FALSE(Run("FileDuplicate"));
    EXPECT_EQ(testfs::CountContent({src}, "f1"), 2);
    EXPECT_EQ(testfs::CountContent({src}, "raw"), 2);
    EXPECT_EQ(testfs::CountContent({src}, "inner"), 2);
    Names added;
    for (const auto& [path, node] : testfs::Snap(src))
        if (!before.count(path) && path.find('/') == std::string::npos) added.push_back(path);
    EXPECT_EQ(added.size(), 3u);
    for (const auto& [path, node] : before) EXPECT_TRUE(testfs::Exists(src + "/" + path)) << path;
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

// Links beside the originals, each to its original's absolute path.
TEST_F(FileCommands, MakeAliasLinksBesideTheOriginals)
{
    Select({"f1", "sub"});
    EXPECT_FALSE(Run("FileMakeAlias"));
    Names links;
    for (const auto& [path, node] : testfs::Snap(src))
        if (node.type == 'l') links.push_back(node.content);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (Names{src + "/f1", src + "/sub"}));
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

// The pane goes to the folder an alias leads to, or the one holding its file; a broken alias
// beeps; an ordinary item does nothing.
TEST_F(FileCommands, ShowOriginal)
{
    testfs::MakeDir(temp / "other");
    testfs::WriteFile(temp / "other/target", "t");
    testfs::MakeLink(temp / "other", src + "/to-folder");
    testfs::MakeLink(temp / "other/target", src + "/to-file");
    testfs::MakeLink(temp / "gone", src + "/broken");
    struct Case {
        const char* selected;
        std::string current;
        int beeps;
    };
    const Case cases[] = {
        {"to-folder", temp / "other", 0},
        {"to-file", temp / "other", 0},
        {"broken", src, 1},
        {"f1", src, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        TrovexWNDTestAccess::SetCurrFolder(*win, Item(src), true, true);
        Show(src);
        Select({c.selected});
        const int32_t beeps = fw::BeepCount();
        EXPECT_FALSE(Run("FileShowOriginal"));
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
        EXPECT_EQ(Shown(*win), c.current);
        EXPECT_EQ(pane->ShownFolder()->NativePath(), c.current);
    }
}

// Open launches each selected file with its own application, Open With with the chosen one,
// both by argument vector and by the name's bytes; a cancelled choice opens nothing.
TEST_F(FileCommands, OpenAndOpenWithLaunchByArgumentVector)
{
    const std::string app = temp / "viewer";
    testfs::WriteFile(app, "#!/bin/sh\n", 0755);
    struct Case {
        const char* item;
        std::string chosen;
        size_t launches;
    };
    const Case cases[] = {
        {"FileOpen", "", 2},
        {"FileOpenIn", app, 2},
        {"FileOpenIn", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.chosen);
        const auto recorder = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            EXPECT_EQ(r.kind, fw::DialogRequest::Kind::Open);
            EXPECT_EQ(r.filter, "APPL");
            if (!c.chosen.empty()) a.paths = {c.chosen};
            else a.accepted = false;
            return a;
        });
        Select({"f1", kRaw});
        launched.clear();
        EXPECT_FALSE(Run(c.item));
        ASSERT_EQ(launched.size(), c.launches);
        for (const auto& argv : launched) {
            const std::string& last = argv.back();
            EXPECT_TRUE(last == src + "/f1" || last == src + "/" + kRaw) << last;
            if (!c.chosen.empty()) {
                EXPECT_EQ(argv.front(), app);
            }
        }
        fw::SetDialogAnswererForTesting(recorder);
    }
}

// Reveal asks the file manager to show the highest selected item; an invisible one, or no
// selection, beeps instead.
TEST_F(FileCommands, RevealAsksTheFileManager)
{
    testfs::WriteFile(src + "/.dot", "d");
    testfs::WriteFile(src + "/listed", "l");
    testfs::WriteFile(src + "/.hidden", "listed\n");
    MGlobals::ShowInvisibles = true;
    Show(src);
    struct Case {
        Names selected;
        Names calls;
        int beeps;
    };
    const Case cases[] = {
        {{"f1", "f3"}, {"ShowItems " + finder::FileUrl(src + "/f3")}, 0},
        {{kRaw}, {"ShowItems " + finder::FileUrl(src + "/" + kRaw)}, 0},
        {{".dot"}, {}, 1},
        {{"listed"}, {}, 1},
        {{}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.empty() ? "nothing" : c.selected.front());
        Select(c.selected);
        fileManager.clear();
        const int32_t beeps = fw::BeepCount();
        EXPECT_FALSE(Run("FileRevealInFinder"));
        EXPECT_EQ(fileManager, c.calls);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
    }
    MGlobals::ShowInvisibles = false;
}

// Quick Look shows the selection in the platform's preview; without one, a beep.
TEST_F(FileCommands, QuickLookOrBeep)
{
    Select({"f2", "f1"});
    finder::PreviewWindow::Close();
    MGlobals::QL = nullptr;
    int32_t beeps = fw::BeepCount();
    EXPECT_FALSE(Run("ToolsPreviewFile"));
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_FALSE(finder::PreviewWindow::IsOpen());

    MGlobals::QL = fw::New<QuickLookPreview>();
    beeps = fw::BeepCount();
    EXPECT_FALSE(Run("ToolsPreviewFile"));
    EXPECT_TRUE(testsupport::WaitUntil([] { return finder::PreviewWindow::IsOpen(); }));
    EXPECT_EQ(finder::PreviewWindow::ShownPaths(), (Names{src + "/f2", src + "/f1"})) << "in selection order";
    EXPECT_EQ(fw::BeepCount(), beeps);
    finder::PreviewWindow::Close();
    MGlobals::QL = nullptr;
}

// A window that records what the shelf is given.
class ShelfRecordingWND : public TrovexWND {
public:
    using TrovexWND::TrovexWND;
    void AddLink(fw::Ref<fw::FolderItem> item, bool allWindows, int32_t index) override
    {
        added.push_back(fw::fsys::BaseName(item->NativePath()) + (allWindows ? " all " : " one ") +
                        std::to_string(index));
    }
    Names added;
};

// Every selected item goes on the shelf of every window, in snapshot order.
TEST_F(FileCommands, AddToShelfHandsOnEachItem)
{
    auto w = fw::New<ShelfRecordingWND>(false);
    auto p = w->CanvFileList();
    p->ListFolderContents(Item(src));
    w->List1()->HasFocus = false;
    p->HasFocus = true;
    for (const char* n : {"f1", "sub"}) p->Selected(p->FindFileInList(0, Item(src + "/" + n)), true);
    EXPECT_FALSE(w->RunMenuHandler("FileAddToShelf", -1));
    ASSERT_EQ(w->added.size(), 2u);
    EXPECT_EQ(w->added, (Names{"sub all -1", "f1 all -1"}));
    w->Close();
}

}   // namespace
