#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "support/FileFixture.h"

namespace {

const std::string kFolder = "untitled folder";
const std::string kText = "Untitled Text File";

// A window whose current folder is "cur" (empty), every dialog answered and recorded.
class NewItems : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        dialogs = std::make_unique<testfs::DialogRecorder>();
        Fresh();
    }
    void TearDown() override
    {
        TrovexWND::SetNewItemHookForTesting(nullptr);
        dialogs.reset();
        OneWindowTest::TearDown();
    }

    // A new empty current folder.
    void Fresh()
    {
        cur = temp / ("cur" + std::to_string(++folders_));
        testfs::MakeDir(cur);
        TrovexWNDTestAccess::SetCurrFolder(*win, Item(cur), true, true);
        ASSERT_EQ(Shown(*win), cur);
    }
    // The File menu's New Folder, or the empty area's New Text File.
    void Create(bool folder)
    {
        if (folder) win->RunMenuHandler("FileNewFolder", -1);
        else win->CreateNewTextFile();
    }

    // What the command made: the entries of cur that were not there before.
    testfs::Snapshot Added(const testfs::Snapshot& before) const
    {
        testfs::Snapshot added;
        for (const auto& [path, node] : testfs::Snap(cur))
            if (!before.count(path)) added[path] = node;
        return added;
    }
    // Puts an entry under cur: d folder, f file holding "keep", l dangling link.
    void Make(const std::string& name, char type) const
    {
        if (type == 'd') testfs::MakeDir(cur + "/" + name);
        if (type == 'f') testfs::WriteFile(cur + "/" + name, "keep");
        if (type == 'l') testfs::MakeLink(temp / "nowhere", cur + "/" + name);
    }

    std::string cur;
    std::unique_ptr<testfs::DialogRecorder> dialogs;

private:
    int folders_ = 0;
};

// The first free name, whatever kind of entry holds the others; what was there stays as it was.
TEST_F(NewItems, FirstFreeDefaultName)
{
    struct Case {
        const char* name;
        bool folder;
        std::map<std::string, char> present;
        std::string expected;
    };
    const Case cases[] = {
        {"empty folder", true, {}, kFolder},
        {"empty folder, text", false, {}, kText},
        {"base taken", true, {{kFolder, 'd'}}, kFolder + " 1"},
        {"base and 1 taken", true, {{kFolder, 'd'}, {kFolder + " 1", 'd'}}, kFolder + " 2"},
        {"gap filled", true, {{kFolder, 'd'}, {kFolder + " 2", 'd'}}, kFolder + " 1"},
        {"a file blocks the name", true, {{kFolder, 'f'}}, kFolder + " 1"},
        {"a dangling link blocks the name", true, {{kFolder, 'l'}}, kFolder + " 1"},
        {"an existing text file untouched", false, {{kText, 'f'}}, kText + " 1"},
        {"a folder blocks the text file", false, {{kText, 'd'}, {kText + " 1", 'f'}}, kText + " 2"},
        {"a dangling link is never written through", false, {{kText, 'l'}}, kText + " 1"},
        {"the other kind's name is no bar", false, {{kFolder, 'd'}}, kText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const auto& [name, type] : c.present) Make(name, type);
        const auto before = testfs::Snap(cur);
        Create(c.folder);
        const auto added = Added(before);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added.begin()->first, c.expected);
        EXPECT_EQ(added.begin()->second.type, c.folder ? 'd' : 'f');
        if (!c.folder) {
            EXPECT_EQ(added.begin()->second.size, 0);
        }
        for (const auto& [path, node] : testfs::Snap(cur))
            if (before.count(path)) {
                EXPECT_EQ(before.at(path), node) << path;
            }
        EXPECT_FALSE(testfs::Exists(temp / "nowhere")) << "nothing made through a link";
        EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
    }
}

// A name that someone else takes between the look and the creation is left to them: the new
// item takes the next number, and what they made keeps its contents.
TEST_F(NewItems, NameTakenMeanwhileMovesOnToTheNextNumber)
{
    struct Case {
        const char* name;
        bool folder;
        char meanwhile;
        std::string expected;
    };
    const Case cases[] = {
        {"folder, a folder meanwhile", true, 'd', kFolder + " 1"},
        {"folder, a file meanwhile", true, 'f', kFolder + " 1"},
        {"text, a file meanwhile", false, 'f', kText + " 1"},
        {"text, a link meanwhile", false, 'l', kText + " 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        int calls = 0;
        std::string firstLook;
        TrovexWND::SetNewItemHookForTesting([&](const fw::Ref<fw::FolderItem>& item) {
            if (calls++ == 0) {
                firstLook = fw::fsys::BaseName(item->NativePath());
                Make(firstLook, c.meanwhile);
            }
        });
        Create(c.folder);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(firstLook, c.folder ? kFolder : kText);
        const auto snap = testfs::Snap(cur);
        ASSERT_EQ(snap.size(), 3u);   // the root, the other's entry and ours
        ASSERT_TRUE(snap.count(c.expected));
        EXPECT_EQ(snap.at(c.expected).type, c.folder ? 'd' : 'f');
        if (c.meanwhile == 'f') {
            EXPECT_EQ(testfs::ReadFile(cur + "/" + firstLook), "keep");
        }
        EXPECT_FALSE(testfs::Exists(temp / "nowhere"));
        EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
    }
}

// A current folder that is gone: the message of the command, nothing made anywhere.
TEST_F(NewItems, VanishedCurrentFolderIsReported)
{
    ASSERT_EQ(::rmdir(cur.c_str()), 0);
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "text");
        dialogs->texts.clear();
        const auto before = testfs::Snap(temp.path());
        Create(folder);
        ASSERT_EQ(dialogs->texts.size(), 1u);
        EXPECT_NE(
            dialogs->texts[0].find(folder ? "new folder could not be created" : "new text file could not be created"),
            std::string::npos)
            << dialogs->texts[0];
        EXPECT_EQ(testfs::Diff(before, testfs::Snap(temp.path())), "");
    }
}

// A folder that refuses new entries: each command beeps and says why; nothing is made.
TEST_F(NewItems, RefusedCreationIsReported)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    cur = temp / "ro";
    testfs::MakeDir(cur);
    if (!testfs::MountTmpfs(cur, "size=64k") || !testfs::RemountReadOnly(cur))
        return testfs::SkipInChild("no read-only tmpfs here");
    TrovexWNDTestAccess::SetCurrFolder(*win, Item(cur), true, true);
    ASSERT_EQ(Shown(*win), cur);
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "text");
        dialogs->texts.clear();
        const int32_t beeps = fw::BeepCount();
        Create(folder);
        EXPECT_EQ(fw::BeepCount() - beeps, 1);
        ASSERT_EQ(dialogs->texts.size(), 1u);
        EXPECT_NE(dialogs->texts[0].find("(-44)"), std::string::npos) << dialogs->texts[0];
        if (!folder) {
            EXPECT_NE(dialogs->texts[0].find("text file"), std::string::npos) << dialogs->texts[0];
        }
        EXPECT_EQ(testfs::Snap(cur).size(), 1u);
    }
}

}   // namespace
