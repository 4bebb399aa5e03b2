#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"
#include "support/ToolWorld.h"
#include "tools/filelist/SaveListWND.h"

namespace {

const char* const kCantWrite = "Could not create the text file because the disk could not be written to.";
const char* const kOld = "the list saved before\n";

// A browser window whose pane shows "a", "b,c" and "d" of the folder "shown"; the save dialog
// answers `savePath` ("" cancels) and records what it was asked.
class SaveList : public tooltest::ToolWorld {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        shown = *home / "shown";
        testfs::MakeDir(shown);
        for (const char* n : {"a", "b,c", "d"}) testfs::WriteFile(shown + "/" + n, n);
        browser = host.AddWindow();
        host.ShowItems(*browser, {shown + "/a", shown + "/b,c", shown + "/d"});
        host.SetFolder(*browser, shown);
        fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogRequest::Kind::Save) {
                suggested.push_back(r.suggestedName);
                if (!savePath.empty()) a.paths.push_back(savePath);
                else a.accepted = false;
            } else {
                messages.push_back(r.text);
            }
            return a;
        });
        SaveListWND::OpenFor(*browser);
        w = SaveListWND::Instance();
    }
    void TearDown() override
    {
        w = nullptr;
        ToolWorld::TearDown();
    }

    std::string shown, savePath;
    fw::Ref<fw::Window> browser;
    fw::Ref<SaveListWND> w;
    std::vector<std::string> suggested, messages;
};

TEST_F(SaveList, StartsInItsStartingStateEveryTime)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(w->Title(), "Save File List");
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(w->SepPop()->ListIndex(), 0);
        EXPECT_EQ(w->SepPop()->ListCount(), 3);
        EXPECT_FALSE(w->CharField()->Enabled());
        EXPECT_FALSE(w->CharLbl()->Enabled());
        EXPECT_EQ(w->CharField()->Text(), "");
        EXPECT_FALSE(w->ChkModeDate()->Value() || w->ChkCreator()->Value());
        EXPECT_FALSE(w->Progress()->Visible());
        w->ChkKind()->Value = true;
        w->SepPop()->ListIndex = 2;
        w->CharField()->Text = std::string("|");
        w->CancelBut()->Push();
        EXPECT_FALSE(w->IsOpen());
        SaveListWND::OpenFor(*browser);
        w = SaveListWND::Instance();
    }
}

// "Other" enables the typed separator; the other rows disable it and keep its text.
TEST_F(SaveList, OnlyOtherTakesATypedSeparator)
{
    for (const auto& [row, enabled] :
         std::vector<std::pair<int32_t, bool>>{{2, true}, {0, false}, {2, true}, {1, false}}) {
        w->SepPop()->ListIndex = row;
        EXPECT_EQ(w->CharField()->Enabled(), enabled) << row;
        EXPECT_EQ(w->CharLbl()->Enabled(), enabled) << row;
        if (row == 2) w->CharField()->Text = std::string("\t;");
    }
    EXPECT_EQ(w->CharField()->Text(), "\t;");
    EXPECT_EQ(w->CharField()->LimitText(), 5);
}

// The list goes to the chosen file, the suggestion being the folder's name + ".txt" even
// when that already ends in ".txt"; the window then closes.
TEST_F(SaveList, SavesThePaneAndCloses)
{
    testfs::MakeDir(*home / "notes.txt");
    host.SetFolder(*browser, *home / "notes.txt");
    savePath = *home / "list.txt";
    testfs::WriteFile(savePath, kOld);
    w->SepPop()->ListIndex = 1;
    w->ChkVisible()->Value = true;
    testfs::WriteFile(*home / "gone", "x");
    host.ShowItems(*browser, {shown + "/a", *home / "gone", shown + "/b,c"});
    ::unlink((*home / "gone").c_str());
    w->SaveBut()->Push();
    EXPECT_EQ(suggested, std::vector<std::string>{"notes.txt.txt"});
    EXPECT_EQ(testfs::ReadFile(savePath), "a,TRUE\n\n\"b,c\",TRUE\n");
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(messages.empty());
}

// No suggestion when the current folder is gone; cancelling the dialog closes the window
// and writes nothing; with no browser window Save beeps and closes without a dialog.
TEST_F(SaveList, CancelGoneFolderAndNoBrowserWindow)
{
    host.SetFolder(*browser, *home / "vanished");
    w->SaveBut()->Push();
    EXPECT_EQ(suggested, std::vector<std::string>{""});
    EXPECT_FALSE(w->IsOpen());

    SaveListWND::OpenFor(*browser);
    w = SaveListWND::Instance();
    browser->Close();
    QCoreApplication::processEvents();
    const int32_t beeps = fw::BeepCount();
    w->SaveBut()->Push();
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_EQ(suggested.size(), 1u);
    EXPECT_FALSE(w->IsOpen());
}

