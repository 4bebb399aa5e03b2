// A command acts on the item the user selected, never on another one that took its name or its
// inode since the pane was listed: each command against each way the disk can change under a
// selected row (the folder watch kept out, as when it has not reported yet).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PaneFixture.h"
#include "controls/RenameCell.h"
#include "fs/FolderNotification.h"
#include "fs/QuickLookPreview.h"
#include "platform/finder/PreviewWindow.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

namespace ft = fw::test;

// The selected item is `it` in a folder of its own, with `elsewhere` beside it.
struct Swap {
    const char* what;
    bool folder;   // `it` is a folder, else a file
    // Changes the disk; False when the case needs a freed inode handed on and the file system
    // did not.
    std::function<bool(const std::string& at, uint64_t ino)> apply;
    const char* actsOn;   // the name the original has afterwards when commands act on it, "" for none
};

void Rename(const std::string& from, const std::string& to) { ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0); }
void NewFile(const std::string& path) { testfs::WriteFile(path, "new"); }
void NewFolder(const std::string& path) { testfs::MakeDir(path); }

const Swap kSwaps[] = {
    {"moved away, a new file under its name", false,
     [](const std::string& at, uint64_t) {
         Rename(at + "/it", at + "/elsewhere/it");
         NewFile(at + "/it");
         return true;
     },
     ""},
    {"renamed, a new file under its name", false,
     [](const std::string& at, uint64_t) {
         Rename(at + "/it", at + "/renamed");
         NewFile(at + "/it");
         return true;
     },
     "renamed"},
    {"deleted, a new folder elsewhere takes its inode", false,
     [](const std::string& at, uint64_t ino) {
         EXPECT_EQ(::unlink((at + "/it").c_str()), 0);
         return testfs::MakeReusingInode(ino, at + "/elsewhere/new", NewFolder);
     },
     ""},
    {"folder replaced by a link that takes its inode", true,
     [](const std::string& at, uint64_t ino) {
         EXPECT_EQ(::rmdir((at + "/it").c_str()), 0);
         return testfs::MakeReusingInode(ino, at + "/it",
                                         [&at](const std::string& p) { testfs::MakeLink(at + "/elsewhere", p); });
     },
     ""},
};

class SelectedItemIdentity : public PaneTestBase<> {
protected:
    void SetUp() override
    {
        PaneTestBase::SetUp();
        fw::SetLaunchHandler([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return 0;
        });
    }
    void TearDown() override
    {
        fw::SetLaunchHandler(nullptr);
        finder::PreviewWindow::Close();
        MGlobals::QL = nullptr;
        PaneTestBase::TearDown();
    }

    // A fresh folder for one case, shown in the pane with `it` selected and the pane focused;
    // the pane no longer hears of changes, as before the watch reports them.
    std::string Prepare(bool folder)
    {
        const std::string at = FixturePath() + "/case" + std::to_string(cases_++);
        testfs::MakeDir(at);
        testfs::MakeDir(at + "/elsewhere");
        testfs::WriteFile(at + "/elsewhere/inside", "inside");
        testfs::MakeDir(at + "/pasted");
        if (folder) testfs::MakeDir(at + "/it");
        else testfs::WriteFile(at + "/it", "it");
        Show(at);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return IndexOf("it") >= 0; }));
        if (Pane()->DirChanged) Pane()->DirChanged->SetList(nullptr);
        w->List1()->HasFocus = false;
        Pane()->SetFocus();
        Select("it");
        return at;
    }

    std::vector<std::string> launched;

private:
    int cases_ = 0;
};

// What one command did: the name of the item it acted on ("" for none), read from the disk or
// from what it handed on. `at` is the case's folder; the command runs after `swap`.
struct Command {
    const char* what;
    std::function<std::string(TrovexWND& w, const std::string& at, const std::function<void()>& swap)> run;
};

std::string Base(const std::string& path) { return fw::fsys::BaseName(path); }

// The names in `folder` not in `before`.
std::vector<std::string> Added(const testfs::Snapshot& before, const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& [path, node] : testfs::Snap(folder))
        if (!path.empty() && path.find('/') == std::string::npos && !before.count(path)) out.push_back(path);
    return out;
}

// The one name of the case's folder that went away, "" for none.
std::string Removed(const testfs::Snapshot& before, const std::string& at)
{
    const auto after = testfs::Snap(at);
    std::string gone;
    for (const auto& [path, node] : before)
        if (!path.empty() && path.find('/') == std::string::npos && !after.count(path)) gone += path;
    return gone;
}

