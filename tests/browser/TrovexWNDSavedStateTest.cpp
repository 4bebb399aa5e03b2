#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "browser/SavedWindow.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Xml.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"
#include "support/StatWatch.h"

namespace {

class SavedState : public BrowserWorld {
protected:
    // The settings document's text holding the window, as quit writes it.
    static std::string SaveText(const fw::Ref<TrovexWND>& w)
    {
        auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
        windows->Append(w);
        return TransportManager::Save(fw::New<TransportableTrovexWindows>(windows));
    }
    // The "TrovexWindow" element of such a text.
    fw::Ref<fw::XmlNode> WindowNode(const std::string& text)
    {
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(text);
        auto set = doc_->DocumentElement()->FirstChild();
        EXPECT_EQ(set->Name(), "TrovexSet");
        return set->FirstChild();
    }
    fw::Ref<fw::XmlNode> Element(const std::string& xml)
    {
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(xml);
        return doc_->DocumentElement();
    }
    static std::vector<std::string> ChildNames(const fw::Ref<fw::XmlNode>& node)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < node->ChildCount(); ++i) names.push_back(node->Child(i)->Name());
        return names;
    }
    static std::string Reference(const std::string& path)
    {
        return fw::EncodeBase64(FileCommands::CreateAliasRecord(fw::FolderItem::FromPath(path))->GetRecord(), 76);
    }
    static std::vector<std::string> TabPaths(const TrovexWND& w)
    {
        std::vector<std::string> paths;
        for (const auto& t : w.TabBar()->TData) paths.push_back(t->GetFile()->NativePath() + (t->Selected ? "*" : ""));
        return paths;
    }

private:
    fw::Ref<fw::XmlDocument> doc_;
};

fw::Ref<fw::ScreenInfo> MainScreen() { return fw::Screen(0); }

}   // namespace

// Quit and start again: bounds, tree width, shelf size, theme index and three tabs of which the
// second was deleted and the third selected.
TEST_F(SavedState, RoundTrip)
{
    for (const char* name : {"A", "B", "\xFFname"}) testfs::MakeDir(temp / name);
    auto w = fw::New<TrovexWND>(true);
    w->Left = 40;
    w->Top = 150;
    w->Width = 620;
    w->Height = 480;
    w->RBar()->Left = 180;
    TrovexWNDTestAccess::ShowLinksBar(*w, 2);
    w->cFlavor = 3;
    w->TabBar()->RemoveAllTabs();
    w->CreateNewTab(Item(temp / "A"), false);
    w->CreateNewTab(Item(temp / "B"), false);
    w->CreateNewTab(Item(temp / "\xFFname"), true);
    ::rmdir((temp / "B").c_str());
    const std::string text = SaveText(w);
    w->Close();

    auto node = WindowNode(text);
    EXPECT_EQ(ChildNames(node), (std::vector<std::string>{"left", "top", "width", "height", "FolderWidth", "Links_Size",
                                                          "ActiveTab", "Tabs", "Selected_Flavor", "Links"}));
    auto tabs = node->Child(7);
    EXPECT_EQ(ChildNames(tabs), (std::vector<std::string>{"tab0", "tab2"}));
    EXPECT_EQ(node->Child(6)->FirstChild()->Value(), "2");

    auto back = fw::New<TrovexWND>(node);
    EXPECT_EQ(back->Left(), 40);
    EXPECT_EQ(back->Top(), 150);
    EXPECT_EQ(back->Width(), 620);
    EXPECT_EQ(back->Height(), 480);
    EXPECT_EQ(back->RBar()->Left(), 180);
    EXPECT_EQ(back->LinksSize, 48);
    EXPECT_EQ(back->cFlavor, 3);
    EXPECT_EQ(TabPaths(*back), (std::vector<std::string>{temp / "A", temp / "\xFFname*"}));
    EXPECT_EQ(Shown(*back), temp / "\xFFname");
    // The selected tab's folder is the first and only one listed: no start folder before it.
    EXPECT_EQ(back->CanvFileList()->ListingNumber(), 1u);
    EXPECT_EQ(TrovexWNDTestAccess::Entries(*back), 1);
    back->Close();
}