// A full disk, injected write and rename errors and a read-only folder: the message, the
// window still open with its settings, the old file byte for byte, no temporary file.
TEST_F(SaveList, AFailedWriteKeepsTheOldFileAndTheWindow)
{
    const char* const kDirEnv = "TROVEX_SAVELIST_DIR";
    const char* const kCaseEnv = "TROVEX_SAVELIST_CASE";
    if (!testfs::InChild()) {
        testfs::TempDir t;
        t.Dir("out");
        const std::string dir = t / "out";
        const std::string temp = dir + "/.list.txt.trovex-tmp";
        auto strace = [&](const std::string& inject) {
            return std::vector<std::string>{"strace", "-f", "-o", "/dev/null", "-P", temp, "-e", "inject=" + inject};
        };
        struct Fault {
            const char* name;
            std::vector<std::string> prefix;
            bool root;
        };
        for (const Fault& f : {Fault{"full", {"unshare", "-m"}, true}, Fault{"readonly", {"unshare", "-m"}, true},
                               Fault{"write", strace("write:error=ENOSPC"), false},
                               Fault{"rename", strace("rename,renameat:error=EIO"), false}}) {
            SCOPED_TRACE(f.name);
            testfs::WriteFile(dir + "/list.txt", kOld);
            testfs::RunInChild(f.prefix, {{kDirEnv, dir}, {kCaseEnv, f.name}}, f.root);
            EXPECT_EQ(testfs::ReadFile(dir + "/list.txt"), kOld);
            EXPECT_EQ(t.Item("out")->EntryNames(), std::vector<std::string>{"list.txt"});
        }
        return;
    }
    const std::string dir = std::getenv(kDirEnv);
    const std::string fault = std::getenv(kCaseEnv);
    if (fault == "full" || fault == "readonly") {
        if (!testfs::MountTmpfs(dir, "size=16k")) return testfs::SkipInChild("no tmpfs here");
        testfs::WriteFile(dir + "/list.txt", kOld);
        if (fault == "readonly" && !testfs::RemountReadOnly(dir)) return testfs::SkipInChild("no read-only remount");
    }
    if (fault == "full") {
        // Enough items to outgrow the tmpfs.
        std::vector<std::string> paths;
        for (int i = 0; i < 400; ++i) paths.push_back(shown + "/a");
        host.ShowItems(*browser, paths);
        w->ChkLocation()->Value = true;
        w->ChkKind()->Value = true;
    }
    savePath = dir + "/list.txt";
    w->ChkSize()->Value = true;
    w->SepPop()->ListIndex = 2;
    w->CharField()->Text = std::string("::");
    w->SaveBut()->Push();
    EXPECT_EQ(messages, std::vector<std::string>{kCantWrite});
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->ChkSize()->Value());
    EXPECT_EQ(w->SepPop()->ListIndex(), 2);
    EXPECT_EQ(w->CharField()->Text(), "::");
    EXPECT_TRUE(w->SaveBut()->Enabled());
    EXPECT_FALSE(w->Progress()->Visible());
    EXPECT_EQ(testfs::ReadFile(dir + "/list.txt"), kOld);
    EXPECT_EQ(fw::FolderItem::FromPath(dir)->EntryNames(), std::vector<std::string>{"list.txt"});
}

// Esc while a long list is written stops it: the old file stays, the window stays open with
// its settings and no message is shown.
TEST_F(SaveList, EscapeStopsALongSave)
{
    std::vector<std::string> paths(5000, shown + "/a");
    host.ShowItems(*browser, paths);
    savePath = *home / "list.txt";
    testfs::WriteFile(savePath, kOld);
    w->ChkLocation()->Value = true;
    // The key arrives once the save runs, as a user's key would.
    fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (r.kind == fw::DialogRequest::Kind::Save) {
            a.paths.push_back(savePath);
            fw::test::PostKey(*w, std::string(1, fw::Keys::Escape));
        } else {
            messages.push_back(r.text);
        }
        return a;
    });
    w->SaveBut()->Push();
    EXPECT_EQ(testfs::ReadFile(savePath), kOld);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->ChkLocation()->Value());
    EXPECT_FALSE(w->Progress()->Visible());
    EXPECT_TRUE(messages.empty());
    for (const std::string& n : fw::FolderItem::FromPath(home->path())->EntryNames())
        EXPECT_EQ(n.find(".trovex"), std::string::npos) << n;
}

TEST_F(SaveList, Picture)
{
    w->ChkModeDate()->Value = true;
    w->ChkLocation()->Value = true;
    w->SepPop()->ListIndex = 2;
    w->CharField()->Text = std::string(";");
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("SaveListWND")));
}

}   // namespace
