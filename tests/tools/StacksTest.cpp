#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "platform/finder/DesktopServices.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"
#include "support/ToolWorld.h"
#include "tools/stacks/StacksDRW.h"

namespace {

using Names = std::vector<std::string>;

// Files A, B, C, D in a folder; a browser window 694 wide; the drawer shown within it.
class Stacks : public tooltest::ToolWorld {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        dir = *home / "files";
        testfs::MakeDir(dir);
        for (const char* n : {"A", "B", "C", "D"}) testfs::WriteFile(dir + "/" + n, n);
        browser = host.AddWindow(694, 300);
        browser->Show();
        previousRunner_ = fw::DragItem::SetDragRunnerForTesting([this](fw::DragItem& d) {
            std::unique_ptr<QMimeData> mime(d.ToMimeData());
            dragged.push_back(mime->hasFormat("text/uri-list") ? mime->data("text/uri-list").toStdString() : "");
            return fw::kDragActionCopy;
        });
    }
    void TearDown() override
    {
        fw::DragItem::SetDragRunnerForTesting(previousRunner_);
        fw::SetPopUpAnswerForTesting(nullptr);
        drawer = nullptr;
        ToolWorld::TearDown();
    }

    fw::Ref<fw::FolderItem> F(const std::string& n) const { return fw::FolderItem::FromPath(dir + "/" + n); }
    fw::Ref<fw::DragItem> Drag(const Names& names) const
    {
        auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) drag->AddItem(0, 0, 10, 10);
            if (names[i] == "<text>") drag->Text = std::string("just text");
            else drag->FolderItem = F(names[i]);
        }
        return drag;
    }
    void ShowDrawer()
    {
        StacksDRW::ShowFor(*browser, true);
        drawer = StacksDRW::Open();
        ASSERT_TRUE(drawer);
    }
    // Drops on the drawer's bottom strip: a new bank.
    void DropOnStrip(const Names& names) { fw::test::DropAt(*drawer, 5, drawer->Height() - 8, Drag(names)); }
    static Names Pile(const cFileStacks& s)
    {
        Names names;
        for (int32_t i = 0; i <= s.FileCount(); ++i) {
            auto f = s.GetFileRef(i);
            names.push_back(f ? f->Name() : "<nil>");
        }
        return names;
    }
    // Chooses the menu item with this text at the next contextual press; records the menus.
    void Choose(const std::string& text)
    {
        fw::SetPopUpAnswerForTesting([this, text](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
            Names shown;
            fw::Ref<fw::MenuItem> pick;
            for (int32_t i = 0; i < menu.Count(); ++i) {
                shown.push_back(menu.Item(i)->Text());
                // The last item of that text: an entry named like a command comes after it.
                if (menu.Item(i)->Text() == text) pick = menu.Item(i);
            }
            menus.push_back(shown);
            return pick;
        });
    }
    void ContextClick(cFileStacks& s)
    {
        const int32_t x = s.Left() + 5, y = s.Top() + 5;
        fw::test::MouseDown(*drawer, x, y, Qt::RightButton);
        fw::test::MouseUp(*drawer, x, y);
    }

    std::string dir;
    fw::Ref<fw::Window> browser;
    fw::Ref<StacksDRW> drawer;
    std::vector<std::string> dragged;
    std::vector<Names> menus;

private:
    fw::DragItem::DragRunner previousRunner_;
};

const Names kCommands = {"Remove Top", "Send To Back", "RemoveAll", "-", "Open", "Get Info", "Reveal In Finder", "-"};