TEST_F(SelectedItemIdentity, CommandsActOnlyOnTheSelectedItem)
{
    const std::string trash = FixturePath() + "/../.local/share/Trash/files";
    const Command commands[] = {
        {"Move To Trash",
         [&](TrovexWND& win, const std::string&, const std::function<void()>& swap) {
             const auto before = testfs::Snap(trash);
             swap();
             win.RunMenuHandler("FileMoveToTrash", -1);
             const auto added = Added(before, trash);
             return added.empty() ? std::string() : added.front();
         }},
        {"Permanently Delete",
         [&](TrovexWND& win, const std::string& at, const std::function<void()>& swap) {
             testfs::DialogRecorder yes(1);
             swap();
             const auto before = testfs::Snap(at);
             win.RunMenuHandler("ToolsPermanentlyDelete", -1);
             return Removed(before, at);
         }},
        {"Open",
         [&](TrovexWND& win, const std::string& at, const std::function<void()>& swap) {
             launched.clear();
             swap();
             win.RunMenuHandler("FileOpen", -1);
             // A folder opens in the pane.
             if (launched.empty()) return Shown() == at ? std::string() : Base(Shown());
             return Base(launched.front());
         }},
        {"Copy and Paste",
         [&](TrovexWND& win, const std::string& at, const std::function<void()>& swap) {
             swap();
             win.ToPasteFiles(false);
             win.PasteFiles(fw::FolderItem::FromPath(at + "/pasted"));
             const auto added = Added({}, at + "/pasted");
             // The copy has the original's bytes, not the new file's.
             if (!added.empty() && testfs::ReadFile(at + "/pasted/" + added.front()) == "new")
                 return std::string("new");
             return added.empty() ? std::string() : added.front();
         }},
        {"Quick Look",
         [&](TrovexWND& win, const std::string&, const std::function<void()>& swap) {
             MGlobals::QL = fw::New<QuickLookPreview>();
             swap();
             win.RunMenuHandler("ToolsPreviewFile", -1);
             EXPECT_TRUE(testsupport::WaitUntil([] { return MGlobals::QL->State() == fw::Thread::NotRunning; }));
             const auto shown =
                 finder::PreviewWindow::IsOpen() ? finder::PreviewWindow::ShownPaths() : std::vector<std::string>();
             finder::PreviewWindow::Close();
             MGlobals::QL = nullptr;
             return shown.empty() ? std::string() : Base(shown.front());
         }},
        {"the contextual menu's snapshot",
         [&](TrovexWND&, const std::string&, const std::function<void()>& swap) {
             swap();
             const auto file = Pane()->GetFileRef(Pane()->ListIndex());
             return file ? Base(file->NativePath()) : std::string();
         }},
        {"a rename typed after the change",
         [&](TrovexWND& win, const std::string& at, const std::function<void()>& swap) {
             testfs::DialogRecorder dialogs;
             ft::KeyPress(win, std::string(1, fw::Keys::Return));
             EXPECT_TRUE(win.EditableCell1()->Visible());
             swap();
             ft::TypeText(win, "typed");
             ft::KeyPress(win, std::string(1, fw::Keys::Return));
             // Which item now has the typed name: by its bytes, the original (renamed since) or
             // the new file.
             if (!testfs::Exists(at + "/typed")) return std::string();
             const std::string bytes = testfs::ReadFile(at + "/typed");
             return std::string(bytes == "it" ? "renamed" : bytes == "new" ? "it" : "?");
         }},
    };

    std::string untested;
    for (const auto& command : commands) {
        for (const auto& swap : kSwaps) {
            SCOPED_TRACE(std::string(command.what) + ", " + swap.what);
            std::string at, acted;
            bool applied = false;
            // Another process may take a freed inode first: the case is then set up again.
            for (int attempt = 0; attempt < 8 && !applied; ++attempt) {
                at = Prepare(swap.folder);
                const uint64_t ino = testfs::LStat(at + "/it").st_ino;
                acted = command.run(*w, at, [&] { applied = swap.apply(at, ino); });
            }
            if (!applied) {
                untested += std::string("\n") + command.what + ", " + swap.what;
                continue;
            }
            EXPECT_EQ(acted, swap.actsOn);
            // What took the name or the inode is untouched.
            if (swap.folder) {
                EXPECT_EQ(testfs::ReadFile(at + "/elsewhere/inside"), "inside");
                EXPECT_TRUE(S_ISLNK(testfs::LStat(at + "/it").st_mode));
            } else if (testfs::Exists(at + "/it")) {
                EXPECT_EQ(testfs::ReadFile(at + "/it"), "new");
            } else {
                EXPECT_TRUE(S_ISDIR(testfs::LStat(at + "/elsewhere/new").st_mode));
            }
            EXPECT_EQ(testfs::Snap(at + "/elsewhere").count("inside"), 1u);
        }
    }
    if (!untested.empty()) GTEST_SKIP() << "this file system hands out fresh inodes; not tested:" << untested;
}

// The shown folder deleted and a link put in its place (with its inode): New Folder makes
// nothing, in the link's target least of all.
TEST_F(SelectedItemIdentity, NewFolderNeverFollowsALinkPutInPlaceOfTheShownFolder)
{
    const std::string at = FixturePath() + "/shown";
    testfs::MakeDir(at);
    testfs::MakeDir(FixturePath() + "/target");
    Show(at);
    ASSERT_EQ(Shown(), at);
    const uint64_t ino = testfs::LStat(at).st_ino;
    ASSERT_EQ(::rmdir(at.c_str()), 0);
    if (!testfs::MakeReusingInode(ino, at,
                                  [&](const std::string& p) { testfs::MakeLink(FixturePath() + "/target", p); }))
        GTEST_SKIP() << "this file system hands out fresh inodes";
    const auto before = testfs::Snap(FixturePath());
    testfs::DialogRecorder dialogs;
    w->RunMenuHandler("FileNewFolder", -1);
    EXPECT_EQ(testfs::Diff(before, testfs::Snap(FixturePath())), "");
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
}

}   // namespace
