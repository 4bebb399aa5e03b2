// The preferences window's frame, its creation order, the controls that sit on the window
// itself (the header strip with its pane buttons, Save and Cancel, and four controls outside
// the visible area that only carry settings), the pane buttons' handlers, the shared
// instance and the ways of showing it.

#include <algorithm>
#include <memory>

#include "cf/Resources.h"
#include "host/BrowserHost.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

namespace {

// Builds the preferences window and gives callers one shared instance of it. Instance shows the
// window if it was not open, and OpenOnPage adds the choice of a page. CreateControls makes the
// page panel first, hangs the pages' controls on it, then adds the window's own controls and puts
// the pane buttons on the strip. The pane buttons and ShowPage both switch pages by setting
// PagePanel1's Value. gInstance is weak, so it does not keep a window alive, and locking it can
// come back empty.
std::weak_ptr<PrefsWND> gInstance;

// The buttons are 90 wide and adjoin: lefts of 1, 91 and 181 fill the strip from 1 to 271. None is
// made selected; btnApplication_Open marks the first one.
fw::Ref<PrefButton> PaneButton(const std::string& name, int32_t tab, int32_t left, const std::string& caption)
{
    auto b = kit::Drawn<PrefButton>(name, {.left = left, .top = 0, .width = 90, .height = 70, .tab = tab});
    b->caption = caption;
    b->selected = false;
    b->DoubleBuffer = false;
    return b;
}

}   // namespace

// Construct is called from this body, where the object already is a PrefsWND. A virtual call made
// while a base constructor runs would not reach this class's overrides.
PrefsWND::PrefsWND() { Construct(); }
PrefsWND::~PrefsWND() = default;

// Asking for the instance has a visible effect: a window that was not open is shown before it is
// returned. One that is already open is returned as it stands, which is why OpenOnPage calls Show
// as well.
fw::Ref<PrefsWND> PrefsWND::Instance()
{
    // Read before SharedWindow is called, so that it describes the window as it was. The lock ends
    // with the lambda and only the bool is carried on; an expired gInstance gives false.
    const bool wasOpen = [] {
        auto open = gInstance.lock();
        return open && open->IsOpen();
    }();
    fw::Ref<PrefsWND> w = fw::SharedWindow(gInstance);
    // Shown modal from the start, never first as an ordinary window.
    if (!wasOpen) w->ShowModalReturning();
    return w;
}

void PrefsWND::OpenOnPage(int32_t page)
{
    fw::Ref<PrefsWND> w = Instance();
    w->Show();
    if (page != BrowserHost::kKeepPage) w->ShowPage(page);
}

void PrefsWND::Show() { ShowModalReturning(); }

void PrefsWND::ShowPage(int32_t page)
{
    // A page without a pane button gives null, and the method then returns with both the buttons
    // and the panel untouched.
    fw::Ref<PrefButton> target = page == kGeneralPage      ? btnApplication()
                                 : page == kAppearancePage ? btnAppearance()
                                 : page == kViewsPage      ? btnViews()
                                                           : nullptr;
    if (!target) return;
    for (const fw::Ref<PrefButton>& b : {btnApplication(), btnAppearance(), btnViews()}) {
        // Only buttons whose state really changes are touched. Going from General to Views,
        // btnApplication (true, should be false) and btnViews (false, should be true) are
        // switched, while btnAppearance (false, stays false) is skipped.
        if (b->selected == (b == target)) continue;
        b->selected = b == target;
        b->normal();
    }
    PagePanel1()->Value = page;
}

// The frame decides what can be seen: at 333 by 521, chkautoset128 (left 478) and themepop (top
// 544) fall outside it. Enlarging it means checking the positions in MakeWindowControls.
void PrefsWND::Layout()
{
    // Instance shows it, modal.
    kit::Apply(*this, {.title = kCommonStrings::kPreferences(),
                       .placement = 3,
                       .width = 333,
                       .height = 521,
                       .liveResize = true,
                       .closeButton = false,
                       .visible = false});
}