TEST_F(Stacks, TheDrawerLaysItsBanksOutAcrossItsWidth)
{
    ShowDrawer();
    EXPECT_EQ(drawer->Title(), "Stacks");
    EXPECT_EQ(drawer->Width(), 694);
    EXPECT_EQ(drawer->Stacks(), 0);
    DropOnStrip({"A", "B"});
    ASSERT_EQ(drawer->Stacks(), 1);
    auto one = drawer->cFileStacks1(1);
    EXPECT_EQ(one->Left(), 0);
    EXPECT_EQ(one->Width(), 694);
    EXPECT_EQ(one->Height(), drawer->Height() - 20);
    EXPECT_EQ(one->Height(), 100);
    EXPECT_EQ(Pile(*one), (Names{"A", "B"}));

    DropOnStrip({"C"});
    auto two = drawer->cFileStacks1(2);
    EXPECT_EQ(std::vector<int32_t>({one->Left(), one->Width(), two->Left(), two->Width()}),
              std::vector<int32_t>({0, 347, 347, 347}));
    DropOnStrip({"D"});
    auto three = drawer->cFileStacks1(3);
    EXPECT_EQ(std::vector<int32_t>({one->Left(), two->Left(), three->Left(), one->Width(), three->Width()}),
              std::vector<int32_t>({0, 231, 462, 231, 231}));

    // A drop on a bank adds to it and makes none.
    fw::test::DropAt(*drawer, two->Left() + 10, 10, Drag({"A"}));
    EXPECT_EQ(drawer->Stacks(), 3);
    EXPECT_EQ(Pile(*two), (Names{"C", "A"}));

    // The browser window grows: the drawer's Resizing lays the banks out again. Its yields run
    // the event loop each time, as on a busy machine, in the middle of the window's layout; the
    // window gets the width asked for, not more.
    fw::SetYieldInterval(0);
    browser->Width = 900;
    QCoreApplication::processEvents();
    fw::SetYieldInterval(10);
    EXPECT_EQ(browser->Width(), 900);
    EXPECT_EQ(drawer->Width(), 900);
    EXPECT_EQ(three->Left(), 600);
    EXPECT_TRUE(fw::test::SavePNG(*browser, fw::test::BuildFolderPNG("StacksDrawer")));
}

TEST_F(Stacks, HidingClosesTheDrawerAndShowingMakesAnEmptyOne)
{
    ShowDrawer();
    DropOnStrip({"A"});
    StacksDRW::ShowFor(*browser, false);
    EXPECT_FALSE(StacksDRW::Open());
    ShowDrawer();
    EXPECT_EQ(drawer->Stacks(), 0);

    // Shown from a second window it moves there; closing that window closes it, and the
    // first window's next hide makes no drawer.
    auto second = host.AddWindow(500, 300);
    second->Show();
    StacksDRW::ShowFor(*second, true);
    EXPECT_EQ(StacksDRW::Open().get(), drawer.get());
    EXPECT_EQ(drawer->DrawerParent(), second.get());
    second->Close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(StacksDRW::Open());
    const int32_t windows = fw::WindowCount();
    StacksDRW::ShowFor(*browser, false);
    EXPECT_FALSE(StacksDRW::Open());
    EXPECT_EQ(fw::WindowCount(), windows);
}

// Drops add each usable item once: duplicates (also within one drop), gone items and text
// are skipped; the last one added is the top.
TEST_F(Stacks, DropsAddEachUsableItemOnce)
{
    ShowDrawer();
    DropOnStrip({"A"});
    auto s = drawer->cFileStacks1(1);
    fw::test::DropAt(*drawer, 10, 10, Drag({"A"}));
    EXPECT_EQ(Pile(*s), (Names{"A"}));
    fw::test::DropAt(*drawer, 10, 10, Drag({"B", "A", "C", "B"}));
    EXPECT_EQ(Pile(*s), (Names{"A", "B", "C"}));
    EXPECT_EQ(s->GetFileRef(s->FileCount())->Name(), "C");
    fw::test::DropAt(*drawer, 10, 10, Drag({"missing", "<text>"}));
    EXPECT_EQ(s->FileCount(), 2);
    // A drop of nothing usable on the strip still makes an empty bank.
    DropOnStrip({"missing"});
    EXPECT_EQ(drawer->Stacks(), 2);
    EXPECT_EQ(drawer->cFileStacks1(2)->FileCount(), -1);
}

TEST_F(Stacks, FileCountAndRemoveFileKeepToTheirBounds)
{
    ShowDrawer();
    DropOnStrip({"A", "B", "C"});
    auto s = drawer->cFileStacks1(1);
    EXPECT_EQ(s->FileCount(), 2);
    for (int32_t bad : {3, -1}) s->RemoveFile(bad);
    EXPECT_EQ(Pile(*s), (Names{"A", "B", "C"}));
    EXPECT_FALSE(s->GetFileRef(3));
    EXPECT_FALSE(s->GetFileRef(-1));
    s->RemoveFile(1);
    EXPECT_EQ(Pile(*s), (Names{"A", "C"}));
}

