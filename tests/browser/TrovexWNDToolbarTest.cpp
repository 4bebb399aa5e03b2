/*
 * Drives the browser window's toolbar as a user would and checks what changes in the window, its
 * file pane, the clipboard globals and the calls made to the host. A click names an item by its
 * identifier; the window acts on it, and the test then reads the shown folder, the pane's rows,
 * the view mode or the recorded openers. Dialogs and pop-up menus are answered by hooks, so
 * nothing waits for a person. Those hooks and the clipboard are shared by the whole process, so
 * the fixture puts them back after a test. Several tests run their cases as one sequence in which
 * a case starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "bars/PathField.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "browser/TrovexWNDToolbarMember.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Array.h"
#include "prefs/Preferences.h"
#include "strings/Localization.h"
#include "support/EventWait.h"

namespace {

using Names = std::vector<std::string>;

// Adds to the one-window fixture a dialog hook that collects dialog texts in messages, plus
// helpers that click toolbar items by short name. The default answer is returned to every dialog,
// so a test notices an unexpected one only by looking at messages.
class TrovexWNDToolbarTest : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        // The lambda captures this, so the hook must not outlive the fixture; the answerer it
        // replaces is kept for TearDown to put back.
        previous_ = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            messages.push_back(r.text);
            return fw::DialogAnswer{};
        });
    }
    void TearDown() override
    {
        // Hooks and clipboard state go back before the base class takes its world down. A file
        // left in ToPaste, or FilesCut left true, would carry over into the next test's Paste.
        fw::SetDialogAnswererForTesting(previous_);
        fw::SetPopUpAnswerForTesting(nullptr);
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        OneWindowTest::TearDown();
    }

    // Builds the full identifier, application identifier, dot, short name, so "mainbar.cut"
    // becomes the prefix followed by ".mainbar.cut".
    static std::string Id(const std::string& name) { return Preferences::ApplicationIdentifier() + "." + name; }
    // Goes through the toolbar's own ClickItem, so the route from the toolbar to the window is
    // tested too, not just the window's handler.
    void Click(const std::string& name) { win->HIToolbar1()->ClickItem(Id(name)); }

    // Lists the folder in the pane and waits for its rows.
    void ShowInPane(const std::string& folder, int32_t lastRow)
    {
        auto pane = win->CanvFileList();
        pane->ListFolderContents(Item(folder));
        // ListCount is the index of the last row, so lastRow 0 waits for one row and -1 would mean
        // an empty pane. A failed ASSERT here leaves only this helper; the calling test runs on
        // with the failure recorded.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == lastRow; }, 5000));
    }

    std::vector<std::string> messages;

private:
    fw::DialogAnswerer previous_;
};

}   // namespace

TEST_F(TrovexWNDToolbarTest, TheToolbarIsAMemberOwnedByItsWindow)
{
    auto member = win->HIToolbar1().As<TrovexToolbarMember>();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->Window().get(), win.get());
    EXPECT_EQ(member->_Index(), 0);
    // A value other than the starting 0, so that reading 3 back through Index shows that both
    // names reach the same number.
    member->_SetIndex(3);
    EXPECT_EQ(member->Index, 3);

    // Another window's member knows that window, not this one.
    auto other = fw::New<TrovexWND>(false);
    auto otherMember = other->HIToolbar1().As<TrovexToolbarMember>();
    ASSERT_TRUE(otherMember);
    EXPECT_EQ(otherMember->Window().get(), other.get());
    EXPECT_NE(otherMember.get(), member.get());

    // The member does not keep a closed window alive.
    std::weak_ptr<fw::Window> gone = other->weak_from_this();
    other->Close();
    other = nullptr;
    // Lets work that closing put off to the event loop finish before the window's lifetime is
    // judged.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(otherMember->Window());
}

TEST_F(TrovexWNDToolbarTest, TheMembersEventsReachTheWindow)
{
    auto toolbar = win->HIToolbar1();
    ASSERT_TRUE(toolbar);
    fw::Array<std::string> fromEvent, fromWindow;
    toolbar->DefaultItems(fromEvent);
    win->HIToolbar1_DefaultItems(fromWindow);
    // Without this, two empty lists would agree and the test would pass with no handler connected.
    ASSERT_GT(fromWindow.Count(), 0);
    EXPECT_EQ(fromEvent.Count(), fromWindow.Count());
    // Bounded by both counts because the count check above does not stop the test; a shorter list
    // must not be read past its end.
    for (int64_t i = 0; i < fromWindow.Count() && i < fromEvent.Count(); ++i) EXPECT_EQ(fromEvent[i], fromWindow[i]);
}

TEST_F(TrovexWNDToolbarTest, ListingAFolderLeavesTheViewsItemsAlone)
{
    testfs::MakeDir(temp / "shown");
    for (const char* name : {"a", "b", "c"}) testfs::WriteFile(temp / ("shown/" + std::string(name)), name);
    testfs::MakeDir(temp / "other");
    testfs::WriteFile(temp / "other/x", "x");
    auto pane = win->CanvFileList();
    pane->ListFolderContents(Item(temp / "shown"));
    const int32_t shown = pane->ListCount();   // the last row's index: three rows
    ASSERT_EQ(shown, 2);
    // A sorted column other than -1, so that a reset by ListFolder can be seen.
    pane->HeadingIndex = 2;

    // The row count must stay at 2 in every case; "other" holds a single file, so taking over its
    // rows would give 0. The heading drops to -1 for any folder object, even one whose path was
    // never made, and stays 2 only when the folder is null.
    struct Case {
        const char* what;
        fw::Ref<fw::FolderItem> folder;
        bool collect;
        int32_t heading;   // the view's sorted column afterwards
    } cases[] = {
        {"another folder", Item(temp / "other"), false, -1},
        {"with subfolders", Item(temp / "other"), true, -1},
        {"a vanished folder", Item(temp / "never-made"), false, -1},
        {"no folder", nullptr, false, 2},
    };
    for (const Case& c : cases) {
        // Set again for each case, since the earlier ones leave -1 behind and would hide whether
        // the next call reset it.
        pane->HeadingIndex = 2;
        win->ListFolder(0, c.folder, c.collect);
        EXPECT_EQ(pane->ListCount(), shown) << c.what;
        EXPECT_EQ(pane->HeadingIndex, c.heading) << c.what;
    }
}

// The toolbar's default set and the first set the window gives a toolbar without items differ
// in where the second separator stands; each is used where it belongs.
TEST_F(TrovexWNDToolbarTest, TheDefaultSetAndTheFirstSetKeepTheirOwnOrders)
{
    const std::string sep = HIToolbarItem::kSeparatorIdentifier, flex = HIToolbarItem::kFlexibleSpaceIdentifier;
    const Names defaults = {Id("mainbar.goback"),  Id("mainbar.goup"),
                            Id("mainbar.forward"), Id("mainbar.home"),
                            Id("mainbar.reload"),  sep,
                            Id("mainbar.cut"),     Id("mainbar.copy"),
                            Id("mainbar.paste"),   sep,
                            Id("mainbar.info"),    Id("mainbar.prefs"),
                            Id("mainbar.views"),   flex};
    fw::Array<std::string> given;
    win->HIToolbar1()->DefaultItems(given);
    EXPECT_EQ(Names(given.begin(), given.end()), defaults);

    // A toolbar without items gets the first set: the second separator after Get Info.
    Names first = defaults;
    // Index 9 is the second separator, after Paste. With it gone Get Info moves from 10 to 9, so
    // inserting at 10 puts the separator between Get Info and Preferences.
    first.erase(first.begin() + 9);
    first.insert(first.begin() + 10, sep);
    EXPECT_EQ(TrovexWNDShelfTestAccess::FirstToolbarItems(), first);
    EXPECT_NE(first, defaults);
}

TEST_F(TrovexWNDToolbarTest, ItemsAreLabelledAndUnknownNamesAreRefused)
{
    // The rows fix how an identifier is matched: letter case does not matter, and "mainbar.goback"
    // works without the application prefix. An unfamiliar name under mainbar is still taken but
    // gets no label, while a name outside mainbar is refused with one beep.
    struct Case {
        std::string identifier;
        bool taken;
        std::string label;
    } cases[] = {
        {Id("mainbar.goback"), true, Localization::kBack()},
        {Id("mainbar.goup"), true, Localization::kParent()},
        {Id("mainbar.forward"), true, Localization::kForward()},
        {Id("mainbar.home"), true, Localization::kHome()},
        {Id("mainbar.reload"), true, Localization::kReload()},
        {Id("mainbar.cut"), true, Localization::kEditCut()},
        {Id("mainbar.copy"), true, kCommonStrings::kCopy()},
        {Id("mainbar.paste"), true, Localization::kEditPaste()},
        {Id("mainbar.info"), true, Localization::kFileGetInfo()},
        {Id("mainbar.prefs"), true, kCommonStrings::kPreferences()},
        {Id("mainbar.views"), true, "Views"},
        {Id("MainBar.Views"), true, "Views"},
        {Id("mainbar.filterwindow"), true, ""},
        {Id("mainbar.unheard"), true, ""},
        {"mainbar.goback", true, Localization::kBack()},
        {Id("sidebar.goback"), false, ""},
        {"com.example.other", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto item = fw::New<HIToolbarItem>(c.identifier);
        // The beep counter keeps running across cases, so the difference is compared and not the
        // total.
        const int32_t beeps = fw::BeepCount();
        EXPECT_EQ(win->HIToolbar1()->ItemCreated(item), c.taken);
        EXPECT_EQ(fw::BeepCount(), beeps + (c.taken ? 0 : 1));
        EXPECT_EQ(item->Caption(), c.label);
        // A new window has no history to go back or forward in.
        if (c.taken) {
            EXPECT_EQ(item->Enabled(), c.label != Localization::kBack() && c.label != Localization::kForward());
        }
    }
    // The items the window put on its toolbar carry their labels.
    Names labels;
    // Separators and spaces have no caption and drop out. What remains is the same for both item
    // orders, as they differ only in a separator's place.
    for (const auto& item : win->HIToolbar1()->Items())
        if (!item->Caption().empty()) labels.push_back(item->Caption());
    EXPECT_EQ(labels, (Names{Localization::kBack(), Localization::kParent(), Localization::kForward(),
                             Localization::kHome(), Localization::kReload(), Localization::kEditCut(),
                             kCommonStrings::kCopy(), Localization::kEditPaste(), Localization::kFileGetInfo(),
                             kCommonStrings::kPreferences(), "Views"}));
}

TEST_F(TrovexWNDToolbarTest, NavigationItemsMoveThroughTheHistoryAndTheFolders)
{
    for (const char* name : {"a", "a/b", "c"}) testfs::MakeDir(temp / name);
    win->SetCurrFolder(Item(temp / "a"));
    win->SetCurrFolder(Item(temp / "a/b"));
    win->SetCurrFolder(Item(temp / "c"));
    // The cases run as one walk. The history holds a, a/b, c after the opening folder, so Back
    // twice gives a/b and then a, Forward gives a/b, Go Up gives its parent a, and Home leaves the
    // tree. The unknown item must leave Home shown.
    struct Case {
        const char* item;
        std::string shown;
    } cases[] = {
        {"mainbar.goback", temp / "a/b"}, {"mainbar.goback", temp / "a"}, {"mainbar.forward", temp / "a/b"},
        {"mainbar.goup", temp / "a"},     {"mainbar.home", HomePath()},   {"mainbar.unheard", HomePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Click(c.item);
        EXPECT_EQ(Shown(*win), c.shown);
        EXPECT_EQ(win->PathField()->Text(), c.shown);
    }
}

// The toolbar's Back and Forward are enabled exactly when Go's Back and Forward are, at every
// step through the history.
TEST_F(TrovexWNDToolbarTest, BackAndForwardItemsAgreeWithTheGoMenu)
{
    // FindMenuItem looks the entries up by name, so a small Go menu with these two names is added
    // to the application's menu bar first.
    auto go = fw::New<fw::MenuItem>("Go");
    for (const char* name : {"MGoBack", "MGoForward"}) {
        auto item = fw::New<fw::MenuItem>(name);
        item->Name = name;
        go->Append(item);
    }
    app->MenuBar.Stored()->Append(go);
    for (const char* name : {"a", "b", "c"}) testfs::MakeDir(temp / name);
    // Gives an empty reference when the toolbar lacks the item; the ASSERT in the loop catches
    // that before the item is used.
    auto toolbarItem = [&](const char* name) {
        for (const auto& item : win->HIToolbar1()->Items())
            if (item->Identifier() == Id(name)) return item;
        return fw::Ref<HIToolbarItem>();
    };
    // The history starts with the folder the window opened on.
    struct Step {
        // Trace: the opening folder, then a, then b gives Back only. Back to a allows both, and
        // Back to the opening folder allows Forward only. After Forward to a, choosing c discards
        // b, so Forward is off again.
        std::function<void()> act;
        bool back, forward;
    } steps[] = {
        {[] {}, false, false},
        {[&] { win->SetCurrFolder(Item(temp / "a")); }, true, false},
        {[&] { win->SetCurrFolder(Item(temp / "b")); }, true, false},
        {[&] { Click("mainbar.goback"); }, true, true},
        {[&] { Click("mainbar.goback"); }, false, true},
        {[&] { Click("mainbar.forward"); }, true, true},
        {[&] { win->SetCurrFolder(Item(temp / "c")); }, true, false},
    };
    int32_t n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        step.act();
        // Brings the menu items up to date after the step; their states are compared only after
        // this call.
        win->Event_EnableMenuItems();
        ASSERT_TRUE(toolbarItem("mainbar.goback") && toolbarItem("mainbar.forward"));
        EXPECT_EQ(fw::FindMenuItem("MGoBack")->Enabled(), step.back);
        EXPECT_EQ(fw::FindMenuItem("MGoForward")->Enabled(), step.forward);
        EXPECT_EQ(toolbarItem("mainbar.goback")->Enabled(), step.back);
        EXPECT_EQ(toolbarItem("mainbar.forward")->Enabled(), step.forward);
    }
}

TEST_F(TrovexWNDToolbarTest, ClipboardInfoPreferencesAndReloadItemsActOnTheWindow)
{
    testfs::MakeDir(temp / "src");
    testfs::MakeDir(temp / "dest");
    testfs::WriteFile(temp / "src/f", "f");
    win->SetCurrFolder(Item(temp / "src"));
    ShowInPane(temp / "src", 0);
    auto pane = win->CanvFileList();
    // The focus flags are set by hand so that the file pane, not the folder tree, is the focused
    // list when the clipboard items look for a selection.
    win->List1()->HasFocus = false;
    pane->HasFocus = true;
    pane->Selected(0, true);

    Click("mainbar.copy");
    ASSERT_EQ(MGlobals::ToPaste.Count(), 1);
    EXPECT_FALSE(MGlobals::FilesCut);

    // Put in place before Get Info and Preferences are clicked, so that opening their windows is
    // recorded as calls to compare.
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    Click("mainbar.info");
    Click("mainbar.prefs");
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    EXPECT_EQ(host.calls, (std::vector<testsupport::OpenerCall>{{"getInfo", {"f"}, perItem},
                                                                {"preferences", {}, BrowserHost::kKeepPage}}));

    // Cut takes the row out of the view; Paste then moves the file into the current folder.
    Click("mainbar.cut");
    // Cut uses the row selected before Copy. The count is 1 again, not 2, so Cut replaces what
    // Copy had put there; FilesCut is what turns the later Paste into a move.
    ASSERT_EQ(MGlobals::ToPaste.Count(), 1);
    EXPECT_TRUE(MGlobals::FilesCut);
    EXPECT_EQ(pane->ListCount(), -1);
    win->SetCurrFolder(Item(temp / "dest"));
    Click("mainbar.paste");
    EXPECT_EQ(testfs::ReadFile(temp / "dest/f"), "f");
    EXPECT_FALSE(testfs::Exists(temp / "src/f"));

    // Reload lists the current folder again, with what came meanwhile.
    ShowInPane(temp / "dest", 0);
    testfs::WriteFile(temp / "dest/g", "g");
    Click("mainbar.reload");
    // Waits because the new listing may arrive after the click returns; index 1 means both f and g
    // are rows.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 1; }, 5000));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TrovexWNDToolbarTest, TheViewsMenuSetsTheViewAndThumbnailsTheirOwnSize)
{
    auto pane = win->CanvFileList();
    // A known start, list view at icon size 32, because the first case expects that size to
    // survive and the tick to be on the list entry.
    pane->SetView(0);
    pane->ChangeIconSize(32);
    std::string choose;
    std::vector<Names> offered;
    Names ticked;
    // Plays the user: notes the entries and ticks offered, then returns the entry whose text
    // equals choose. A text matching no entry returns null, which dismisses the menu.
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
        Names entries;
        for (int32_t i = 0; i < menu.Count(); ++i) {
            entries.push_back(menu.Item(i)->Text());
            if (menu.Item(i)->Checked()) ticked.push_back(menu.Item(i)->Text());
            EXPECT_TRUE(menu.Item(i)->KeyboardShortcut().empty());
        }
        offered.push_back(entries);
        for (int32_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Text() == choose) return menu.Item(i);
        return nullptr;
    });
    // View numbers do not follow the menu's order: Compact List is 4 though it stands third, and
    // Thumbnail is 3 though it stands last. Dismissing keeps view 1 from the case before. The size
    // stays 32 until Thumbnail sets 128.
    struct Case {
        std::string choose;
        int32_t view, iconSize;
    } cases[] = {
        {Localization::kViewAsList(), 0, 32},
        {Localization::kViewAsIcons(), 1, 32},
        {"", 1, 32},
        {Localization::kViewAsDetailed(), 2, 32},
        {Localization::kViewAsCompactList(), 4, 32},
        {Localization::kViewAsThumbnail(), 3, 128},
    };
    // The pop-up ticks the mode the pane shows when it opens, and only that one.
    const std::map<int32_t, std::string> modeTexts = {
        {0, Localization::kViewAsList()},        {1, Localization::kViewAsIcons()},
        {2, Localization::kViewAsDetailed()},    {3, Localization::kViewAsThumbnail()},
        {4, Localization::kViewAsCompactList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose.empty() ? "dismissed" : c.choose);
        choose = c.choose;
        offered.clear();
        ticked.clear();
        // Read before the click, because the tick reflects the mode at opening and the click may
        // change it.
        const int32_t shownBefore = pane->View;
        Click("mainbar.views");
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(ticked, Names{modeTexts.at(shownBefore)});
        EXPECT_EQ(offered[0], (Names{Localization::kViewAsList(), Localization::kViewAsDetailed(),
                                     Localization::kViewAsCompactList(), Localization::kViewAsIcons(),
                                     Localization::kViewAsThumbnail()}));
        EXPECT_EQ(pane->View, c.view);
        EXPECT_EQ(pane->IconSize, c.iconSize);
    }
}

TEST_F(TrovexWNDToolbarTest, TheFilterItemShowsTheDrawerAndHidesItAgain)
{
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    Click("mainbar.filterwindow");
    EXPECT_TRUE(win->FilterWindowVisible);
    Click("mainbar.filterwindow");
    EXPECT_FALSE(win->FilterWindowVisible);
    // Showing is recorded as a drawer opening with 1 and hiding as a close, both for this window,
    // so the order and the owner are checked along with the flag.
    EXPECT_EQ(host.calls,
              (std::vector<testsupport::OpenerCall>{{"filterDrawer", {}, 1, win.get()}, {"close", {}, 0, win.get()}}));
}

TEST_F(TrovexWNDToolbarTest, AnErrorShowsItsCodeAloneAndNoErrorShowsNothing)
{
    struct Case {
        int32_t code;
        Names shown;
    } cases[] = {{0, {}}, {-50, {"-50"}}, {-5600, {"-5600"}}, {12, {"12"}}};
    for (const Case& c : cases) {
        // The fixture's list grows over the whole test, so it is emptied to leave only this code's
        // dialog. Code 0 must add none, while -50 must add exactly the text "-50".
        messages.clear();
        win->HIToolbar1()->Error(c.code);
        EXPECT_EQ(messages, c.shown) << c.code;
    }
}

namespace {

// Each labelled toolbar button of the window: its label and the picture it shows.
std::map<std::string, QImage> ButtonPictures(TrovexWND& w)
{
    std::map<std::string, QImage> pictures;
    // Buttons without text are skipped. The map is keyed by label, so two buttons sharing one
    // would merge, which the test's count of 11 would reveal. Rendering at one fixed size makes
    // pictures comparable between windows.
    for (QToolButton* b : w.host()->findChildren<QToolButton*>())
        if (!b->text().isEmpty()) pictures[b->text().toStdString()] = b->icon().pixmap(32).toImage();
    return pictures;
}

}   // namespace

// The toolbar pictures are made once for every window: a second window's buttons show the
// very pictures of the first, each item its own.
TEST_F(TrovexWNDToolbarTest, EveryWindowShowsEachItemsOwnPicture)
{
    const auto first = ButtonPictures(*win);
    auto other = fw::New<TrovexWND>(false);
    const auto second = ButtonPictures(*other);
    ASSERT_EQ(first.size(), 11u);
    // Compares labels and image contents together, so a picture that moved to another item in the
    // second window fails as well.
    EXPECT_EQ(second, first);
    for (const auto& [label, picture] : first) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(picture.isNull());
        for (const auto& [otherLabel, otherPicture] : first) {
            if (otherLabel != label) {
                EXPECT_NE(picture, otherPicture) << otherLabel;
            }
        }
    }
    other->Close();
}