// Bad input in a saved window: numbers read by their leading part, saturated, with the
// 400 x 200 minimum; tabs by name, the garbage ones skipped.
TEST_F(SavedState, BadInputTable)
{
    testfs::MakeDir(temp / "A");
    testfs::MakeDir(temp / "B");
    testfs::MakeDir(temp / "gone");
    const std::string refA = Reference(temp / "A"), refB = Reference(temp / "B"), refGone = Reference(temp / "gone");
    ::rmdir((temp / "gone").c_str());
    testfs::MakeLink(temp.path(), temp / "up");   // a link to an ancestor
    const std::string refLink = Reference(temp / "up");
    const std::string garbage = fw::EncodeBase64("TVAM" + std::string(40, '\x7f') + "/x");
    const std::string huge(20000, 'Q');

    struct Case {
        std::string name;
        std::string children;
        int32_t left, top, width, height;
        std::vector<std::string> tabs;
        int32_t flavor;
    } cases[] = {
        {"plain",
         "<left>10</left><top>120</top><width>500</width><height>300</height>",
         10,
         120,
         500,
         300,
         {HomePath() + "*"},
         -1},
        {"12abc",
         "<left>12abc</left><top> 107</top><width>450x</width><height>250.9</height>",
         12,
         107,
         450,
         250,
         {HomePath() + "*"},
         -1},
        {"small",
         "<left>30</left><top>130</top><width>-99999</width><height>3</height>",
         30,
         130,
         400,
         200,
         {HomePath() + "*"},
         -1},
        {"text", "<width>x</width><height>y</height>", -1, -1, 400, 200, {HomePath() + "*"}, -1},
        {"no ActiveTab",
         "<left>20</left><Tabs><tab0>" + refA + "</tab0><tab1>" + refB +
             "</tab1></Tabs><Selected_Flavor>2</Selected_Flavor>",
         20,
         -1,
         -1,
         -1,
         {temp / "A*", temp / "B"},
         2},
        {"ActiveTab by name",
         "<ActiveTab>5</ActiveTab><Tabs><tab0>" + refA + "</tab0><tab5>" + refB + "</tab5></Tabs>",
         -1,
         -1,
         -1,
         -1,
         {temp / "A", temp / "B*"},
         -1},
        {"bad tabs",
         "<ActiveTab>1</ActiveTab><Tabs><tab0>" + garbage + "</tab0><tab1>" + refA + "</tab1><tab2>" + huge +
             "</tab2><tab3>" + refGone + "</tab3><tab4>" + refLink + "</tab4><tab5>!!!</tab5><tab6/><other>" + refB +
             "</other></Tabs>",
         -1,
         -1,
         -1,
         -1,
         {temp / "A*"},
         -1},
        {"every tab bad", "<Tabs><tab0>" + refGone + "</tab0></Tabs>", -1, -1, -1, -1, {HomePath() + "*"}, -1},
        {"order free",
         "<Selected_Flavor>4</Selected_Flavor><height>310</height><left>3</left>",
         3,
         -1,
         -1,
         310,
         {HomePath() + "*"},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = fw::New<TrovexWND>(Element("<TrovexWindow>" + c.children + "</TrovexWindow>"));
        // -1: not saved, so as construction made it.
        if (c.left >= 0) {
            EXPECT_EQ(w->Left(), c.left);
        }
        if (c.top >= 0) {
            EXPECT_EQ(w->Top(), c.top);
        }
        if (c.width >= 0) {
            EXPECT_EQ(w->Width(), c.width);
        }
        if (c.height >= 0) {
            EXPECT_EQ(w->Height(), c.height);
        }
        EXPECT_GE(w->Width(), 400);
        EXPECT_GE(w->Height(), 200);
        EXPECT_EQ(TabPaths(*w), c.tabs);
        EXPECT_EQ(w->cFlavor, c.flavor);
        w->Close();
    }
}

// Numbers far outside any screen: saturated, and a window that meets no screen is moved onto
// the nearest one, no larger than it.
TEST_F(SavedState, OffScreenWindowsComeBack)
{
    auto screen = MainScreen();
    ASSERT_TRUE(screen);
    const int32_t sl = screen->AvailableLeft(), st = screen->AvailableTop();
    const int32_t sr = sl + screen->AvailableWidth(), sb = st + screen->AvailableHeight();
    struct Case {
        std::string left, top, width, height;
    } cases[] = {
        {"-99999", "-99999", "500", "300"},
        {"1099511627776", "1099511627776", "500", "300"},
        {"-1099511627776", "40", "1099511627776", "1099511627776"},
        {std::to_string(sr + 10), std::to_string(st), "500", "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + "," + c.top);
        auto w = fw::New<TrovexWND>(Element("<TrovexWindow><left>" + c.left + "</left><top>" + c.top + "</top><width>" +
                                            c.width + "</width><height>" + c.height + "</height></TrovexWindow>"));
        EXPECT_LT(w->Left(), sr);
        EXPECT_LT(w->Top(), sb);
        EXPECT_GT(w->Left() + w->Width(), sl);
        EXPECT_GT(w->Top() + w->Height(), st);
        EXPECT_LE(w->Width(), std::max(screen->AvailableWidth(), 400));
        w->Close();
    }
}

// Tabbed browsing off: the bar is hidden and saved tabs are ignored.
TEST_F(SavedState, TabsOffIgnoresSavedTabs)
{
    testfs::MakeDir(temp / "A");
    MGlobals::pUseTabs = false;
    auto w = fw::New<TrovexWND>(Element("<TrovexWindow><ActiveTab>0</ActiveTab><Tabs><tab0>" + Reference(temp / "A") +
                                        "</tab0></Tabs></TrovexWindow>"));
    EXPECT_FALSE(w->TabBar()->Visible);
    EXPECT_EQ(w->TabBar()->TabCount(), 0);
    w->Close();
}

// Root reads every folder, so the unreadable tab folder is met by root without the powers
// that pass over permissions. Another user would not do: the window reads the program's
// pictures from the build, which a build in a private home (mode 0700) keeps from that user.
TEST_F(SavedState, UnreadableTabFolderIsSkipped)
{
    if (!testfs::InChild())
        return testfs::RunInChild(
            {"setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--inh-caps=-all"});
    testfs::MakeDir(temp / "A");
    testfs::MakeDir(temp / "locked");
    const std::string xml = "<TrovexWindow><ActiveTab>1</ActiveTab><Tabs><tab0>" + Reference(temp / "locked") +
                            "</tab0><tab1>" + Reference(temp / "A") + "</tab1></Tabs></TrovexWindow>";
    ASSERT_EQ(::chmod((temp / "locked").c_str(), 0), 0);
    if (::access((temp / "locked").c_str(), R_OK) == 0) return testfs::SkipInChild("every folder is readable here");
    auto w = fw::New<TrovexWND>(Element(xml));
    EXPECT_EQ(TabPaths(*w), (std::vector<std::string>{temp / "A*"}));
    w->Close();
}

// The tree's width and the shelf come back: a width past the window's less 20 gives 220, and
// a shelf height in pixels gives the size it was made with.
TEST_F(SavedState, TreeWidthAndShelfTable)
{
    struct Case {
        std::string folderWidth;
        std::string links;
        int32_t divider;
        int32_t linksSize;
    } cases[] = {
        {"180", "20", 180, 20}, {"480", "48", 480, 48}, {"481", "48", 220, 48}, {"9999", "63", 220, 63},
        {"-5", "0", 1, 0},      {"150", "30", 150, 20}, {"150", "70", 150, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderWidth + " " + c.links);
        auto w = fw::New<TrovexWND>(Element("<TrovexWindow><width>500</width><FolderWidth>" + c.folderWidth +
                                            "</FolderWidth><Links_Size>" + c.links + "</Links_Size></TrovexWindow>"));
        EXPECT_EQ(w->RBar()->Left(), c.divider);
        EXPECT_EQ(w->LinksSize, c.linksSize);
        EXPECT_EQ(w->List1()->Top(),
                  w->PathField()->Top() + w->PathField()->Height() + (c.linksSize ? c.linksSize + 2 : 5));
        w->Close();
    }
}

// A restored window looks for its saved tabs' folders on a worker: its own thread reads none of
// them (a disk that does not answer would freeze it there), and it comes back with its tabs.
TEST_F(SavedState, ARestoreReadsNoSavedTabsFolderOnTheWindowsThread)
{
    testfs::MakeDir(temp / "A");
    testfs::MakeDir(temp / "B");
    const std::string a = temp / "A", b = temp / "B";
    const std::string xml = "<TrovexWindow><ActiveTab>0</ActiveTab><Tabs><tab0>" + Reference(a) + "</tab0><tab1>" +
                            Reference(b) + "</tab1></Tabs></TrovexWindow>";
    testsupport::StatWatch watch;
    const auto w = fw::New<TrovexWND>(Element(xml));
    const std::vector<std::string> paths = watch.OnWindowThread();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), b), 0);
    EXPECT_EQ(TabPaths(*w), (std::vector<std::string>{temp / "A*", b}));
    w->Close();
}