// The menu lists the commands, then the entries from the top down; choices reorder the pile.
TEST_F(Stacks, TheMenuReordersThePile)
{
    ShowDrawer();
    struct Case {
        Names pile;
        std::string choice;
        Names after;
    };
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, "Send To Back", {"C", "A", "B"}},
        {{"A", "B", "C"}, "A", {"B", "C", "A"}},
        {{"A", "B", "C"}, "C", {"A", "B", "C"}},
        {{"A"}, "Send To Back", {"A"}},
        {{"A", "B", "C"}, "Remove Top", {"A", "B"}},
        {{"A", "B", "C"}, "RemoveAll", {}},
        {{"A", "B", "C"}, "", {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        DropOnStrip(c.pile);
        auto s = drawer->cFileStacks1(drawer->Stacks());
        menus.clear();
        Choose(c.choice);
        ContextClick(*s);
        ASSERT_EQ(menus.size(), 1u);
        Names wanted = kCommands;
        for (auto it = c.pile.rbegin(); it != c.pile.rend(); ++it) wanted.push_back(*it);
        EXPECT_EQ(menus[0], wanted);
        EXPECT_EQ(Pile(*s), c.after);
    }
}

// An entry named like a command is an entry: chosen, it comes to the top and runs nothing.
TEST_F(Stacks, AnEntryNamedLikeACommandIsAnEntry)
{
    testfs::WriteFile(dir + "/RemoveAll", "x");
    ShowDrawer();
    DropOnStrip({"RemoveAll", "A", "B"});
    auto s = drawer->cFileStacks1(1);
    Choose("RemoveAll");
    ContextClick(*s);
    EXPECT_EQ(Pile(*s), (Names{"A", "B", "RemoveAll"}));
}

// A gone entry still counts; the next contextual press drops it, beeps and shows no menu;
// the press after that shows the menu without it. An empty pile beeps too.
TEST_F(Stacks, AGoneEntryIsPrunedByTheNextMenu)
{
    ShowDrawer();
    DropOnStrip({"A", "B", "C"});
    auto s = drawer->cFileStacks1(1);
    ASSERT_EQ(::unlink((dir + "/B").c_str()), 0);
    EXPECT_EQ(s->FileCount(), 2);
    Choose("");
    int32_t beeps = fw::BeepCount();
    ContextClick(*s);
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(Pile(*s), (Names{"A", "C"}));
    ContextClick(*s);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(Names(menus[0].end() - 2, menus[0].end()), (Names{"C", "A"}));

    DropOnStrip({"missing"});
    auto empty = drawer->cFileStacks1(2);
    ASSERT_TRUE(empty);
    beeps = fw::BeepCount();
    ContextClick(*empty);
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_EQ(menus.size(), 1u);
}

