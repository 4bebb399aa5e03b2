/*
 * Drives a browser window through its controls' events and its named menu handlers, then checks
 * the state they leave: current folder, history, tabs, focus, view settings and timers. Events are
 * raised by calling the control's event member directly, and menu items by passing their name to
 * RunMenuHandler, so a handler that is not attached shows up as a missing effect. Where no effect
 * is checked, tables of IsBound and HasMenuHandler answers cover the wiring by name. Each test
 * gets a fresh window, and the beta folder inside the fixture folder serves as the second place to
 * navigate to.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/windowSplitter.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Keyboard.h"
#include "prefs/PreferenceKeys.h"
#include "support/TestHarness.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// GoogleTest builds a new fixture object for each test, so the window and folder held here are not
// carried from one test to the next. Tests that need a known starting folder set it themselves.
class TrovexWNDBindingsTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, which GoogleTest then no longer calls by
        // itself. It has to run before the window and the folder item are made.
        BrowserWorld::SetUp();
        w = NewWindow();
        folder = FolderItem::FromPath(FixturePath());
    }
    // Read from the window at each call, so a test can compare it before and after an action.
    // Comparing path strings means a test does not need the very FolderItem object that the window
    // holds.
    std::string Shown() const { return CurrentFolderPath(*w); }
    Ref<TrovexWND> w;
    Ref<FolderItem> folder;
};

// A folder the pane opened by a double click becomes the window's current folder: the path field
// and the history follow the pane, so a paste goes where the user looks.
TEST_F(TrovexWNDBindingsTest, AFolderOpenedInThePaneBecomesCurrent)
{
    const Ref<FolderItem> beta = FolderItem::FromPath(FixturePath() + "/beta");
    w->SetCurrFolder(folder);
    // Puts the slow-click timer in its pending state, so that the ModeOff check below proves the
    // double click cancelled it.
    w->EditCellTimer()->Mode = fw::Timer::ModeSingle;
    // Calling the event member runs the bound handler at once, so the checks can follow without an
    // event loop.
    w->CanvFileList()->FileDoubleClicked(beta);
    EXPECT_EQ(Shown(), beta->NativePath());
    EXPECT_EQ(w->PathField()->Text(), beta->NativePath());
    EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
    // Going back reaches the fixture folder only if the double click added beta to the history
    // after it. A handler that merely changed the displayed path would fail here.
    w->_MGoBack_Action();
    EXPECT_EQ(Shown(), folder->NativePath());
}

// The file view's MouseDown answer decides whether the view reports the clicked item.
TEST_F(TrovexWNDBindingsTest, FilePaneMouseDownAnswersTrue)
{
    // The answer itself is the result under test: a handler returning false would change whether
    // the click is reported as a hit on an item.
    EXPECT_TRUE(w->CanvFileList()->MouseDown(0, nullptr, 5, 5));
}

// Both views' HideEditableCell hide a shown rename field, or cancel a pending slow click.
TEST_F(TrovexWNDBindingsTest, HideEditableCellHidesTheFieldOrStopsTheSlowClick)
{
    // Two ways of raising the same event, one for each view. Running both through one body holds
    // the tree and the pane to identical behaviour.
    const std::function<void()> raisers[] = {[&] { w->List1()->HideEditableCell(); },
                                             [&] { w->CanvFileList()->HideEditableCell(); }};
    for (const auto& raise : raisers) {
        const auto cell = w->EditableCell1();
        // Any place other than -50, -50 will do. It makes the position checks below show that the
        // field was really moved.
        cell->Left = 240;
        cell->Top = 60;
        cell->Visible = true;
        // Armed while the field is visible, so the first raise meets both conditions at once and
        // shows which one wins.
        w->EditCellTimer()->Mode = fw::Timer::ModeSingle;
        raise();
        EXPECT_FALSE(cell->Visible());
        // Hiding also parks the field outside the visible area, at -50 on both axes, besides
        // clearing Visible.
        EXPECT_EQ(cell->Left(), -50);
        EXPECT_EQ(cell->Top(), -50);
        // A shown field is only hidden; the pending timer is the other case.
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);
        // The field is hidden now, so the same event takes the other branch and turns the timer
        // off. The order of the two raises matters: the first one creates the state the second one
        // needs.
        raise();
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
    }
}

TEST_F(TrovexWNDBindingsTest, ReturnOrEnterInTheRenameFieldGivesTheFilePaneTheFocus)
{
    for (const char key : {fw::Keys::Return, fw::Keys::Enter}) {
        const auto cell = w->EditableCell1();
        cell->Left = 240;
        cell->Top = 60;
        // Set again on each pass, because the previous key's handling moved the focus away and
        // left the field hidden.
        cell->Visible = true;
        cell->SetFocus();
        // Stops the test if the field could not take the focus, since the later focus check would
        // then prove nothing about the key.
        ASSERT_TRUE(cell->HasFocus());
        // KeyDown takes the key as a string, so a one-character string is built from the key code.
        // The false answer goes together with the focus change; it does not mean the key was
        // ignored.
        EXPECT_FALSE(cell->KeyDown(std::string(1, key)));
        // The qualified name selects the RectControl version of HasFocus instead of a member of
        // the same name in a more derived class.
        EXPECT_TRUE(w->CanvFileList()->fw::RectControl::HasFocus());
    }
    w->EditableCell1()->Visible = true;   // leaving the field committed and hid it
    w->EditableCell1()->SetFocus();
    // The counter-case: an ordinary character also answers false but leaves the focus in the
    // field. The answer alone therefore cannot tell the two cases apart, and the focus has to be
    // checked.
    EXPECT_FALSE(w->EditableCell1()->KeyDown("x"));
    EXPECT_TRUE(w->EditableCell1()->HasFocus());
}

TEST_F(TrovexWNDBindingsTest, ViewsGetTheirBarsAndSizesWhenTheyOpen)
{
    // The two icon sizes differ, 24 for folders and 48 for files, so a view reading the other
    // one's preference is caught. They must be set before Open is called.
    PreferenceKeys::FolderIconSize.Set(24);
    PreferenceKeys::FileIconSize.Set(48);
    PreferenceKeys::FileView.Set(1);
    // Clears whatever was assigned while the window was being made, so the pointer checks can pass
    // only if the Open calls below assign the bars again.
    w->List1()->ScrollBarV = nullptr;
    w->CanvFileList()->ScrollBarV = nullptr;
    w->CanvFileList()->ScrollBarH = nullptr;
    w->List1()->Open();
    w->CanvFileList()->Open();
    EXPECT_EQ(w->List1()->ScrollBarV.get(), w->FolderListvScroll().get());
    EXPECT_EQ(w->List1()->IconSize, 24);
    // FileView is set to 1 above, yet the tree opens with view 0: that preference applies to the
    // file pane alone.
    EXPECT_EQ(w->List1()->View, 0);
    EXPECT_EQ(w->CanvFileList()->ScrollBarV.get(), w->ScrollBar1().get());
    EXPECT_EQ(w->CanvFileList()->ScrollBarH.get(), w->ScrollBar2().get());
    EXPECT_EQ(w->CanvFileList()->IconSize, 48);
    EXPECT_EQ(w->CanvFileList()->View, 1);
}

// The tree's and the pane's navigation events act on the window.
TEST_F(TrovexWNDBindingsTest, NavigationEventsOfTheViews)
{
    // Both views are measured against this one starting count, so the second OpenTab must give
    // tabs + 2 and not replace the tab opened by the first.
    const int32_t tabs = w->TabBar()->TabCount();
    w->List1()->OpenTab(folder);
    EXPECT_EQ(w->TabBar()->TabCount(), tabs + 1);
    w->CanvFileList()->OpenTab(folder);
    EXPECT_EQ(w->TabBar()->TabCount(), tabs + 2);

    const Ref<FolderItem> beta = FolderItem::FromPath(FixturePath() + "/beta");
    TrovexWNDTestAccess::SetCurrFolder(*w, beta, true, true);
    ASSERT_EQ(Shown(), FixturePath() + "/beta");
    // A folder that does not exist leaves the window where it is, instead of moving it to the
    // parent of the missing path.
    w->List1()->GoUpDir(FolderItem::FromPath(FixturePath() + "/missing"));
    EXPECT_EQ(Shown(), FixturePath() + "/beta");
    // The event receives the folder to go up from, not the destination: passing beta shows the
    // fixture folder that contains it.
    w->List1()->GoUpDir(beta);
    EXPECT_EQ(Shown(), FixturePath());
}

// Handlers of the search field, path field, splitters, snap-back button, tab bar and toolbar
// are bound to the window by name as well.
TEST_F(TrovexWNDBindingsTest, EventsOfTheOtherPartsAreBound)
{
    // Each IsBound answer is taken while the table is built, and the string beside it serves only
    // to name the entry in a failure message.
    const std::pair<const char*, bool> bound[] = {
        {"CNVRoundField.ClearClicked", w->CNVRoundField()->ClearClicked.IsBound()},
        {"CNVRoundField.ToolboxError", w->CNVRoundField()->ToolboxError.IsBound()},
        {"CNVRoundField.Open", w->CNVRoundField()->Open.IsBound()},
        {"EdiRoundField.KeyDown", w->EdiRoundField()->KeyDown.IsBound()},
        {"PathField.GoToFolder", w->PathField()->GoToFolder.IsBound()},
        {"PathField.Open", w->PathField()->Open.IsBound()},
        {"HorizontalResize.startSplit", w->HorizontalResize()->startSplit.IsBound()},
        {"HorizontalResize.windowSplit", w->HorizontalResize()->windowSplit.IsBound()},
        {"HorizontalResize.Open", w->HorizontalResize()->Open.IsBound()},
        {"HorizontalResize.MouseExit", w->HorizontalResize()->MouseExit.IsBound()},
        {"HorizontalResize.MouseEnter", w->HorizontalResize()->MouseEnter.IsBound()},
        {"Splitter1.startSplit", w->Splitter1()->startSplit.IsBound()},
        {"Splitter1.MouseEnter", w->Splitter1()->MouseEnter.IsBound()},
        {"Splitter1.MouseExit", w->Splitter1()->MouseExit.IsBound()},
        {"Splitter1.Open", w->Splitter1()->Open.IsBound()},
        {"Splitter1.windowSplit", w->Splitter1()->windowSplit.IsBound()},
        {"RBar.startSplit", w->RBar()->startSplit.IsBound()},
        {"RBar.Open", w->RBar()->Open.IsBound()},
        {"RBar.MouseExit", w->RBar()->MouseExit.IsBound()},
        {"RBar.MouseEnter", w->RBar()->MouseEnter.IsBound()},
        {"RBar.windowSplit", w->RBar()->windowSplit.IsBound()},
        {"TabBar.HideTabs", w->TabBar()->HideTabs.IsBound()},
        {"TabBar.CreateNewTab", w->TabBar()->CreateNewTab.IsBound()},
        {"TabBar.PictureAction", w->TabBar()->PictureAction.IsBound()},
        {"TabBar.TabAction", w->TabBar()->TabAction.IsBound()},
        {"TabBar.Open", w->TabBar()->Open.IsBound()},
        {"btnSnapBAck.Open", w->btnSnapBAck()->Open.IsBound()},
        {"btnSnapBAck.Action", w->btnSnapBAck()->Action.IsBound()},
        {"HIToolbar1.DefaultItems", w->HIToolbar1()->DefaultItems.IsBound()},
        {"HIToolbar1.ItemCreated", w->HIToolbar1()->ItemCreated.IsBound()},
        {"CanvFileList.DirectoryRemoved", w->CanvFileList()->DirectoryRemoved.IsBound()},
    };
    // EXPECT is used instead of ASSERT so that one run reports every unbound event, not just the
    // first.
    for (const auto& [name, isBound] : bound) EXPECT_TRUE(isBound) << name;
    // Events the window leaves alone stay unbound, so the controls keep their own behaviour.
    const std::pair<const char*, bool> unbound[] = {
        {"List1.NoFileCMMClick", w->List1()->NoFileCMMClick.IsBound()},
        {"List1.SelectionChanged", w->List1()->SelectionChanged.IsBound()},
        {"CanvFileList.FileClicked", w->CanvFileList()->FileClicked.IsBound()},
        {"CanvFileList.GoUpDir", w->CanvFileList()->GoUpDir.IsBound()},
        {"CanvFileList.RowBackGroundPaint", w->CanvFileList()->RowBackGroundPaint.IsBound()},
        {"CNVRoundField.Change", w->CNVRoundField()->Change.IsBound()},
        {"EdiRoundField.TextChange", w->EdiRoundField()->TextChange.IsBound()},
        {"TabBar.MouseOverTab", w->TabBar()->MouseOverTab.IsBound()},
        {"FileLink.Paint", w->FileLink(0)->Paint.IsBound()},
    };
    for (const auto& [name, isBound] : unbound) EXPECT_FALSE(isBound) << name;
}

}   // namespace

namespace {

// The menu items a browser window serves, spelled as the menu bar names them.
const char* const kServedItems[] = {"FileNewTab",
                                    "FileNewFolder",
                                    "FileOpen",
                                    "FileOpenIn",
                                    "FileCloseTab",
                                    "FileGetInfo",
                                    "FileDuplicate",
                                    "FileMakeAlias",
                                    "FileShowOriginal",
                                    "FileAddToShelf",
                                    "FileRevealInFinder",
                                    "FileMoveToTrash",
                                    "FileFind",
                                    "FindFindFile",
                                    "ViewAsicons",
                                    "ViewDetails",
                                    "ViewAsList",
                                    "ViewAsCompactList",
                                    "ViewAsThumbnails",
                                    "ViewShowInvisibleFiles",
                                    "FolderIconSize16",
                                    "FolderIconSize24",
                                    "FolderIconSize32",
                                    "FolderIconSize48",
                                    "FolderIconSize64",
                                    "FolderIconSize128",
                                    "iconsize16",
                                    "iconsize24",
                                    "iconsize32",
                                    "iconsize48",
                                    "iconsize64",
                                    "iconsize128",
                                    "ArrangeByName",
                                    "ArrangeByDateModified",
                                    "ArrangeByDateCreated",
                                    "ArrangeBySize",
                                    "ArrangeByKind",
                                    "ArrangeByReverse",
                                    "IconViewColumns2",
                                    "IconViewColumns3",
                                    "IconViewColumns4",
                                    "IconViewColumns5",
                                    "IconViewColumns10",
                                    "IconViewColumnsBestFit",
                                    "ShelfSizeHide",
                                    "ShelfSizeSmall",
                                    "ShelfSizeMedium",
                                    "ShelfSizeLarge",
                                    "ViewShowTabBar",
                                    "ViewShowFolderBanks",
                                    "ViewShowFilterColumn",
                                    "ThemesDefault",
                                    "MenuThemes",
                                    "FlavorsAddTheme",
                                    "MGoBack",
                                    "GoParentDirectory",
                                    "MGoForward",
                                    "GoRefreshList",
                                    "GoComputer",
                                    "GoHome",
                                    "GoApplications",
                                    "GoDocuments",
                                    "GoMarkFolderAsSnapBack",
                                    "GoGoToSnapBack",
                                    "subRecentFiles",
                                    "links",
                                    "ToolsPreviewFile",
                                    "ToolsPermanentlyDelete",
                                    "ToolsBatchInfoChanger",
                                    "ToolsSaveFileList",
                                    "WindowNextTab",
                                    "WindowPreviousTab"};

TEST_F(TrovexWNDBindingsTest, TheWindowServesItsMenuItemsAndNoOthers)
{
    // Guards the list itself: adding or dropping an entry above without updating this number
    // fails, so the table cannot shrink unnoticed.
    EXPECT_EQ(std::size(kServedItems), 72u);
    for (const char* item : kServedItems) EXPECT_TRUE(w->HasMenuHandler(item)) << item;
    // The application and the focused control serve these.
    for (const char* item :
         {"FileNewBrowser", "FileCloseWindow", "FileQuit", "EditSelectAll", "EditCopy", "SpecialEmptyTrash", "WinList"})
        EXPECT_FALSE(w->HasMenuHandler(item)) << item;
}

// The three handlers spelled differently from their items still serve them.
TEST_F(TrovexWNDBindingsTest, CaseDifferentHandlerNamesServeTheirItems)
{
    const auto tabs = w->TabBar();
    tabs->mCreateNewTab();
    tabs->mCreateNewTab();
    // At least two tabs are needed, because the steps below select the tab before the last one and
    // then close it.
    ASSERT_GE(tabs->TabCount(), 2);
    const int32_t count = tabs->TabCount();
    tabs->SelectTab(count - 1, true);
    const int32_t active = tabs->ActiveTabIndex();
    ASSERT_EQ(active, count - 1);

    // With three tabs, for example, the active index goes from 2 to 1. The handler answers false
    // although it did its work, so false must not be read as "no handler found".
    EXPECT_FALSE(w->RunMenuHandler("WindowPreviousTab", -1));
    EXPECT_EQ(tabs->ActiveTabIndex(), active - 1);
    // Keeps a reference to the tab's data, so it can still be looked up after the tab has been
    // closed. The count alone would not show which tab went.
    const Ref<TabData> closing = tabs->ActiveTab();
    EXPECT_FALSE(w->RunMenuHandler("FileCloseTab", -1));
    EXPECT_EQ(tabs->TabCount(), count - 1);
    EXPECT_FALSE(tabs->Contains(closing));

    const auto pane = w->CanvFileList();
    pane->SetView(1);
    // Starts at four columns, so that reaching two below is a visible change made by the menu
    // item.
    pane->SetColumnWidths(4);
    ASSERT_EQ(pane->Layout().ColumnsPerRow(), 4);
    EXPECT_FALSE(w->RunMenuHandler("IconViewColumns2", -1));
    EXPECT_EQ(pane->Layout().ColumnsPerRow(), 2);
}

TEST_F(TrovexWNDBindingsTest, ViewMenuCommandsChangeTheViews)
{
    const auto pane = w->CanvFileList();
    const auto tree = w->List1();
    struct Row {
        const char* item;
        std::function<bool()> holds;
    };
    // Rows run in order on the same window, so a row may rely on the one before it.
    // ArrangeByReverse expects HeadingIndex 0 with a descending sort, which holds because
    // ArrangeByName has just set column 0 ascending; moved after ArrangeByKind it would find
    // column 4.
    const Row rows[] = {
        {"iconsize48", [&] { return pane->IconSize == 48 && PreferenceKeys::FileIconSize() == 48; }},
        {"FolderIconSize24", [&] { return tree->IconSize == 24 && PreferenceKeys::FolderIconSize() == 24; }},
        {"ViewAsicons", [&] { return pane->View == 1; }},
        {"ViewDetails", [&] { return pane->View == 2; }},
        {"ViewAsThumbnails", [&] { return pane->View == 3 && pane->IconSize == 128; }},
        {"ViewAsCompactList", [&] { return pane->View == 4; }},
        {"ViewAsList", [&] { return pane->View == 0; }},
        {"ArrangeBySize", [&] { return pane->HeadingIndex == 3; }},
        {"ArrangeByKind", [&] { return pane->HeadingIndex == 4; }},
        {"ArrangeByName", [&] { return pane->HeadingIndex == 0 && !pane->DescendingSort; }},
        {"ArrangeByReverse", [&] { return pane->HeadingIndex == 0 && pane->DescendingSort; }},
        {"ShelfSizeMedium", [&] { return w->LinksSize == 48; }},
        {"ShelfSizeSmall", [&] { return w->LinksSize == 20; }},
        {"ShelfSizeLarge", [&] { return w->LinksSize == 63; }},
        {"ShelfSizeHide", [&] { return w->LinksSize == 0; }},
        {"ThemesDefault", [&] { return w->cFlavor == -1; }},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(w->RunMenuHandler(row.item, -1)) << row.item;
        // The condition is a callable, so it reads the window's state now, after the command, and
        // not when the table was built.
        EXPECT_TRUE(row.holds()) << row.item;
    }

    // The flag belongs to MGlobals, not to the window, so it outlives this test. Toggling twice
    // checks both directions and also puts the starting value back.
    const bool invisibles = MGlobals::ShowInvisibles;
    w->RunMenuHandler("ViewShowInvisibleFiles", -1);
    EXPECT_NE(MGlobals::ShowInvisibles, invisibles);
    w->RunMenuHandler("ViewShowInvisibleFiles", -1);
    EXPECT_EQ(MGlobals::ShowInvisibles, invisibles);

    const bool tabBar = w->TabBar()->Visible();
    w->RunMenuHandler("ViewShowTabBar", -1);
    EXPECT_NE(w->TabBar()->Visible(), tabBar);
}

TEST_F(TrovexWNDBindingsTest, GoMenuCommandsMoveTheWindow)
{
    const Ref<FolderItem> beta = FolderItem::FromPath(FixturePath() + "/beta");
    TrovexWNDTestAccess::SetCurrFolder(*w, folder, true, true);
    // Two visits give Back and Forward something to move between: the fixture folder first, then
    // beta. Back returns to the fixture folder, Forward to beta, and the parent of beta is the
    // fixture folder again.
    TrovexWNDTestAccess::SetCurrFolder(*w, beta, true, true);
    w->RunMenuHandler("MGoBack", -1);
    EXPECT_EQ(Shown(), FixturePath());
    w->RunMenuHandler("MGoForward", -1);
    EXPECT_EQ(Shown(), FixturePath() + "/beta");
    w->RunMenuHandler("GoParentDirectory", -1);
    EXPECT_EQ(Shown(), FixturePath());

    // Mark As Snap Back takes the path field's text, even unconfirmed, and enables the button.
    w->PathField()->Text = FixturePath() + "/beta";
    // The window still shows the fixture folder here, so when the mark later turns out to be beta
    // it can only have come from the typed text.
    EXPECT_FALSE(w->btnSnapBAck()->Enabled());
    w->RunMenuHandler("GoMarkFolderAsSnapBack", -1);
    EXPECT_TRUE(w->btnSnapBAck()->Enabled());
    // Asserted because the next line dereferences the result; a null mark would otherwise crash
    // the run instead of failing the test.
    ASSERT_TRUE(w->PathField()->GetSnapBack());
    EXPECT_EQ(w->PathField()->GetSnapBack()->NativePath(), FixturePath() + "/beta");
    w->RunMenuHandler("GoGoToSnapBack", -1);
    EXPECT_EQ(Shown(), FixturePath() + "/beta");

    const int32_t tabs = w->TabBar()->TabCount();
    w->RunMenuHandler("FileNewTab", -1);
    EXPECT_EQ(w->TabBar()->TabCount(), tabs + 1);

    // Home shows the home folder (there is no Desktop folder here).
    w->RunMenuHandler("GoHome", -1);
    EXPECT_EQ(Shown(), HomePath());
}

// A favourite runs the action of the shelf button after it, when that button is shown.
TEST_F(TrovexWNDBindingsTest, FavouritesRunTheShelfButtonAfterThem)
{
    w->SetCurrFolder(folder);
    // The index is shifted by one: favourite 0 stands for shelf button 1. With no such button the
    // command changes nothing.
    w->RunMenuHandler("links", 0);
    EXPECT_EQ(Shown(), folder->NativePath()) << "no button 1 yet";
    const Ref<NavLink> first = w->NewFileLink(1);
    // The button holds an alias record instead of the folder item, so running it has to resolve
    // the alias to reach beta.
    first->TheFile = FileCommands::CreateAliasRecord(FolderItem::FromPath(FixturePath() + "/beta"));
    first->Visible = true;
    EXPECT_FALSE(w->RunMenuHandler("links", 0));
    EXPECT_EQ(Shown(), FixturePath() + "/beta");
    // Returns to the start first, so that a hidden button which still ran would be seen moving the
    // window to beta.
    w->SetCurrFolder(folder);
    first->Visible = false;
    w->RunMenuHandler("links", 0);
    EXPECT_EQ(Shown(), folder->NativePath());
}

TEST_F(TrovexWNDBindingsTest, FindFilePutsTheFocusInTheSearchText)
{
    // Places the focus in the file pane first, so the check cannot pass merely because the search
    // text already had it.
    w->CanvFileList()->SetFocus();
    w->RunMenuHandler("FindFindFile", -1);
    EXPECT_TRUE(w->EdiRoundField()->HasFocus());
}

}   // namespace
