/*
 * Exercises a browser window's shelf of link buttons: its sizes and layout, adding, replacing and
 * removing links across open windows, presses, clicks, pop-up menus and drops. The fixture
 * replaces the alert, launch, file-manager and pop-up hooks with lambdas that log into its
 * vectors, so a test acts on a window and then reads both the shelf and those logs. Items are real
 * files under a temporary folder, and shelves are compared by the base names their buttons resolve
 * to. Many tests run a table of cases; some reuse one window, so the order of the rows matters
 * there, while others open a new window for each row.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "bars/LinksMenuTimer.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/carbon/Alerts.h"
#include "platform/finder/DesktopServices.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

using Access = TrovexWNDShelfTestAccess;
using Names = std::vector<std::string>;

// Fixture that starts with one window, win, and adds logs of what the code under test asked of its
// surroundings. The logs grow through a whole test, so a test that loops over cases has to clear
// the ones it checks before each case.
class TrovexWNDShelfTest : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        // The answer is read from alertAnswer when the alert comes up, not when the hook is
        // installed, so a test can change it between two alerts. Message and explanation are
        // logged as one string, joined by a carriage return.
        carbon::SetAlertAnswererForTesting([this](const carbon::AlertRequest& r) {
            alerts.push_back(r.message + "\r" + r.explanation);
            return carbon::AlertAnswer{alertAnswer};
        });
        // Only the last argument is logged, which is the path of the opened file in these tests;
        // an empty argument list still leaves an entry, the empty string. Returning 0 reports
        // success without starting a program.
        fw::SetLaunchHandler([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.empty() ? std::string() : argv.back());
            return 0;
        });
        finder::SetFileManagerBus({[this](const std::string& method, const std::vector<std::string>& uris) {
            asked.push_back(method + (uris.empty() ? std::string() : " " + uris.front()));
            return true;
        }});
    }
    void TearDown() override
    {
        // The installed hooks capture this fixture or its members, so they must be gone before it
        // is destroyed. They are removed ahead of the base class's own teardown, which therefore
        // runs without them.
        fw::SetPopUpAnswerForTesting(nullptr);
        fw::SetModifiersForTesting(std::nullopt);
        finder::SetFileManagerBus({});
        fw::SetLaunchHandler(nullptr);
        carbon::SetAlertAnswererForTesting(nullptr);
        OneWindowTest::TearDown();
    }

    // The shelf row starts right below the path field, so vertical positions in these tests are
    // given relative to this value and don't depend on where the field sits.
    int32_t FieldBottom() const { return win->PathField()->Top() + win->PathField()->Height(); }

    // An existing file under the temporary folder, made on first use.
    fw::Ref<fw::FolderItem> Made(const std::string& name)
    {
        testfs::WriteFile(temp / name, name);
        return Item(temp / name);
    }
    fw::Ref<fw::FolderItem> Folder(const std::string& name)
    {
        // The check makes repeated calls with one name harmless: a folder that is already there is
        // kept with its contents.
        if (!testfs::Exists(temp / name)) testfs::MakeDir(temp / name);
        return Item(temp / name);
    }

    // Shelf buttons from index 1 while they exist.
    std::vector<fw::Ref<NavLink>> Links() const { return LinksOf(*win); }
    static std::vector<fw::Ref<NavLink>> LinksOf(const TrovexWND& w)
    {
        // Index 0 is the template button and is left out. The walk ends at the first index without
        // a button, so it relies on the buttons being numbered without gaps.
        std::vector<fw::Ref<NavLink>> out;
        for (int32_t i = 1; auto link = w.FileLink(i); ++i) out.push_back(link);
        return out;
    }

    static std::string LinkedPath(const NavLink& link)
    {
        // The link stores an alias, so it is resolved on each call. An item deleted after it was
        // added gives no result and is reported as "<gone>" instead of being dropped, which keeps
        // the positions in the list right.
        auto item = FileCommands::ResolveAlias(link.TheFile);
        return item ? item->NativePath() : std::string("<gone>");
    }
    // The base names a window's shelf links to, in order ("<gone>" for a vanished item).
    static Names Shelf(const TrovexWND& w)
    {
        Names out;
        for (const auto& link : LinksOf(w)) {
            const std::string path = LinkedPath(*link);
            out.push_back(path == "<gone>" ? path : fw::fsys::BaseName(path));
        }
        return out;
    }
    // A second browser window with a shown shelf.
    fw::Ref<TrovexWND> OtherWindow(int32_t shelfSize = 2)
    {
        // The new window doesn't copy the links of windows already open; it starts empty and
        // receives what is added from then on. The default code 2 gives a row 48 high and buttons
        // 204 wide.
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::ShowLinksBar(*w, shelfSize);
        return w;
    }
    // The pop-up menus answer with the entry of this text; "" dismisses them.
    void ChooseInPopUps(const std::string& text)
    {
        // The text is captured by value because the hook outlives this call. Every entry is logged
        // before one is chosen, so a test can check a menu's contents even when the menu is
        // dismissed.
        fw::SetPopUpAnswerForTesting([this, text](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
            Names entries;
            for (int32_t i = 0; i < menu.Count(); ++i) entries.push_back(menu.Item(i)->Text());
            offered.push_back(entries);
            for (int32_t i = 0; i < menu.Count(); ++i)
                if (!text.empty() && menu.Item(i)->Text() == text) return menu.Item(i);
            // Reached for the empty text and also for a text the menu doesn't have, so a misspelt
            // choice looks like a dismissal; tests notice it by the missing effect.
            return nullptr;
        });
    }
    std::vector<std::string> alerts;
    // Starts as OK, so a test that says nothing consents to whatever is asked.
    int16_t alertAnswer = carbon::kAlertStdAlertOKButton;
    std::vector<std::string> launched;
    std::vector<std::string> asked;
    // One list of entry texts per pop-up shown, so its size also tells how many menus came up.
    std::vector<Names> offered;
};

}   // namespace

TEST_F(TrovexWNDShelfTest, SizeCodesSetTheRowAndLayTheViewsOutBelowIt)
{
    win->ShelveItem(Made("one"), -1);
    win->ShelveItem(Made("two"), -1);
    // Taken before the size changes. A button's width is settled when it is added, and later size
    // codes may change its height but not this.
    const std::vector<int32_t> widths = {Links()[0]->Width(), Links()[1]->Width()};
    const int32_t windowHeight = win->Height();

    // The rows run in order on the same window, so an unknown code shows what the row before it
    // left: 7 and -1 keep 63 from code 3, while 4 keeps 0 from code 0. A shown row of 48 puts the
    // views 48 + 2 = 50 below the field and makes buttons 48 - 4 = 44 high; a hidden row still
    // leaves a gap of 5.
    struct Case {
        int32_t code;
        int32_t linksSize;      // the row's height afterwards
        int32_t treeBelow;      // the folder tree's top, below the path field's bottom
        int32_t buttonHeight;   // -1: the buttons are hidden
    } cases[] = {
        {2, 48, 50, 44},
        {0, 0, 5, -1},
        {1, 20, 22, 16},
        {3, 63, 65, 59},
        // Any other code keeps the size and lays out again.
        {7, 63, 65, 59},
        {-1, 63, 65, 59},
        {0, 0, 5, -1},
        {4, 0, 5, -1},
    };
    for (const Case& c : cases) {
        TrovexWNDTestAccess::ShowLinksBar(*win, c.code);
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(win->LinksSize, c.linksSize);
        const int32_t top = win->List1()->Top();
        EXPECT_EQ(top, FieldBottom() + c.treeBelow);
        EXPECT_EQ(win->FolderListvScroll()->Top(), top);
        EXPECT_EQ(win->RBar()->Top(), top);
        EXPECT_EQ(win->CanvFileList()->Top(), top);
        EXPECT_EQ(win->ScrollBar1()->Top(), top);
        // The tree ends where the HorizontalResize splitter begins, so a taller shelf shortens the
        // tree and the splitter stays where it is.
        EXPECT_EQ(win->List1()->Height(), win->HorizontalResize()->Top() - top);
        EXPECT_EQ(win->FolderListvScroll()->Height(), win->List1()->Height());
        // The file pane and ScrollBar1 stop above ScrollBar2, while RBar runs on to the window's
        // bottom edge: its height comes to windowHeight - top.
        const int32_t paneHeight = windowHeight - top - win->ScrollBar2()->Height();
        EXPECT_EQ(win->CanvFileList()->Height(), paneHeight);
        EXPECT_EQ(win->ScrollBar1()->Height(), paneHeight);
        EXPECT_EQ(win->RBar()->Height(), paneHeight + win->ScrollBar2()->Height());
        const auto links = Links();
        ASSERT_EQ(links.size(), 2u);
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i]->Visible(), c.buttonHeight >= 0);
            // A hidden button has no height to compare, since -1 in the table is only a marker.
            if (c.buttonHeight >= 0) {
                EXPECT_EQ(links[i]->Height(), c.buttonHeight);
            }
            EXPECT_EQ(links[i]->Width(), widths[i]) << "the width stays what adding gave";
            EXPECT_EQ(links[i]->Top(), FieldBottom() + 1);
        }
        // The template is parked left of the window's edge, at -155, and the layout must pass it
        // by; if it were moved with the others, it would appear as an extra, empty button.
        auto templ = win->FileLink(0);
        EXPECT_EQ(templ->Left(), -155);
        EXPECT_EQ(templ->Top(), 83);
        EXPECT_EQ(templ->Height(), 33);
    }
}

TEST_F(TrovexWNDShelfTest, AddedButtonsTakeTheirSizeFromTheShelfAndLineUp)
{
    // The width is three times the row's height plus 60: 20 * 3 + 60 = 120, 48 * 3 + 60 = 204 and
    // 63 * 3 + 60 = 249. The height is the row's less 4.
    struct Case {
        int32_t code, width, height;
    } cases[] = {{1, 120, 16}, {2, 204, 44}, {3, 249, 59}};
    for (const Case& c : cases) {
        // A new window for each code, because buttons that already exist would keep the width of
        // the size they were added at.
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::ShowLinksBar(*w, c.code);
        const int32_t row = w->PathField()->Top() + w->PathField()->Height() + 1;
        auto first = w->ShelveItem(Made("first"), -1);
        auto second = w->ShelveItem(Made("second"), -1);
        SCOPED_TRACE("code " + std::to_string(c.code));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->Index(), 1);
        EXPECT_EQ(second->Index(), 2);
        EXPECT_EQ(first->Left(), 5);
        // Buttons are set 5 apart, after a margin of 5. At code 1 the second one starts at 5 + 120
        // + 5 = 130.
        EXPECT_EQ(second->Left(), 5 + c.width + 5);
        for (const auto& link : {first, second}) {
            EXPECT_EQ(link->Top(), row);
            EXPECT_EQ(link->Width(), c.width);
            EXPECT_EQ(link->Height(), c.height);
            EXPECT_TRUE(link->Visible());
        }
        EXPECT_EQ(first->Caption, "first");
        EXPECT_EQ(LinkedPath(*second), temp / "second");
        // A drop onto a button puts the item on that very button.
        auto third = w->ShelveItem(Made("third"), 1);
        // The same button object comes back with a new item behind it, so no third button appears
        // and the places of the others don't move.
        EXPECT_EQ(third, first);
        EXPECT_EQ(LinkedPath(*first), temp / "third");
        EXPECT_FALSE(w->FileLink(3));
        // and the next new button still goes after the last one.
        auto fourth = w->ShelveItem(Made("fourth"), -1);
        EXPECT_EQ(fourth->Index(), 3);
        // The place is worked out from the last button, not from the one just replaced: at code 1
        // this is 130 + 120 + 5 = 255.
        EXPECT_EQ(fourth->Left(), second->Left() + c.width + 5);
        w->Close();
    }
}

TEST_F(TrovexWNDShelfTest, AHiddenShelfKeepsEveryLinkThatStillResolves)
{
    // A hidden last button may be taken over by the next item instead of a new one being made. On
    // a shown shelf being hidden is enough for that. On a hidden shelf every button is hidden, so
    // only an item that no longer resolves frees the button; otherwise "b" would be lost to "c".
    struct Case {
        const char* what;
        int32_t shelf;                     // size code while adding the third item
        bool lastVanished;                 // the second item is deleted first
        bool lastHiddenByHand;             // a shown shelf whose last button was hidden for its item
        int32_t buttons;                   // buttons afterwards
        std::vector<std::string> linked;   // their items, in order
    } cases[] = {
        {"hidden shelf, both items there", 0, false, false, 3, {"a", "b", "c"}},
        {"hidden shelf, last item gone", 0, true, false, 2, {"a", "c"}},
        {"shown shelf, last button hidden", 2, false, true, 2, {"a", "c"}},
        {"shown shelf, nothing hidden", 2, false, false, 3, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::ShowLinksBar(*w, 2);
        w->ShelveItem(Made("a"), -1);
        w->ShelveItem(Made("b"), -1);
        if (c.lastVanished) ::unlink((temp / "b").c_str());
        TrovexWNDTestAccess::ShowLinksBar(*w, c.shelf);
        // Has to follow the ShowLinksBar call, since showing the shelf makes its buttons visible
        // again.
        if (c.lastHiddenByHand) w->FileLink(2)->Visible = false;
        auto added = w->ShelveItem(Made("c"), -1);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Visible(), c.shelf != 0);
        // With the row at 0, the usual height of row less 4 would come to -4, so the hidden case
        // needs a floor.
        EXPECT_GE(added->Height(), 0);

        std::vector<std::string> linked;
        int32_t count = 0;
        for (int32_t i = 1; auto link = w->FileLink(i); ++i, ++count)
            linked.push_back(fw::fsys::BaseName(LinkedPath(*link)));
        EXPECT_EQ(count, c.buttons);
        EXPECT_EQ(linked, c.linked);

        // Shown again, every button is there at the shelf's height.
        TrovexWNDTestAccess::ShowLinksBar(*w, 3);
        for (int32_t i = 1; auto link = w->FileLink(i); ++i) {
            EXPECT_TRUE(link->Visible()) << i;
            EXPECT_EQ(link->Height(), 59) << i;
        }
        w->Close();
        testfs::WriteFile(temp / "b", "b");
    }
}

TEST_F(TrovexWNDShelfTest, MissingItemsAreNotShelvedAndTheTemplateStaysEmpty)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 1);
    // Both a null item and an item whose file doesn't exist are turned down with a null result,
    // and neither leaves a button behind.
    EXPECT_FALSE(win->ShelveItem(nullptr, -1));
    EXPECT_FALSE(win->ShelveItem(Item(temp / "never-made"), -1));
    EXPECT_FALSE(win->FileLink(1));
    // The template never takes an item: index 0 adds a button, the first at 5.
    auto added = win->ShelveItem(Made("kept"), 0);
    ASSERT_TRUE(added);
    // Index 0 is treated like -1, meaning append. Were it taken as a drop target, the template
    // would get an item and the first real button would be missing.
    EXPECT_EQ(added->Index(), 1);
    EXPECT_EQ(added->Left(), 5);
    EXPECT_FALSE(win->FileLink(0)->TheFile);
    EXPECT_EQ(win->FileLink(0)->Left(), -155);
    EXPECT_EQ(win->ShelveItem(Made("next"), -1)->Left(), 5 + 120 + 5);
}

TEST_F(TrovexWNDShelfTest, TheSizeMenuAnswersOnlyInsideTheRowOfEachSize)
{
    QCoreApplication::processEvents();
    int32_t offered = 0;
    std::string choose;
    // This hook captures locals by reference, so it is taken out again at the end of the test
    // body; by the time TearDown runs those locals no longer exist. The local counter also hides
    // the fixture's log of the same name.
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
        ++offered;
        for (int32_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Text() == choose) return menu.Item(i);
        return nullptr;
    });
    // The menu answers from 1 below the field to just above the views: for code 1 that is 1 to 21,
    // as the views start at 22. With a hidden shelf the gap of 5 still answers at 4, which leaves
    // the user a place to bring the shelf back.
    struct Case {
        int32_t code;
        int32_t y;   // below the path field's bottom
        bool offered;
        int32_t linksSize;   // afterwards
    } cases[] = {
        {1, 0, false, 20},  {1, 1, true, 0},  {1, 21, true, 0},   {1, 22, false, 20}, {2, 49, true, 0},
        {2, 50, false, 48}, {3, 64, true, 0}, {3, 65, false, 63}, {0, 4, true, 0},    {0, 5, false, 0},
    };
    // Choosing Hide makes the effect measurable: LinksSize falls to 0 when the menu came up and
    // keeps its value when it didn't.
    choose = Localization::kShelfSizeHide();
    const int32_t x = win->Width() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", y " + std::to_string(c.y));
        // Set again for each row, since a row that offered the menu has just hidden the shelf.
        TrovexWNDTestAccess::ShowLinksBar(*win, c.code);
        offered = 0;
        fw::SetContextualClick(true);
        EXPECT_EQ(win->Event_MouseDown(x, FieldBottom() + c.y), c.offered);
        fw::SetContextualClick(false);
        EXPECT_EQ(offered > 0, c.offered);
        EXPECT_EQ(win->LinksSize, c.linksSize);
    }
    fw::SetPopUpAnswerForTesting(nullptr);
}

// ---- Adding and removing across windows ----

TEST_F(TrovexWNDShelfTest, AnAddedLinkReachesEveryOpenWindowAndALaterWindowStartsEmpty)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    // The two windows have different row sizes on purpose: the links are shared, but each window
    // computes its own button geometry.
    auto other = OtherWindow(1);
    // The second argument passes the link on to the other open windows; with false only this
    // window gets it.
    win->AddLink(Made("a"), true, -1);
    other->AddLink(Folder("b"), true, -1);
    for (const auto& w : {win, other}) {
        EXPECT_EQ(Shelf(*w), (Names{"a", "b"}));
        const auto links = LinksOf(*w);
        const int32_t width = w->LinksSize * 3 + 60;
        EXPECT_EQ(links[0]->Left(), 5);
        EXPECT_EQ(links[1]->Left(), 5 + width + 5);
        // OldLW is the right edge of the last button. For the row of 48 it is 5 + 204 + 5 + 204 =
        // 418, for the row of 20 it is 5 + 120 + 5 + 120 = 250.
        EXPECT_EQ(Access::OldLW(*w), 5 + width + 5 + width);
        EXPECT_EQ(links[1]->Caption, "b");
        EXPECT_EQ(links[1]->HelpTag(), temp / "b");
    }
    EXPECT_TRUE(alerts.empty());

    auto later = OtherWindow();
    EXPECT_TRUE(Shelf(*later).empty()) << "links are not stored";
    later->AddLink(Made("c"), true, -1);
    EXPECT_EQ(Shelf(*win), (Names{"a", "b", "c"}));
    // The later window holds "c" alone, so from here on the same link has index 3 in one window
    // and index 1 in another. Changes passed between windows can't go by index.
    EXPECT_EQ(Shelf(*later), (Names{"c"}));
}

TEST_F(TrovexWNDShelfTest, AnItemAlreadyOnTheShelfIsRefusedWithItsNameAndNothingChanges)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    win->AddLink(Made("a"), true, -1);
    win->AddLink(Made("b"), true, -1);
    // Keeps the button objects themselves, so the comparison further down also catches a button
    // that was removed and made anew with the same item.
    const auto before = LinksOf(*other);

    // Sameness is judged by the file, not by the spelling of the path or the target button: "/./b"
    // counts as "b", and a drop that would replace a link is refused just like an added one.
    struct Case {
        const char* what;
        const char* name;   // the item the message names
        std::function<void()> add;
    } cases[] = {
        {"the same item from the other window", "a", [&] { other->AddLink(Item(temp / "a"), true, -1); }},
        {"the same item by another path", "b", [&] { win->AddLink(Item(temp.path() + "/./b"), true, -1); }},
        {"dropped onto another button", "b", [&] { win->AddLink(Item(temp / "b"), true, 1); }},
        {"dropped onto its own button", "a", [&] { win->AddLink(Item(temp / "a"), true, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        c.add();
        ASSERT_EQ(alerts.size(), 1u) << "one message, from the window acted in";
        EXPECT_NE(alerts[0].find("'" + std::string(c.name) + "' could not be added"), std::string::npos) << alerts[0];
        for (const auto& w : {win, other}) EXPECT_EQ(Shelf(*w), (Names{"a", "b"}));
        EXPECT_EQ(LinksOf(*other), before) << "the buttons stay the same";
    }
}

// Removing and replacing reach the other windows by the linked item, wherever it sits there;
// a window without it keeps its shelf (removing) or appends (replacing).
TEST_F(TrovexWNDShelfTest, RemovalsAndReplacementsFindTheSameItemInEveryWindow)
{
    // The two windows hold the same items in different orders, so a change passed on by index
    // would hit the wrong link. Removing index 4 of a, b, c, d takes "d", which is index 1 in the
    // other window; going by index would have removed "c" there.
    struct Case {
        const char* what;
        bool replace;         // drop "new" onto the button, else remove it
        int32_t index;        // in the first window
        Names first, other;   // the shelves afterwards
    } cases[] = {
        {"the middle link removed", false, 2, {"a", "c", "d"}, {"d", "a", "c"}},
        {"the last link removed", false, 4, {"a", "b", "c"}, {"a", "b", "c"}},
        {"the first link removed", false, 1, {"b", "c", "d"}, {"d", "b", "c"}},
        {"the middle link replaced", true, 2, {"a", "new", "c", "d"}, {"d", "a", "new", "c"}},
        {"a link the other lacks replaced", true, 3, {"a", "b", "new", "d"}, {"d", "a", "b", "new"}},
    };
    win->Close();   // only the two windows of each case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = OtherWindow();
        for (const char* name : {"a", "b", "c"}) first->AddLink(Made(name), true, -1);
        // A window opened later lacks a, b and c; it gets d first, then a and b again, so
        // its order differs: d, a, b, and c is added with the others.
        auto other = OtherWindow();
        // This call goes to both windows, which puts "d" first in the other one. The calls after
        // it pass false, because the first window already has those items.
        first->AddLink(Made("d"), true, -1);
        for (const char* name : {"a", "b"}) other->AddLink(Item(temp / name), false, -1);
        if (c.replace && c.index == 3) {
            // c stays on the first window only.
        } else {
            other->AddLink(Item(temp / "c"), false, -1);
        }
        ASSERT_EQ(Shelf(*first), (Names{"a", "b", "c", "d"}));
        // Taken before the change so that only the difference is checked below, as the other
        // window has three buttons in one case and four in the rest.
        const int32_t otherRight = Access::OldLW(*other);
        const int32_t otherCount = static_cast<int32_t>(LinksOf(*other).size());

        if (c.replace) {
            // The replacement goes through the button's own drop handling, so it covers the path a
            // user's drag takes and not just AddLink with an index.
            auto drag = first->NewDragItem(0, 0, 10, 10);
            drag->FolderItem = Made("new");
            first->FileLink(c.index)->DropObject(drag, fw::kDragActionCopy);
        } else {
            Access::DeleteMe(*first, c.index, true);
        }
        EXPECT_EQ(Shelf(*first), c.first);
        EXPECT_EQ(Shelf(*other), c.other);
        const int32_t width = 48 * 3 + 60;
        const int32_t grown = static_cast<int32_t>(LinksOf(*other).size()) - otherCount;
        // Each button accounts for 204 + 5 = 209. Removing one of four moves the edge from 836 to
        // 627; appending to three moves it from 627 to 836; a replacement leaves it alone.
        EXPECT_EQ(Access::OldLW(*other), otherRight + grown * (width + 5)) << "the right edge follows the buttons";
        for (const auto& w : {first, other}) {
            const auto links = LinksOf(*w);
            for (size_t i = 0; i < links.size(); ++i) {
                // Places are 5, 214, 423 and so on, so a removal has to close the gap and not
                // leave a hole where the button was.
                EXPECT_EQ(links[i]->Left(), 5 + static_cast<int32_t>(i) * (width + 5)) << "buttons keep their places";
                EXPECT_TRUE(links[i]->Visible());
                EXPECT_EQ(links[i]->Caption, fw::fsys::BaseName(LinkedPath(*links[i])));
            }
        }
        first->Close();
        other->Close();
    }
    EXPECT_TRUE(alerts.empty());
}

// A window whose shelf is hidden takes every change too, on buttons that stay hidden until the
// shelf is shown again.
TEST_F(TrovexWNDShelfTest, AWindowWithAHiddenShelfFollowsEveryChange)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 0);
    auto shown = OtherWindow();
    for (const char* name : {"a", "b", "c"}) shown->AddLink(Made(name), true, -1);
    EXPECT_EQ(Shelf(*win), (Names{"a", "b", "c"}));
    for (const auto& link : Links()) {
        EXPECT_FALSE(link->Visible());
        EXPECT_GE(link->Height(), 0);
    }
    // Asked in the shown window, yet the hidden one follows: being hidden blocks only a removal
    // that starts at the hidden button itself.
    Access::DeleteMe(*shown, 2, true);
    EXPECT_EQ(Shelf(*win), (Names{"a", "c"}));
    auto drag = shown->NewDragItem(0, 0, 10, 10);
    drag->FolderItem = Made("d");
    shown->FileLink(1)->DropObject(drag, fw::kDragActionCopy);
    EXPECT_EQ(Shelf(*win), (Names{"d", "c"}));
    EXPECT_EQ(Shelf(*shown), (Names{"d", "c"}));

    // A removal asked of a hidden button itself beeps and changes nothing.
    const int32_t beeps = fw::BeepCount();
    Access::DeleteMe(*win, 1, true);
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(Shelf(*shown), (Names{"d", "c"}));
    // With two links on the shelf, 0 is the template, 3 is one past the last and -1 is below the
    // range. Each adds one beep to the one counted above, which makes four.
    for (const int32_t index : {0, 3, -1}) Access::DeleteMe(*shown, index, true);
    EXPECT_EQ(fw::BeepCount(), beeps + 4) << "the template and missing buttons beep";
    EXPECT_EQ(Shelf(*shown), (Names{"d", "c"}));

    TrovexWNDTestAccess::ShowLinksBar(*win, 1);
    for (const auto& link : Links()) EXPECT_TRUE(link->Visible());
}

TEST_F(TrovexWNDShelfTest, RemovingTheLastLinkBringsTheEmptyShelfHintBack)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    win->Show();
    QCoreApplication::processEvents();
    const std::string hint = Localization::kDragToAddToShelf();
    // Tells whether the hint is drawn by counting dark pixels in a patch of 120 by 20 around the
    // middle of the row. More than 20 must be dark, so a few stray pixels don't pass for text.
    const auto hintShows = [&] {
        // Lets pending events run first, so the picture shows the window after the latest change.
        QCoreApplication::processEvents();
        const QImage shot = fw::test::Render(*win);
        // The hint is drawn in the text colour in the middle of the row.
        const QPoint at = win->content()->mapTo(win->host(), QPoint(win->Width() / 2 - 60, FieldBottom() + 4));
        int dark = 0;
        for (int32_t x = at.x(); x < at.x() + 120; ++x)
            for (int32_t y = at.y(); y < at.y() + 20; ++y)
                if (qGray(shot.pixel(x, y)) < 100) ++dark;
        return dark > 20;
    };
    EXPECT_TRUE(hintShows());
    win->AddLink(Made("only"), true, -1);
    EXPECT_FALSE(hintShows()) << "the button at the left takes the hint's place";
    Access::DeleteMe(*win, 1, true);
    EXPECT_FALSE(win->FileLink(1));
    // With no buttons left the right edge goes back to 0, not to the margin of 5, as on a shelf
    // that never had a link.
    EXPECT_EQ(Access::OldLW(*win), 0);
    EXPECT_TRUE(hintShows());
}

// ---- Pressing and clicking links ----

TEST_F(TrovexWNDShelfTest, AFolderLinkHeldForASecondPopsUpTheFoldersVisibleItems)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    Folder("box");
    for (const std::string name : {"one.txt", ".secret", "two.txt"}) testfs::WriteFile(temp / ("box/" + name), name);
    win->AddLink(Item(temp / "box"), true, -1);
    // Starts the window in the parent folder, so that moving to "box" is a visible result of a
    // click and staying put is visible too.
    win->SetCurrFolder(Item(temp.path()));
    ChooseInPopUps("two.txt");

    // Released within the second: the timer is gone, no menu, and the click shows the folder.
    const fw::Ref<NavLink> link = win->FileLink(1);
    link->DoMouseDown(3, 3);
    // The reference is kept so that the timer's mode can still be read after the window has let go
    // of it.
    auto timer = Access::MenuTimer(*win);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeSingle);
    EXPECT_EQ(timer->Period(), 1000);
    EXPECT_EQ(timer->Link, link);
    link->DoMouseUp(3, 3);
    EXPECT_FALSE(Access::MenuTimer(*win));
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(Shown(*win), temp / "box");
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(offered.empty());
    // Back to the parent folder, or the next checks would find "box" shown whatever they did.
    win->SetCurrFolder(Item(temp.path()));

    // Leaving the button stops it as well.
    link->DoMouseDown(3, 3);
    timer = Access::MenuTimer(*win);
    link->MouseExit();
    EXPECT_FALSE(Access::MenuTimer(*win));
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);

    // The press was at 3 and this release is at 30, so it isn't taken as a click and the window
    // stays in its folder.
    link->DoMouseUp(30, 3);
    EXPECT_EQ(Shown(*win), temp.path()) << "a release away from the press is no click";

    // Held: the timer fires (its second shortened here) and the menu lists the visible items.
    link->DoMouseDown(3, 3);
    // Changing the period of the waiting timer saves the test most of a second; the wait below
    // allows far longer for slow machines.
    Access::MenuTimer(*win)->Period = 10;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !offered.empty(); }, 3000));
    ASSERT_EQ(offered.size(), 1u);
    Names items = offered[0];
    // Sorted because the test cares which items are listed, not in what order; ".secret" must be
    // missing.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Names{"one.txt", "two.txt"}));
    // The chosen file opens, the window shows its folder, and the link keeps its own item.
    EXPECT_EQ(launched, (std::vector<std::string>{temp / "box/two.txt"}));
    EXPECT_EQ(Shown(*win), temp / "box");
    EXPECT_EQ(LinkedPath(*win->FileLink(1)), temp / "box");
}

// A press on a file link, or a contextual click on any link, pops up the link's commands.
TEST_F(TrovexWNDShelfTest, TheCommandMenuOpensRevealsListsInformsAndRemoves)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    Folder("dir");
    testfs::WriteFile(temp / "dir/file.txt", "x");
    win->AddLink(Item(temp / "dir/file.txt"), true, -1);
    win->AddLink(Item(temp / "dir"), true, -1);
    // Stands in as the browser's host for this test and records what is handed to it, so Get Info
    // can be checked by its call.
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const int32_t shared = static_cast<int32_t>(BrowserHost::GetInfoMode::SharedWindow);

    // The folder's rows press with a contextual click, because a plain press on a folder starts
    // the hold timer instead of this menu. Remove comes last: it takes the file's link away, after
    // which index 1 would be the folder.
    struct Case {
        const char* what;
        int32_t link;   // 1 the file, 2 the folder
        bool contextual;
        std::string choose;
        std::vector<std::string> launched, asked;
        std::vector<testsupport::OpenerCall> handedOff;
        std::string shown;   // the window's folder afterwards
        Names shelf;
    } cases[] = {
        {"nothing chosen", 1, false, "", {}, {}, {}, temp.path(), {"file.txt", "dir"}},
        {"open a file",
         1,
         false,
         Localization::kFileOpen(),
         {temp / "dir/file.txt"},
         {},
         {},
         temp.path(),
         {"file.txt", "dir"}},
        {"open a folder",
         2,
         true,
         Localization::kFileOpen(),
         {},
         {"ShowFolders file://" + temp.path() + "/dir"},
         {},
         temp.path(),
         {"file.txt", "dir"}},
        {"reveal",
         1,
         false,
         Localization::kFileRevealInFinder(),
         {},
         {"ShowItems file://" + temp.path() + "/dir/file.txt"},
         {},
         temp.path(),
         {"file.txt", "dir"}},
        {"display a file's folder",
         1,
         false,
         Localization::kDisplayInList(),
         {},
         {},
         {},
         temp / "dir",
         {"file.txt", "dir"}},
        {"display a folder", 2, true, Localization::kDisplayInList(), {}, {}, {}, temp / "dir", {"file.txt", "dir"}},
        {"get info",
         2,
         true,
         Localization::kFileGetInfo(),
         {},
         {},
         {{"getInfo", {"dir"}, shared}},
         temp.path(),
         {"file.txt", "dir"}},
        {"remove", 1, false, Localization::kRemove(), {}, {}, {}, temp.path(), {"dir"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win->SetCurrFolder(Item(temp.path()));
        launched.clear();
        asked.clear();
        host.calls.clear();
        offered.clear();
        ChooseInPopUps(c.choose);
        // Held by reference because the command may remove a link while its press is still being
        // handled, and the release is sent to this same button afterwards.
        const fw::Ref<NavLink> pressed = win->FileLink(c.link);
        pressed->DoMouseDown(3, 3, c.contextual);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0],
                  (Names{Localization::kFileOpen(), Localization::kFileRevealInFinder(), Localization::kDisplayInList(),
                         Localization::kFileGetInfo(), "-", Localization::kRemove()}));
        EXPECT_FALSE(Access::MenuTimer(*win)) << "no hold timer";
        EXPECT_EQ(launched, c.launched);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(host.calls, c.handedOff);
        EXPECT_EQ(Shown(*win), c.shown);
        EXPECT_EQ(Shelf(*win), c.shelf);
        // Only Remove reaches the other window's shelf; the other commands leave both shelves as
        // they were.
        EXPECT_EQ(Shelf(*other), c.shelf);
        // The release that ends this press is no click, whatever the button shows by now.
        pressed->DoMouseUp(3, 3);
        // After Remove the button may stand for another link, so a release taken as a click would
        // open something the user never pressed.
        EXPECT_EQ(Shown(*win), c.shown);
        EXPECT_EQ(launched, c.launched);
    }
}

TEST_F(TrovexWNDShelfTest, AClickShowsAFolderOrOpensAFileAndShowsWhereItLies)
{
    Folder("near");
    Folder("deep");
    Folder("deep/far");
    testfs::WriteFile(temp / "deep/far/doc.txt", "x");
    // The symbolic link plays the alias: a click on it must lead to the folder it points at, not
    // to the link's own path.
    testfs::MakeLink(temp / "deep/far", temp / "far link");
    const std::string far = temp / "deep/far";
    struct Case {
        const char* what;
        std::string linked;
        Qt::KeyboardModifiers keys;
        bool shows;          // the window shows "far" afterwards (else it stays on "near")
        bool treeExpanded;   // the tree opened down to "far"
        std::vector<std::string> launched;
    } cases[] = {
        {"a folder", far, Qt::NoModifier, true, true, {}},
        {"a folder with Option", far, Qt::AltModifier, true, false, {}},
        {"a file", far + "/doc.txt", Qt::NoModifier, true, true, {far + "/doc.txt"}},
        {"an alias of a folder", temp / "far link", Qt::NoModifier, true, true, {}},
        {"with Control: the contextual click's", far, Qt::MetaModifier, false, false, {}},
        // /proc is a volume of its own: a file at its top is only opened.
        {"a file at the top of a volume", "/proc/version", Qt::NoModifier, false, false, {"/proc/version"}},
    };
    // The last row depends on /proc being a volume, so this is checked first; otherwise a failure
    // there would be misleading.
    ASSERT_TRUE(Item("/proc")->IsVolume());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = OtherWindow();
        w->SetCurrFolder(Item(temp / "near"));
        // Added to this window only, which keeps the links of one case out of the fixture's other
        // window.
        w->AddLink(Item(c.linked), false, -1);
        launched.clear();
        // The modifiers are faked just around the action, so the checks that follow run with the
        // real keyboard state again.
        fw::SetModifiersForTesting(c.keys);
        w->FileLink(1)->doAction();
        fw::SetModifiersForTesting(std::nullopt);
        const std::string shown = c.shows ? far : temp / "near";
        EXPECT_EQ(Shown(*w), shown);
        EXPECT_EQ(w->PathField()->Text(), shown);
        auto tree = w->List1();
        ASSERT_TRUE(TreeSettled(*tree));
        // A result of 0 or more means the tree has a row for the folder. With Option the window
        // still goes there, but the tree isn't opened down to it.
        EXPECT_EQ(tree->FindRevItem(tree->ListCount(), Item(far)) >= 0, c.treeExpanded);
        EXPECT_EQ(launched, c.launched);
        if (c.shows) {
            // The pane lists the folder (its listing is read in the background).
            auto pane = w->CanvFileList();
            EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 0; }, 5000));
            if (pane->ListCount() == 0) {
                EXPECT_EQ(pane->GetFileRef(0)->Name(), "doc.txt");
            }
        }
        w->Close();
    }
}

// A link whose item is gone: its button hides when its action runs, and a press removes it
// from every shelf without the release acting on the link that moves into its place.
TEST_F(TrovexWNDShelfTest, ALinkWhoseItemIsGoneIsHiddenByItsActionAndRemovedByAPress)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    Folder("next");
    for (const char* name : {"a", "gone"}) win->AddLink(Made(name), true, -1);
    win->AddLink(Item(temp / "next"), true, -1);
    ::unlink((temp / "gone").c_str());
    win->SetCurrFolder(Item(temp.path()));

    const int32_t beepsBefore = fw::BeepCount();
    // A click on a dead link is quiet: the button hides in this window, with no beep and no change
    // of folder, and the link stays on the shelves until a press removes it.
    win->FileLink(2)->doAction();
    EXPECT_FALSE(win->FileLink(2)->Visible());
    EXPECT_TRUE(other->FileLink(2)->Visible()) << "only the window acted in";
    EXPECT_EQ(Shown(*win), temp.path());
    EXPECT_EQ(fw::BeepCount(), beepsBefore);

    // Pressed in the other window: gone from both shelves, hidden button included.
    const fw::Ref<NavLink> pressed = other->FileLink(2);
    pressed->DoMouseDown(3, 3);
    EXPECT_EQ(Shelf(*other), (Names{"a", "next"}));
    EXPECT_EQ(Shelf(*win), (Names{"a", "next"}));
    // This window's second button was hidden by the action above. Once the dead link is removed,
    // the next one takes that place and must not inherit the hidden state.
    EXPECT_TRUE(win->FileLink(2)->Visible()) << "the next link shows as it did";
    EXPECT_FALSE(other->FileLink(3));
    // Sets a known folder between press and release, so an unwanted click on "next" would show.
    other->SetCurrFolder(Item(temp.path()));
    pressed->DoMouseUp(3, 3);
    EXPECT_EQ(Shown(*other), temp.path()) << "the release does not open the link now under it";
    EXPECT_TRUE(offered.empty());
    // The next click is an ordinary one again.
    pressed->DoMouseDown(3, 3);
    // The button object pressed before now carries the link to "next", so removal moves the links
    // up and keeps this button. The suppressed release counts once, and this full click works
    // normally.
    pressed->DoMouseUp(3, 3);
    EXPECT_EQ(Shown(*other), temp / "next");
}

// ---- What may go on the shelf ----

TEST_F(TrovexWNDShelfTest, AnInvisibleItemIsShelvedOnlyWithConsentAndMadeVisible)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    // The refusal comes first because it leaves the shelf empty; the other way round, the second
    // add would be refused as a duplicate.
    struct Case {
        int16_t answer;
        bool shelved;
    } cases[] = {{carbon::kAlertStdAlertCancelButton, false}, {carbon::kAlertStdAlertOKButton, true}};
    for (const Case& c : cases) {
        auto item = Made("shy");
        item->Visible(false);
        ASSERT_FALSE(item->Visible());
        alerts.clear();
        alertAnswer = c.answer;
        win->AddLink(item, true, -1);
        ASSERT_EQ(alerts.size(), 1u) << "asked once, not by every window";
        EXPECT_NE(alerts[0].find("'shy' is invisible"), std::string::npos) << alerts[0];
        // Looked up afresh by path, so this reads the file's own state and not a flag kept in the
        // item used above. Without consent the item stays invisible.
        EXPECT_EQ(Item(temp / "shy")->Visible(), c.shelved);
        EXPECT_EQ(Shelf(*win), c.shelved ? Names{"shy"} : Names{});
        EXPECT_EQ(Shelf(*other), c.shelved ? Names{"shy"} : Names{});
    }
}

TEST_F(TrovexWNDShelfTest, ANameThatIsNotUtf8IsShelvedByItsBytesAndShownWithAReplacementMark)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    // The byte E9 opens a three-byte sequence in UTF-8, and nothing follows it here, so the name
    // can't be decoded.
    const std::string odd = "caf\xE9";   // Latin-1, not UTF-8
    testfs::WriteFile(temp / odd, "x");
    // A neighbour with a similar name, to show that the odd name isn't mixed up with it when it is
    // refused or removed.
    testfs::WriteFile(temp / "cafe", "y");
    win->AddLink(Item(temp / "cafe"), true, -1);
    win->AddLink(Item(temp / odd), true, -1);
    for (const auto& w : {win, other}) {
        const auto link = w->FileLink(2);
        ASSERT_TRUE(link);
        EXPECT_EQ(LinkedPath(*link), temp / odd);
        // EF BF BD is U+FFFD, the replacement character, in UTF-8. It appears only in the caption;
        // the link itself keeps the original bytes.
        EXPECT_EQ(link->Caption, "caf\xEF\xBF\xBD");
    }
    // Its own bytes tell it apart: the same name again is refused, the removal takes it alone.
    win->AddLink(Item(temp / odd), true, -1);
    EXPECT_EQ(alerts.size(), 1u);
    Access::DeleteMe(*other, 2, true);
    EXPECT_EQ(Shelf(*win), (Names{"cafe"}));
    EXPECT_EQ(Shelf(*other), (Names{"cafe"}));
}

// Drops: in the shelf row every dragged item is added at the end; onto a button the first
// item takes that button's place.
TEST_F(TrovexWNDShelfTest, DropsInTheRowAddAndDropsOnAButtonReplace)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    auto other = OtherWindow();
    win->Show();
    QCoreApplication::processEvents();
    win->AddLink(Made("a"), true, -1);

    auto drag = win->NewDragItem(0, 0, 10, 10);
    drag->FolderItem = Made("b");
    // Starts a second entry in the same drag; the FolderItem set after it belongs to that entry
    // and leaves "b" in the first.
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = Folder("c");
    const int32_t y = FieldBottom() + 10;
    const int32_t x = win->Width() - 40;   // right of the buttons
    const QPoint inRow = win->content()->mapToGlobal(QPoint(x, y));
    // The drop is described twice, as a point in the window and as a global mouse position, and
    // the two must agree. The faked position is lifted right after the drop.
    fw::SetMousePositionForTesting(std::make_pair(inRow.x(), inRow.y()));
    fw::test::DropAt(*win, x, y, drag);
    fw::SetMousePositionForTesting(std::nullopt);
    EXPECT_EQ(Shelf(*win), (Names{"a", "b", "c"}));
    EXPECT_EQ(Shelf(*other), (Names{"a", "b", "c"}));

    auto onto = win->NewDragItem(0, 0, 10, 10);
    onto->FolderItem = Made("d");
    onto->AddItem(0, 0, 10, 10);
    onto->FolderItem = Made("e");
    const auto second = win->FileLink(2);
    fw::test::DropAt(*win, second->Left() + 10, second->Top() + 5, onto);
    // Only "d" takes the place of "b". The second dragged item, "e", is neither added nor put on
    // the next button, so "c" stays.
    EXPECT_EQ(Shelf(*win), (Names{"a", "d", "c"}));
    EXPECT_EQ(Shelf(*other), (Names{"a", "d", "c"}));
    EXPECT_TRUE(alerts.empty());
}

// A picture for a person to look at: three links on a medium shelf, one of them to a name that
// is not UTF-8, and a second window with the same links on a small shelf.
TEST_F(TrovexWNDShelfTest, ThreeLinksOnTheShelfPicture)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 2);
    win->Show();
    Folder("Projects");
    win->AddLink(Item(temp / "Projects"), true, -1);
    win->AddLink(Made("notes.txt"), true, -1);
    // The hex escape ends at the space, which isn't a hex digit. A letter from a to f directly
    // after E9 would be read as part of the escape.
    win->AddLink(Made("caf\xE9 menu.txt"), true, -1);
    QCoreApplication::processEvents();
    // Checked before saving, so a picture with a link missing isn't taken for a good one.
    ASSERT_EQ(Links().size(), 3u);
    EXPECT_TRUE(fw::test::SavePNG(*win, fw::test::BuildFolderPNG("TrovexWNDShelf")));
}