void PrefsWND::CreateControls()
{
    // The panel has to exist before the pages' controls, which are added with it as their parent.
    auto panel = fw::NewControl<fw::PagePanel>("PagePanel1", 0, 11, 85, 312, 383);
    panel->PanelCount = 5;
    panel->Value = 0;
    AddControl(panel);

    std::vector<fw::Ref<fw::RectControl>> onPages;
    MakeGeneralPage(onPages);
    MakeAppearancePage(onPages);
    MakeThemeEditor(onPages);
    MakeViewsPage(onPages);
    auto byTab = [](const fw::Ref<fw::RectControl>& a, const fw::Ref<fw::RectControl>& b) {
        return a->TabIndex() < b->TabIndex();
    };
    // The pages are sorted together, so controls are added by tab index across pages: fontpop (2)
    // goes in before c4 (5), although the General page was made first. The stable sort keeps
    // controls with equal indexes in the order they were made.
    std::stable_sort(onPages.begin(), onPages.end(), byTab);
    for (const auto& c : onPages) AddControl(c, panel.get());

    std::vector<fw::Ref<fw::RectControl>> onWindow;
    MakeWindowControls(onWindow);
    std::stable_sort(onWindow.begin(), onWindow.end(), byTab);
    for (const auto& c : onWindow) {
        AddControl(c);
        // The pane buttons are children of the strip, so they are added as soon as it is in the
        // window. The test relies on the name given in MakeWindowControls.
        if (c->Name() != "Canvas1") continue;
        auto general = PaneButton("btnApplication", 0, 1, Localization::kGeneral());
        general->Open = [this] { btnApplication_Open(); };
        general->Action = [this] { btnApplication_Action(); };
        AddControl(general, c.get());
        auto appearance = PaneButton("btnAppearance", 1, 91, Localization::kAppearance());
        appearance->LockLeft = true;
        appearance->Open = [this] { btnAppearance_Open(); };
        appearance->Action = [this] { btnAppearance_Action(); };
        AddControl(appearance, c.get());
        auto views = PaneButton("btnViews", 2, 181, Localization::kViews());
        views->Open = [this] { btnViews_Open(); };
        views->Action = [this] { btnViews_Action(); };
        AddControl(views, c.get());
    }
}

void PrefsWND::MakeWindowControls(std::vector<fw::Ref<fw::RectControl>>& out)
{
    auto strip = fw::NewControl<PrefBackground>("Canvas1", 8, 0, 0, 333, 70);
    strip->LockLeft = true;
    strip->LockRight = true;
    strip->AcceptFocus = false;
    strip->AcceptTabs = false;
    strip->DoubleBuffer = false;
    strip->EraseBackground = true;
    out.push_back(strip);

    // Cancel only closes the window. Nothing has been written to the store by then, so the edits
    // in the controls are dropped.
    auto cancel =
        kit::Made<fw::PushButton>("PushButton5", {.left = 144, .top = 480, .width = 79, .height = 20, .tab = 4});
    cancel->Caption = kCommonStrings::kCancel();
    cancel->Cancel = true;
    cancel->Action = [this] { PushButton5_Action(); };
    out.push_back(cancel);

    auto save = kit::Made<fw::PushButton>("p4", {.left = 234, .top = 480, .width = 79, .height = 20, .tab = 3});
    save->Caption = kCommonStrings::kSave();
    save->Default = true;
    save->Action = [this] { p4_Action(); };
    out.push_back(save);

    // Beyond the right or bottom edge: never seen, they only carry settings.
    auto themes = kit::Popup("themepop", {.left = 113, .top = 544, .width = 189, .height = 20, .tab = 2});
    themes->Visible = false;
    out.push_back(themes);

    // Nothing here sets Visible to false for this box, unlike its three neighbours; its top of 658
    // is what keeps it out of the 521 high frame.
    auto finder =
        kit::Box("c7", {.left = -1, .top = 658, .width = 215, .height = 20, .tab = 5}, "Copy/Move Files Using Finder");
    finder->Open = [this] { c7_Open(); };
    out.push_back(finder);

    // The box holds the opposite of the stored key: licons_Open ticks it when IconSize is false,
    // and StoreSettings negates it again. Both places must change together.
    auto large = kit::Box("licons", {.left = 38, .top = 576, .width = 237, .height = 18, .tab = 7}, "Use large Icons",
                          {.size = 10, .font = "Geneva"});
    large->Visible = false;
    large->Open = [this] { licons_Open(); };
    out.push_back(large);

    // This box has no Open handler; Event_Open loads its value and StoreSettings writes it back.
    auto autoSize = kit::Box("chkautoset128", {.left = 478, .top = 400, .width = 204, .height = 20, .tab = 18},
                             "Set Icon Size to 128x128");
    autoSize->Visible = false;
    out.push_back(autoSize);
}

// ---- Pane buttons ----

void PrefsWND::btnApplication_Open()
{
    btnApplication()->pictNormal = Resources::GetPNGPicture("Options.png");
    btnApplication()->selected = true;
}

void PrefsWND::btnAppearance_Open() { btnAppearance()->pictNormal = Resources::GetPNGPicture("Look.png"); }

void PrefsWND::btnViews_Open()
{
    // Off the strip, straight onto the window, at the same place.
    btnViews()->Parent(nullptr);
    btnViews()->pictNormal = Resources::GetPNGPicture("trovex_views.png");
}

// These handlers change only the panel. Code that switches pages without a click goes through
// ShowPage, which updates the buttons' selected marks too.
void PrefsWND::btnApplication_Action() { PagePanel1()->Value = kGeneralPage; }
void PrefsWND::btnAppearance_Action() { PagePanel1()->Value = kAppearancePage; }
void PrefsWND::btnViews_Action() { PagePanel1()->Value = kViewsPage; }