// A drag starts past 5 pixels: inside the icon square it carries the top entry, outside it
// every entry bottom first, as file: URLs; the pile stays as it was.
TEST_F(Stacks, DragsCarryTheTopOrThePile)
{
    ShowDrawer();
    DropOnStrip({"A", "B"});
    DropOnStrip({"C", "D"});
    auto s = drawer->cFileStacks1(2);
    s->PaintNow();
    fw::Ref<fw::MemoryBlock> square = s->IconRectangle();
    ASSERT_TRUE(square);
    const int32_t cx = s->Left() + (square->Int16Value(2) + square->Int16Value(6)) / 2;
    const int32_t cy = (square->Int16Value(0) + square->Int16Value(4)) / 2;
    const std::string top = "file://" + dir + "/D\r\n";
    const std::string all = "file://" + dir + "/C\r\nfile://" + dir + "/D\r\n";
    struct Case {
        int32_t dx, dy;
        std::string uris;   // "" no drag
    };
    for (const Case& c : {Case{5, 0, ""}, Case{0, 5, ""}, Case{6, 0, top}, Case{-6, 6, top}, Case{30, 0, all}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        dragged.clear();
        fw::test::MouseDown(*drawer, cx, cy);
        fw::test::MouseDrag(*drawer, cx + c.dx, cy + c.dy);
        fw::test::MouseUp(*drawer, cx + c.dx, cy + c.dy);
        if (c.uris.empty()) EXPECT_TRUE(dragged.empty());
        else EXPECT_EQ(dragged, std::vector<std::string>{c.uris});
        EXPECT_EQ(Pile(*s), (Names{"C", "D"}));
    }
}

// Names that are not UTF-8 and 255-byte names are kept and dragged by their bytes; the menu
// shows a replacement mark for the byte.
TEST_F(Stacks, OddNamesTravelByTheirBytes)
{
    const std::string raw = "caf\xE9", longName(255, 'l');
    testfs::WriteFile(dir + "/" + raw, "raw");
    testfs::WriteFile(dir + "/" + longName, "long");
    ShowDrawer();
    DropOnStrip({raw, longName});
    auto s = drawer->cFileStacks1(1);
    EXPECT_EQ(Pile(*s), (Names{raw, longName}));
    Choose("");
    ContextClick(*s);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].back(), "caf\xEF\xBF\xBD");
    fw::test::MouseDown(*drawer, s->Left() + 3, 3);
    fw::test::MouseDrag(*drawer, s->Left() + 40, 3);
    fw::test::MouseUp(*drawer, s->Left() + 40, 3);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_NE(dragged[0].find("/caf%E9\r\n"), std::string::npos) << dragged[0];
    EXPECT_NE(dragged[0].find("/" + longName + "\r\n"), std::string::npos);
}

// Open, Get Info and Reveal act on the top entry: a folder through the file manager, a file
// through the desktop's opener (never started by itself), Get Info through the host's opener.
// The desktop here has an application for scripts, so Open must hand the file to the opener.
TEST_F(Stacks, TheTopEntryIsOpenedRevealedAndInspected)
{
    testfs::WriteFile(dir + "/tool.sh", "#!/bin/sh\n", 0755);
    home->Dir(".local/share/applications");
    testfs::WriteFile(*home / ".local/share/applications/edit.desktop",
                      "[Desktop Entry]\nType=Application\nName=Edit\nExec=edit %f\n"
                      "MimeType=application/x-shellscript;text/plain;\n");
    testfs::MakeDir(dir + "/folder");
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> fileManager;
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    auto previousBus = finder::SetFileManagerBus({[&](const std::string& method, const std::vector<std::string>& uris) {
        for (const auto& u : uris) fileManager.push_back(method + " " + u);
        return true;
    }});
    std::vector<std::string> infos;
    host.openers().getInfo = [&](const BrowserHost::Items& items, BrowserHost::GetInfoMode mode) {
        infos.push_back(items[0]->Name() + (mode == BrowserHost::GetInfoMode::SharedWindow ? " shared" : " new"));
    };
    ShowDrawer();
    DropOnStrip({"folder"});
    DropOnStrip({"tool.sh"});
    auto folderBank = drawer->cFileStacks1(1);
    auto toolBank = drawer->cFileStacks1(2);
    for (const char* command : {"Open", "Reveal In Finder", "Get Info"}) {
        Choose(command);
        ContextClick(*folderBank);
        ContextClick(*toolBank);
    }
    fw::SetLaunchHandler(nullptr);
    finder::SetFileManagerBus(previousBus);
    host.openers().getInfo = nullptr;
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", dir + "/tool.sh"}}))
        << "the file in a bank was not handed to the desktop's opener exactly once";
    EXPECT_EQ(dialogs->texts, std::vector<std::string>{});
    EXPECT_EQ(fileManager.size(), 3u);
    EXPECT_EQ(infos, (std::vector<std::string>{"folder shared", "tool.sh shared"}));
    EXPECT_EQ(Pile(*folderBank), (Names{"folder"}));
}

TEST_F(Stacks, Picture)
{
    const std::string longName(120, 'w');
    testfs::WriteFile(dir + "/" + longName, "x");
    ShowDrawer();
    DropOnStrip({"A"});
    DropOnStrip({"B", "C"});
    DropOnStrip({"D", longName});
    EXPECT_TRUE(fw::test::SavePNG(*browser, fw::test::BuildFolderPNG("StacksBanks")));
}

}   // namespace
