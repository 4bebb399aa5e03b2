/*
 * Checks how the preferences window is built and how it behaves before any setting matters: where
 * its controls stand, which page each belongs to, how the pane buttons turn pages, what Return and
 * Escape do, and how the ways in share one modal window. The expected layout is a table that one
 * test walks against the live window; small helpers read a control's text, a menu's rows and what
 * is visible. The tests reach the window through PrefsWND::Instance(), which gives the open window
 * or makes a new one, so a global that shapes the window has to be set before the first call. The
 * fixture closes the windows after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/MGlobals.h"
#include "platform/fw/gui/Keyboard.h"
#include "strings/Localization.h"
#include "support/TestHarness.h"

namespace {

using fw::Ref;
using prefswindowtest::OpenBrowser;
using prefswindowtest::PrefsTest;

// The table's pages are 0, 2 and 3, so -1 cannot be taken for one of them.
constexpr int32_t kNoPage = -1;
constexpr int32_t kLeft = fw::StaticText::kAlignLeft;
constexpr int32_t kRight = fw::StaticText::kAlignRight;

// What one control must look like in a freshly opened window; Layout() lists these and the first
// test compares them field by field.
struct Row {
    std::string name;
    int32_t index;   // control array member, -1 for none
    int32_t page;    // page of PagePanel1, kNoPage on the window
    int32_t left, top, width, height;
    std::string text;   // caption or label text ("" where the control has none)
    bool enabled;
    int32_t align;   // labels only
};

// Tries the control types that carry a caption in turn. Anything else, such as a slider or a popup
// menu, gives "", which is what its table row holds, so a popup's current text is not compared
// here.
std::string TextOf(fw::RectControl& c)
{
    if (auto* s = dynamic_cast<fw::StaticText*>(&c)) return s->Text();
    if (auto* b = dynamic_cast<fw::CheckBox*>(&c)) return b->Caption();
    if (auto* p = dynamic_cast<fw::PushButton*>(&c)) return p->Caption();
    if (auto* b = dynamic_cast<PrefButton*>(&c)) return b->caption;
    return {};
}

// Builds the expected layout on each call, so the localized captions are asked for when the test
// runs. Left and top count from the window's corner also for controls on a page: the settings
// tests click PopStartAt at its own Left and Top in window coordinates.
std::vector<Row> Layout()
{
    namespace L = Localization;
    namespace C = kCommonStrings;
    // The name s3 stands here twice, with index 2 on the Appearance page and 1 on the Views page.
    // The two "16" labels belong to sliders at 0, whose icon size is 4 * 0 + 16. A row's align
    // counts only if the control is a label.
    return {
        {"Canvas1", -1, kNoPage, 0, 0, 333, 70, "", true, 0},
        {"btnApplication", -1, kNoPage, 1, 0, 90, 70, L::kGeneral(), true, 0},
        {"btnAppearance", -1, kNoPage, 91, 0, 90, 70, L::kAppearance(), true, 0},
        {"btnViews", -1, kNoPage, 181, 0, 90, 70, L::kViews(), true, 0},
        {"PagePanel1", -1, kNoPage, 11, 85, 312, 383, "", true, 0},
        {"PushButton5", -1, kNoPage, 144, 480, 79, 20, C::kCancel(), true, 0},
        {"p4", -1, kNoPage, 234, 480, 79, 20, C::kSave(), true, 0},
        // General
        {"StaticText6", -1, 0, 30, 92, 147, 20, L::kFileBrowserBehavior(), true, kLeft},
        {"c4", -1, 0, 52, 115, 215, 20, "Select Expanded Folders", true, 0},
        {"chkSingleClick", -1, 0, 52, 141, 234, 20, L::kPrefsExpandOneClick(), true, 0},
        {"chkSortFoldersFirst", -1, 0, 52, 167, 223, 20, L::kPrefsSortFolderFirst(), true, 0},
        {"ChkFolderSize", -1, 0, 52, 194, 223, 20, "Calculate Folder Size", true, 0},
        {"c2", -1, 0, 52, 220, 215, 20, "Show Invisible Files", true, 0},
        {"chkUseTabs", -1, 0, 52, 248, 196, 20, L::kEnabledTabbedBrowsing(), true, 0},
        {"chkCollapseAll", -1, 0, 70, 272, 247, 20, L::kCollapseAllFolders(), false, 0},
        {"chkShowConnections", -1, 0, 52, 296, 241, 20, L::kShowChildFolderConnections(), true, 0},
        {"StaticText7", -1, 0, 27, 318, 200, 20, L::kNewTrovexwindowsOpen(), true, kLeft},
        {"PopStartAt", -1, 0, 49, 345, 231, 18, "", true, 0},
        {"SpringLoadlBl", -1, 0, 30, 371, 215, 20, L::kSpringLoadingFoldersDelay(), true, kLeft},
        {"SprngLdSld", -1, 0, 46, 396, 234, 16, "", true, 0},
        {"ShortLbl", -1, 0, 46, 417, 44, 20, C::kShort(), true, kLeft},
        {"LongLbl", -1, 0, 187, 417, 93, 19, C::kLong(), true, kRight},
        {"chkCheckUpdate", -1, 0, 30, 442, 282, 20, L::kPrefsCheckForUpdate(), true, 0},
        // Appearance
        {"s2", -1, 2, 22, 96, 115, 20, L::kPrefsFileViewFont(), true, kLeft},
        {"fontpop", -1, 2, 162, 96, 153, 20, "", true, 0},
        {"s1", -1, 2, 22, 125, 136, 20, L::kPrefsFileViewSize(), true, kLeft},
        {"fsize", -1, 2, 162, 125, 153, 20, "", true, 0},
        {"popShelfSize", -1, 2, 162, 156, 155, 20, "", true, 0},
        {"s3", 2, 2, 22, 157, 115, 20, L::kDefaultShelfSize(), true, kLeft},
        {"Separator1", -1, 2, 22, 188, 293, 4, "", true, 0},
        {"StaticText8", -1, 2, 22, 202, 295, 33, L::kPrefsFalvorsDesc(), true, kLeft},
        {"LstThemes", -1, 2, 22, 238, 137, 156, "", true, 0},
        {"LbltColor", -1, 2, 163, 238, 100, 20, L::kTextColor(), true, kLeft},
        {"ColorText", -1, 2, 257, 238, 60, 22, "", false, 0},
        {"LblEvenColor", -1, 2, 163, 270, 100, 20, L::kPrefsEvenRows(), true, kLeft},
        {"ColorEvenRows", -1, 2, 257, 271, 60, 22, "", false, 0},
        {"LblOddColor", -1, 2, 163, 303, 69, 20, L::kPrefsOddRows(), true, kLeft},
        {"ColorOddRows", -1, 2, 257, 304, 60, 22, "", false, 0},
        {"LblHighlighColor", -1, 2, 163, 336, 100, 20, L::kPrefsHighlight(), true, kLeft},
        {"ColorHighlight", -1, 2, 257, 336, 60, 22, "", false, 0},
        {"ColorSelectedText", -1, 2, 257, 369, 60, 22, "", false, 0},
        {"StaticText2", -1, 2, 163, 370, 113, 17, L::kPrefsSelectedText(), true, kLeft},
        {"BtnAddRemove", -1, 2, 114, 398, 45, 20, "", true, 0},
        // Views
        {"s8", -1, 3, 27, 90, 140, 20, L::kPrefsShowColumns(), true, kLeft},
        {"l1", -1, 3, 52, 113, 140, 18, L::kDateCreated(), true, 0},
        {"l2", -1, 3, 52, 135, 140, 18, L::kDateModified(), true, 0},
        {"l3", -1, 3, 52, 157, 140, 18, L::kSize(), true, 0},
        {"l4", -1, 3, 52, 179, 140, 18, L::kKind(), true, 0},
        {"StaticText9", -1, 3, 27, 220, 194, 20, L::kPrefsThumbnailViewBehavior(), true, kLeft},
        {"lblMaxPicSize", -1, 3, 52, 240, 225, 20, L::kPrefsOnlyShowPictures(), true, kLeft},
        {"SLDPicSize", -1, 3, 52, 265, 197, 16, "", true, 0},
        {"StaticText3", -1, 3, 27, 309, 100, 20, L::kDefaultSettings(), true, kLeft},
        {"FileSizeLbl", -1, 3, 293, 325, 22, 20, "16", true, kRight},
        {"FileIconSizeLbl", -1, 3, 52, 330, 138, 20, L::kViewFileListIconSize(), true, kLeft},
        {"FileSizeSld", -1, 3, 194, 330, 90, 16, "", true, 0},
        {"LblFolderSize", -1, 3, 293, 351, 22, 20, "16", true, kRight},
        {"FoldIconSizeLbl", -1, 3, 52, 355, 138, 20, L::kViewFolderListIconSize(), true, kLeft},
        {"FoldSizeSld", -1, 3, 194, 356, 90, 16, "", true, 0},
        {"s3", 1, 3, 27, 391, 120, 20, L::kDefaultView(), true, kLeft},
        {"popFileView", -1, 3, 52, 416, 214, 20, "", true, 0},
        // Outside the content area.
        {"themepop", -1, kNoPage, 113, 544, 189, 20, "", true, 0},
        {"c7", -1, kNoPage, -1, 658, 215, 20, "Copy/Move Files Using Finder", true, 0},
        {"licons", -1, kNoPage, 38, 576, 237, 18, "Use large Icons", true, 0},
        {"chkautoset128", -1, kNoPage, 478, 400, 204, 20, "Set Icon Size to 128x128", true, 0},
    };
}

// The menu's rows from top to bottom, so that a test can compare count, order and text at once; an
// empty menu gives an empty list.
std::vector<std::string> Rows(fw::PopupMenu& p)
{
    std::vector<std::string> r;
    for (int32_t i = 0; i < p.ListCount(); ++i) r.push_back(p.List(i));
    return r;
}

// Whether the control shows on screen now (its widget and every container up to the window).
bool Shown(fw::RectControl& c) { return c.widget() && c.widget()->isVisibleTo(c.Window()->host()); }

// Whether any part of a shown control lies within the window's own area on screen.
bool Seen(fw::RectControl& c)
{
    // Goes first because a control without a widget has nothing to map, and one on a hidden page
    // still has a position that could fall inside the window.
    if (!Shown(c)) return false;
    QWidget* host = c.Window()->host();
    // The widget may sit inside other containers, so its corner is mapped to the window before
    // comparing. For c7 the top is 658 while the window is 521 high, so the rectangles do not
    // meet.
    const QRect onWindow(c.widget()->mapTo(host, QPoint(0, 0)), c.widget()->size());
    return onWindow.intersects(host->rect());
}

// The one pane button shown selected.
std::vector<std::string> SelectedPanes(PrefsWND& w)
{
    // Gathers whichever buttons are selected, in strip order, rather than stopping at the first.
    // Comparing the result with a one-name list therefore fails both when none is selected and
    // when two are.
    std::vector<std::string> names;
    for (const auto& b : {w.btnApplication(), w.btnAppearance(), w.btnViews()})
        if (b->selected) names.push_back(b->Name());
    return names;
}

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class PrefsWNDLayoutTest : public PrefsTest {};

// Compares the new window with the table, then looks at what the table has no fields for: parents
// of the pane buttons, menu rows, slider ranges, and which buttons answer to Return and Escape.
TEST_F(PrefsWNDLayoutTest, EveryControlStandsInPlaceWithItsTextPageAndState)
{
    // With tabbed browsing off its dependent box stays disabled, as laid out.
    MGlobals::pUseTabs = false;
    Ref<PrefsWND> w = PrefsWND::Instance();
    EXPECT_EQ(w->Title(), kCommonStrings::kPreferences());
    EXPECT_EQ(w->Width(), 333);
    EXPECT_EQ(w->Height(), 521);
    EXPECT_EQ(w->Frame(), fw::Window::kFrameMovableModal);
    EXPECT_FALSE(w->Resizeable());
    EXPECT_FALSE(w->CloseButton());
    // Has to hold before Control(0) is asked for, since an empty window has no first control.
    ASSERT_GT(w->ControlCount(), 0);
    EXPECT_EQ(w->Control(0)->Name(), "PagePanel1");
    // One more than the table's 64 rows: txtMaxPicSize, whose text follows a slider, has no row.
    // The fixed count makes the test fail when a control is added or dropped without a change
    // here.
    EXPECT_EQ(w->ControlCount(), 65);

    for (const Row& r : Layout()) {
        // Names the control in a failure message, with the index for array members, as in "s3(2)".
        SCOPED_TRACE(r.name + (r.index >= 0 ? "(" + std::to_string(r.index) + ")" : ""));
        // An array member is found only by name and index together; the plain lookup serves the
        // controls whose index is -1.
        Ref<fw::RectControl> c = r.index >= 0 ? w->Control(r.name, r.index) : w->Control(r.name);
        // Stops the test at a missing control, because the checks that follow dereference it.
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Left(), r.left);
        EXPECT_EQ(c->Top(), r.top);
        EXPECT_EQ(c->Width(), r.width);
        EXPECT_EQ(c->Height(), r.height);
        EXPECT_EQ(TextOf(*c), r.text);
        EXPECT_EQ(c->Enabled(), r.enabled);
        if (r.page == kNoPage) {
            // Off the panel does not mean without a parent: two of the pane buttons sit on
            // Canvas1. So the check only rules out the panel.
            EXPECT_NE(c->Parent(), w->PagePanel1().get());
            EXPECT_EQ(c->TabPanelIndex(), 0);
        } else {
            EXPECT_EQ(c->Parent(), w->PagePanel1().get());
            EXPECT_EQ(c->PanelIndex(), r.page);
            // TabPanelIndex counts pages from one and keeps 0 for controls on no page, so the
            // Views page, 3, gives 4 here.
            EXPECT_EQ(c->TabPanelIndex(), r.page + 1);
        }
        // Only labels have an alignment to compare; the 0 in the other rows is a filler.
        if (auto* s = dynamic_cast<fw::StaticText*>(c.get())) {
            EXPECT_EQ(s->TextAlign(), r.align);
        }
    }

    // The strip keeps two pane buttons; the third sits on the window at the same place.
    EXPECT_EQ(w->btnApplication()->Parent(), w->Canvas1().get());
    EXPECT_EQ(w->btnAppearance()->Parent(), w->Canvas1().get());
    EXPECT_EQ(w->btnViews()->Parent(), nullptr);
    EXPECT_EQ(SelectedPanes(*w), std::vector<std::string>{"btnApplication"});
    // A new window opens on the General page, which matches the button selected above.
    EXPECT_EQ(w->PagePanel1()->Value(), 0);

    EXPECT_EQ(Rows(*w->fsize()), (std::vector<std::string>{"9", "10", "11", "12", "13", "14", "15", "16"}));
    EXPECT_EQ(Rows(*w->PopStartAt()), (std::vector<std::string>{"Last Place Visited", "Home Directory", "Other..."}));
    EXPECT_EQ(Rows(*w->popShelfSize()), (std::vector<std::string>{"Hide", "Small", "Medium", "Large"}));
    EXPECT_EQ(Rows(*w->popFileView()), (std::vector<std::string>{"As List", "As Icons", "As Detailed List",
                                                                 "As Thumbnails", "As Compact List"}));
    // Which fonts exist depends on the machine, so the menu is measured against the framework's
    // own count, not against names.
    EXPECT_EQ(w->fontpop()->ListCount(), fw::FontCount());
    EXPECT_EQ(w->themepop()->ListCount(), 0);
    // Lowest and highest value of one slider.
    struct Range {
        Ref<fw::Slider> s;
        int32_t min, max;
    };
    // The icon size sliders run from 0 to 28 because a step is four pixels above 16: 4 * 0 + 16 is
    // 16 and 4 * 28 + 16 is 128. The settings tests show the conversion in both directions.
    for (const Range& r : {Range{w->SprngLdSld(), 5, 25}, Range{w->SLDPicSize(), 1, 102},
                           Range{w->FileSizeSld(), 0, 28}, Range{w->FoldSizeSld(), 0, 28}}) {
        EXPECT_EQ(r.s->Minimum(), r.min) << r.s->Name();
        EXPECT_EQ(r.s->Maximum(), r.max) << r.s->Name();
    }
    EXPECT_EQ(w->LstThemes()->ColumnCount(), 2);
    EXPECT_TRUE(w->LstThemes()->RequiresSelection());
    EXPECT_TRUE(w->p4()->Default());
    EXPECT_TRUE(w->PushButton5()->Cancel());
    // The accessor takes the array index, so this checks that 1 and 2 lead to the right label on
    // the right page.
    EXPECT_EQ(w->s3(1)->Text(), Localization::kDefaultView());
    EXPECT_EQ(w->s3(2)->Text(), Localization::kDefaultShelfSize());
}

// Presses the pane buttons with the mouse and checks after each press the page, the selection and
// the visibility of controls on the other pages.
TEST_F(PrefsWNDLayoutTest, PanePressesSwitchPagesWithOneButtonSelectedAndTheHiddenControlsNeverShow)
{
    Ref<PrefsWND> w = PrefsWND::Instance();
    // c7 is left out of this list on purpose: it counts as shown, so it is tested with Seen()
    // instead of Shown().
    const std::vector<std::string> hiddenOffWindow = {"themepop", "licons", "chkautoset128"};
    struct Press {
        std::string button;
        int32_t page;
        std::string shownControl;
    };
    // The second press on btnViews checks that pressing the selected button leaves it selected and
    // does not toggle it off. The last press returns to a page visited before, so a page must also
    // come back after being hidden.
    const Press presses[] = {{"btnViews", 3, "popFileView"},
                             {"btnViews", 3, "popFileView"},
                             {"btnAppearance", 2, "LstThemes"},
                             {"btnApplication", 0, "PopStartAt"},
                             {"btnAppearance", 2, "fontpop"}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.button);
        // Looked up by name to get its rectangle; the press lands in the middle of its width, for
        // btnViews at 181 + 45 = 226.
        Ref<fw::RectControl> b = w->Control(p.button);
        // The press alone selects.
        fw::test::MouseDown(*w, b->Left() + b->Width() / 2, b->Top() + 20);
        // Checked between mouse down and mouse up, so a window that turned the page only on
        // release would fail here.
        EXPECT_EQ(w->PagePanel1()->Value(), p.page);
        EXPECT_EQ(SelectedPanes(*w), std::vector<std::string>{p.button});
        fw::test::MouseUp(*w, b->Left() + b->Width() / 2, b->Top() + 20);
        // One control that belongs to the new page stands for the page as a whole having become
        // visible.
        EXPECT_TRUE(Shown(*w->Control(p.shownControl)));
        // Three are hidden outright; the Finder box is shown but lies below the window's area.
        for (const std::string& name : hiddenOffWindow) EXPECT_FALSE(Shown(*w->Control(name))) << name;
        EXPECT_FALSE(Seen(*w->Control("c7")));
        // Every control of another page is hidden.
        for (int32_t i = 0; i < w->ControlCount(); ++i) {
            // Walks the live controls instead of the table, so a control without a row is covered
            // as well. Controls outside the panel are passed over, since they belong to no page.
            Ref<fw::RectControl> c = w->Control(i);
            if (c->Parent() == w->PagePanel1().get() && c->PanelIndex() != p.page) {
                EXPECT_FALSE(Shown(*c)) << c->Name();
            }
        }
        // Pressing a pane button must not take the keyboard focus.
        EXPECT_FALSE(w->Control(p.button)->HasFocus());
    }
}

// The keys reach the buttons through their roles: p4 is the default button and PushButton5 the
// cancel button. The same edit is made both times, so only the key decides whether it is stored.
TEST_F(PrefsWNDLayoutTest, ReturnSavesAndEscapeCancels)
{
    Ref<PrefsWND> w = PrefsWND::Instance();
    w->c4()->Value = true;
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Escape));
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(PreferenceKeys::SelectExpanded());

    // The first window is closed by now, so this is a new one and the box has to be ticked again.
    w = PrefsWND::Instance();
    w->c4()->Value = true;
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Return));
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(PreferenceKeys::SelectExpanded());
}

// Opening the window a second time must neither make another window nor lose edits; only a request
// for a given page turns the page.
TEST_F(PrefsWNDLayoutTest, TheWaysInShareOneModalWindowAndKeepOrTurnItsPage)
{
    testsupport::RecordingHost host;
    auto browser = OpenBrowser(host, "browser", -1);

    // The menu, then the toolbar: one window, edits and page kept.
    PrefsWND::OpenOnPage(BrowserHost::kKeepPage);
    Ref<PrefsWND> w = PrefsWND::Instance();
    EXPECT_EQ(QApplication::activeModalWidget(), w->host());
    EXPECT_TRUE(w->host()->isVisible());
    // Leaves the page a new window would open on, so that a kept page can be told from a rebuilt
    // window.
    w->ShowPage(PrefsWND::kViewsPage);
    // Toggled rather than set, so it is an edit whatever the settings gave the box.
    w->l1()->Value = !w->l1()->Value();
    const bool edited = w->l1()->Value();
    PrefsWND::OpenOnPage(BrowserHost::kKeepPage);
    EXPECT_EQ(PrefsWND::Instance(), w);
    EXPECT_EQ(w->PagePanel1()->Value(), PrefsWND::kViewsPage);
    EXPECT_EQ(SelectedPanes(*w), std::vector<std::string>{"btnViews"});
    EXPECT_EQ(w->l1()->Value(), edited);

    // Add Flavor with the window open turns it to the Appearance page; the show returned.
    PrefsWND::OpenOnPage(BrowserHost::kAppearancePage);
    EXPECT_EQ(PrefsWND::Instance(), w);
    EXPECT_EQ(w->PagePanel1()->Value(), PrefsWND::kAppearancePage);
    EXPECT_EQ(SelectedPanes(*w), std::vector<std::string>{"btnAppearance"});
    EXPECT_EQ(QApplication::activeModalWidget(), w->host());
    w->PushButton5()->Push();
    EXPECT_FALSE(w->IsOpen());
    // Closing has to end the modal state too, or the browser windows would stay blocked.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // With none open: a new window, straight on the Appearance page.
    PrefsWND::OpenOnPage(BrowserHost::kAppearancePage);
    Ref<PrefsWND> fresh = PrefsWND::Instance();
    // w still holds the closed window, so the new one cannot happen to get the same address.
    EXPECT_NE(fresh, w);
    EXPECT_EQ(fresh->PagePanel1()->Value(), PrefsWND::kAppearancePage);
    EXPECT_EQ(SelectedPanes(*fresh), std::vector<std::string>{"btnAppearance"});
    EXPECT_EQ(QApplication::activeModalWidget(), fresh->host());
}

// Writes a picture of each page to the build folder for people to look at. Only the saving is
// checked; the pictures are not compared with anything.
TEST_F(PrefsWNDLayoutTest, PicturesOfTheThreePages)
{
    Ref<PrefsWND> w = PrefsWND::Instance();
    const std::pair<int32_t, const char*> pages[] = {{PrefsWND::kGeneralPage, "prefs-general"},
                                                     {PrefsWND::kAppearancePage, "prefs-appearance"},
                                                     {PrefsWND::kViewsPage, "prefs-views"}};
    // Runs the add handler so that the theme list is not empty in the Appearance picture; editing
    // is ended before the first picture is taken.
    w->BtnAddRemove_Add();
    w->LstThemes()->EndEditing();
    for (const auto& [page, name] : pages) {
        w->ShowPage(page);
        // Lets Qt carry out pending layout and painting, so the picture shows the page just turned
        // to.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG(name))) << name;
    }
}

}   // namespace