// ---- Accessors ----

#define PREFS_CONTROL(type, name) \
    fw::Ref<type> PrefsWND::name() { return ControlAs<type>(#name); }

// Each line becomes a method that passes its own name, turned into a string by #name, to
// ControlAs. The name must therefore equal the string the control was made with, and the type must
// fit its class; the compiler does not notice a misspelt string. s3 stands apart below because it
// takes an index as well.
PREFS_CONTROL(fw::PagePanel, PagePanel1)
PREFS_CONTROL(fw::PopupMenu, fontpop)
PREFS_CONTROL(fw::PopupMenu, fsize)
PREFS_CONTROL(fw::CheckBox, c2)
PREFS_CONTROL(fw::CheckBox, c4)
PREFS_CONTROL(fw::StaticText, FoldIconSizeLbl)
PREFS_CONTROL(fw::StaticText, FileIconSizeLbl)
PREFS_CONTROL(fw::Slider, FoldSizeSld)
PREFS_CONTROL(fw::Slider, FileSizeSld)
PREFS_CONTROL(fw::StaticText, FileSizeLbl)
PREFS_CONTROL(fw::Slider, SprngLdSld)
PREFS_CONTROL(fw::StaticText, SpringLoadlBl)
PREFS_CONTROL(fw::StaticText, ShortLbl)
PREFS_CONTROL(fw::StaticText, LongLbl)
PREFS_CONTROL(fw::PopupMenu, popFileView)
PREFS_CONTROL(fw::PopupMenu, popShelfSize)
PREFS_CONTROL(fw::Listbox, LstThemes)
PREFS_CONTROL(fw::StaticText, LblFolderSize)
PREFS_CONTROL(fw::PopupMenu, PopStartAt)
PREFS_CONTROL(fw::StaticText, LbltColor)
PREFS_CONTROL(fw::StaticText, LblEvenColor)
PREFS_CONTROL(fw::StaticText, LblOddColor)
PREFS_CONTROL(fw::CheckBox, chkUseTabs)
PREFS_CONTROL(fw::StaticText, LblHighlighColor)
PREFS_CONTROL(fw::CheckBox, chkCollapseAll)
PREFS_CONTROL(fw::CheckBox, ChkFolderSize)
PREFS_CONTROL(fw::CheckBox, chkCheckUpdate)
PREFS_CONTROL(fw::StaticText, lblMaxPicSize)
PREFS_CONTROL(fw::Slider, SLDPicSize)
PREFS_CONTROL(fw::StaticText, txtMaxPicSize)
PREFS_CONTROL(fw::StaticText, StaticText2)
PREFS_CONTROL(fw::CheckBox, chkSingleClick)
PREFS_CONTROL(fw::StaticText, StaticText3)
PREFS_CONTROL(fw::CheckBox, chkSortFoldersFirst)
PREFS_CONTROL(AddRemoveButtons, BtnAddRemove)
PREFS_CONTROL(fw::StaticText, StaticText6)
PREFS_CONTROL(fw::StaticText, StaticText7)
PREFS_CONTROL(fw::StaticText, StaticText8)
PREFS_CONTROL(SelectColorBevel, ColorText)
PREFS_CONTROL(SelectColorBevel, ColorEvenRows)
PREFS_CONTROL(SelectColorBevel, ColorOddRows)
PREFS_CONTROL(SelectColorBevel, ColorHighlight)
PREFS_CONTROL(SelectColorBevel, ColorSelectedText)
PREFS_CONTROL(fw::Separator, Separator1)
PREFS_CONTROL(fw::StaticText, s1)
PREFS_CONTROL(fw::StaticText, s2)
PREFS_CONTROL(fw::StaticText, s8)
PREFS_CONTROL(fw::CheckBox, l1)
PREFS_CONTROL(fw::CheckBox, l4)
PREFS_CONTROL(fw::CheckBox, l2)
PREFS_CONTROL(fw::CheckBox, l3)
PREFS_CONTROL(fw::StaticText, StaticText9)
PREFS_CONTROL(fw::CheckBox, chkShowConnections)
PREFS_CONTROL(fw::PopupMenu, themepop)
PREFS_CONTROL(fw::PushButton, p4)
PREFS_CONTROL(fw::PushButton, PushButton5)
PREFS_CONTROL(fw::CheckBox, c7)
PREFS_CONTROL(fw::CheckBox, licons)
PREFS_CONTROL(PrefBackground, Canvas1)
PREFS_CONTROL(PrefButton, btnApplication)
PREFS_CONTROL(PrefButton, btnAppearance)
PREFS_CONTROL(PrefButton, btnViews)
PREFS_CONTROL(fw::CheckBox, chkautoset128)

#undef PREFS_CONTROL

fw::Ref<fw::StaticText> PrefsWND::s3(int32_t index) { return ControlAs<fw::StaticText>("s3", index); }
