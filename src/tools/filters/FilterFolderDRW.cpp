/*
 * Builds the drawer, wires its controls to their handlers and hands it out wrapped in a
 * FilterColumn adapter. Event_Open gives the list its scroll bars and fills the popup, whose
 * Change handler sets the buttons and sends the list's current folder back through FilterFiles.
 * Folders passed in through the adapter take that same route, so the popup's chosen row is looked
 * at either way. The drawer refers to its browser window weakly: handlers that need the window
 * look it up at each call and skip that work once it is gone.
 */
#include "tools/filters/FilterFolderDRW.h"

#include "controls/Kit.h"
#include "controls/ProjectPictures.h"
#include "core/CarbonModule.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/TransportableFilterSet.h"
#include "strings/Localization.h"
#include "tools/filters/NewFilterWND.h"

namespace {

// Pixels per step of the horizontal bar: one icon cell.
constexpr int32_t kIconCellWidth = 165;

// The drawer as its browser window holds it.
class DrawerColumn : public FilterColumn {
public:
    // The column shares ownership of the drawer, so the drawer lives at least as long as the
    // column is held. The drawer itself holds its browser weakly, which keeps the two windows from
    // owning each other in a circle.
    explicit DrawerColumn(fw::Ref<FilterFolderDRW> drawer) : drawer_(std::move(drawer)) {}
    fw::Ref<cFileLister> FilterFileLst() const override { return drawer_->FilterFileLst(); }
    void FilterFiles(const fw::Ref<fw::FolderItem>& folder) override { drawer_->FilterFiles(folder); }
    void Clear() override
    {
        if (auto list = drawer_->FilterFileLst()) {
            // An emptied column shows no folder: neither a listing still being read nor a
            // later change of the folder fills it again.
            list->ForgetFolder();
            list->DeleteAllFiles();
            list->Update();
        }
    }
    void Close() override { drawer_->Close(); }

private:
    fw::Ref<FilterFolderDRW> drawer_;
};

// Both bars start with the empty range 0 to 0, so there is nothing to scroll until the range is
// changed.
fw::Ref<fw::ScrollBar> Bar(const std::string& name, kit::Place f, std::string_view locks)
{
    auto b = kit::Made<fw::ScrollBar>(name, f);
    kit::Lock(*b, locks);
    b->AcceptFocus = true;
    b->Minimum = 0;
    b->Value = 0;
    b->Maximum = 0;
    b->LineStep = 1;
    // For the vertical bar this is more than a paging distance: ScrollBar1_ValueChanged multiplies
    // the bar's value by PageStep to get pixels, so another number here changes how far each step
    // scrolls.
    b->PageStep = 16;
    b->LiveScroll = true;
    return b;
}

}   // namespace

// The browser must already be held by a shared reference, or weak_from_this gives an empty one and
// Browser() answers nil from the start. Code that runs inside Construct cannot use
// shared_from_this, as ShowFilterEditor does, because the drawer has no owner until its
// constructor returns.
FilterFolderDRW::FilterFolderDRW(fw::Window& browser) : browser_(browser.weak_from_this()) { Construct(); }
FilterFolderDRW::~FilterFolderDRW() = default;

fw::Ref<FilterColumn> FilterFolderDRW::OpenFor(fw::Window& browser)
{
    auto drawer = fw::New<FilterFolderDRW>(browser);
    drawer->ShowWithin(browser, kFacingDefault);
    return fw::Ref<FilterColumn>(std::make_shared<DrawerColumn>(drawer));
}

void FilterFolderDRW::Layout()
{
    // Shown within its browser window by OpenFor, never as a window of its own.
    kit::Apply(*this, {.title = Localization::kFilterColumn(),
                       .frame = kFrameDrawer,
                       .width = 309,
                       .height = 495,
                       .minWidth = 150,
                       .resizeable = true,
                       .liveResize = true,
                       .closeButton = false,
                       .visible = false});
}

// The sizes fit together and have to be changed together: list width 293 plus bar 16 makes the
// window's 309, and list top 41 plus height 438 plus bar 16 makes its 495. The control names are
// the keys by which the accessors at the end find the controls.
void FilterFolderDRW::CreateControls()
{
    AddControl(kit::Label("txtFilter", {.left = 4, .top = 5, .width = 51, .height = 20, .tab = 0}, "Filter"));

    auto popup = kit::Popup("PopupMenu1", {.left = 42, .top = 5, .width = 158, .height = 20, .tab = 1});
    kit::Lock(*popup, "LR");
    // The handlers set here capture the drawer as a plain pointer, so they must not run after it
    // is destroyed. A shared reference instead would make the drawer own itself through its
    // controls.
    popup->Change = [this] { PopupMenu1_Change(); };
    AddControl(popup);

    auto list = kit::Made<cFileLister>("FilterFileLst", {.left = 0, .top = 41, .width = 293, .height = 438, .tab = 2});
    kit::Lock(*list, "LTRB");
    list->AcceptFocus = true;
    list->AcceptTabs = true;
    list->UseFocusRing = false;
    list->EraseBackground = true;
    list->DoubleBuffer = false;
    list->AutoDeactivate = false;
    list->NoUpdate = false;
    list->DescendingSort = false;
    list->SpringLoaded = false;
    list->KeyPressed = false;
    list->HasFocus = false;
    list->Open = [this] { FilterFileLst_Open(); };
    list->OpenTab = [this](fw::Ref<fw::FolderItem> f) { FilterFileLst_OpenTab(f); };
    list->MouseDown = [this](int32_t row, fw::Ref<DragPic> item, int32_t x, int32_t y) {
        return FilterFileLst_MouseDown(row, item, x, y);
    };
    list->FileDoubleClicked = [this](fw::Ref<fw::FolderItem> f) { FilterFileLst_FileDoubleClicked(f); };
    // The menu handlers refer to the list object itself, not to this local name, so they stay
    // valid after the method returns for as long as the list lives. They hold no shared reference,
    // which would keep the list alive through its own handlers.
    DragCanvas& view = *list;
    view.AddMenuHandler("EditSelectAll", [&view] { return view._EditSelectAll_Action(); });
    view.AddMenuHandler("EditCopy", [&view] { return view._EditCopy_Action(); });
    view.AddMenuHandler("EditCut", [&view] { return view._EditCut_Action(); });
    view.AddMenuHandler("EditPaste", [&view] { return view._EditPaste_Action(); });
    AddControl(list);

    auto vertical = Bar("ScrollBar1", {.left = 293, .top = 41, .width = 16, .height = 438, .tab = 3}, "TRB");
    vertical->RectControl::Open = [this] { ScrollBar1_Open(); };
    vertical->ValueChanged = [this] { ScrollBar1_ValueChanged(); };
    AddControl(vertical);

    auto horizontal = Bar("ScrollBar2", {.left = 0, .top = 479, .width = 293, .height = 16, .tab = 4}, "LRB");
    horizontal->ValueChanged = [this] { ScrollBar2_ValueChanged(); };
    AddControl(horizontal);

    // Drawn buttons at the top right.
    auto addRemove =
        kit::Drawn<AddRemoveButtons>("BTNAddRemove", {.left = 243, .top = 3, .width = 50, .height = 24, .tab = 5});
    kit::Lock(*addRemove, "R");
    addRemove->Add = [this] { BTNAddRemove_Add(); };
    addRemove->Remove = [this] { BTNAddRemove_Remove(); };
    AddControl(addRemove);

    auto edit = kit::Drawn<AddRemoveExtension>("btnEdit", {.left = 212, .top = 3, .width = 24, .height = 24, .tab = 6});
    kit::Lock(*edit, "R");
    edit->Open = [this] { btnEdit_Open(); };
    edit->Action = [this] { btnEdit_Action(); };
    AddControl(edit);
}

void FilterFolderDRW::Event_Open()
{
    const auto popup = PopupMenu1();
    // The order of rows matters: None lands on row 0 (kNoneRow), the separator on 1 and the
    // new-filter row on 2 (kNewFilterRow). FilterFiles knows the new-filter row by its being last,
    // so further rows must go in above it.
    popup->AddRow(kCommonStrings::kNone());
    popup->AddSeparator();
    popup->AddRow(Localization::kNewFilter() + "...");

    if (auto browser = Browser()) Height = browser->Height() + 20;

    const auto list = FilterFileLst();
    // The bars are attached before the popup's row is chosen below, since that choice can already
    // lead to a listing.
    list->ScrollBarV = ScrollBar1();
    list->ScrollBarH = ScrollBar2();

    // Saved filters are read but none becomes a row yet.
    if (auto filters = PreferenceKeys::AllFilters()) {
        for (int64_t i = 0; i <= filters->Filters.Ubound(); ++i) fw::YieldToEventLoop();
    }

    // Comes last because it raises Change: by then the rows exist and the list has its bars. Row 0
    // is not greater than kNoneRow, so the edit and remove buttons start out disabled.
    popup->ListIndex = kNoneRow;
}

void FilterFolderDRW::Event_Resizing()
{
    // In whole pixels this means at or below the minimum: with a minimum of 150, a width of 150
    // reports the column as hidden and 151 does not. The list is still fitted to the new size
    // afterwards in both cases.
    if (Width() < MinWidth() + 1) {
        // The drawer stays on screen; the window's next command makes a new one.
        if (auto browser = Browser(); browser && BrowserHost::Get()) BrowserHost::Get()->FilterColumnHidden(*browser);
    }
    const auto list = FilterFileLst();
    list->AdjustBars();
    list->Resized(false);
}

// The tests run from left to right: a browser that has gone is never asked whether it is open, and
// one that is already closed gets no request to stop its search.
void FilterFolderDRW::Event_Close()
{
    // A search filling this list has nowhere to show its hits any more.
    if (auto browser = Browser(); browser && browser->IsOpen() && BrowserHost::Get())
        BrowserHost::Get()->StopSearch(*browser);
}

void FilterFolderDRW::PopupMenu1_Change()
{
    // True for the new-filter row as well, but not for long: FilterFiles sets the popup back to
    // None, which raises Change again inside this call, and that inner run disables both buttons.
    const bool filter = PopupMenu1()->ListIndex() > kNoneRow;
    btnEdit()->Enabled = filter;
    BTNAddRemove()->RemoveEnabled(filter);
    const auto list = FilterFileLst();
    // An alias is resolved first, so the folder it points to is listed. A list without a folder
    // passes nil, which still lets the new-filter row open the editor.
    FilterFiles(list->Folder ? FileCommands::ResolveAlias(list->Folder) : nullptr);
}

void FilterFolderDRW::FilterFiles(const fw::Ref<fw::FolderItem>& folder)
{
    const auto popup = PopupMenu1();
    // Tests for the last row by count: with three rows and row 2 chosen, 3 equals 2 + 1 and the
    // editor opens; with None chosen, 3 is not 0 + 1 and the folder is listed.
    if (popup->ListCount() == popup->ListIndex() + 1) {
        ShowFilterEditor();
        // Choosing "None" raises Change, which lists the folder once.
        popup->ListIndex = kNoneRow;
        // The nested Change has already listed the list's own folder, so going on would list a
        // second time.
        return;
    }
    // Tested after the new-filter row, so that row works even when no folder is given.
    if (!folder) return;
    FilterFileLst()->ListFolderContents(folder);
}

void FilterFolderDRW::ShowFilterEditor()
{
    const auto editor = NewFilterWND::Instance();
    editor->Show();
    // shared_from_this answers with the base window type, hence the cast. The editor stores the
    // drawer weakly and so does not keep a closed drawer alive.
    editor->pFilterWindow = std::static_pointer_cast<FilterFolderDRW>(shared_from_this());
}

void FilterFolderDRW::FilterFileLst_Open()
{
    const auto list = FilterFileLst();
    list->IconSize = PreferenceKeys::FileIconSize();
    list->SetView(FileColumns::kListView);
}

void FilterFolderDRW::FilterFileLst_OpenTab(fw::Ref<fw::FolderItem> folder)
{
    if (auto browser = Browser(); browser && BrowserHost::Get()) BrowserHost::Get()->NewTab(*browser, folder, true);
}

bool FilterFolderDRW::FilterFileLst_MouseDown(int32_t, fw::Ref<DragPic>, int32_t, int32_t)
{
    // True lets the list report the clicked item through Change.
    return true;
}

void FilterFolderDRW::FilterFileLst_FileDoubleClicked(fw::Ref<fw::FolderItem> folder)
{
    if (auto browser = Browser(); browser && BrowserHost::Get())
        BrowserHost::Get()->ShowParentFromFilterColumn(*browser, folder);
}

// Replaces the LiveScroll value that Bar gave the vertical bar; the horizontal bar keeps the true
// set there.
void FilterFolderDRW::ScrollBar1_Open() { ScrollBar1()->LiveScroll = CarbonModule::IsAquaPresent(); }

void FilterFolderDRW::ScrollBar1_ValueChanged()
{
    const auto list = FilterFileLst();
    const auto bar = ScrollBar1();
    list->SetFocus();
    // Turns bar steps into pixels: with the PageStep of 16 from Bar, value 3 gives 3 * 16 = 48.
    list->ScrollPositionY = bar->Value() * bar->PageStep();
    list->Refresh(true);
}

void FilterFolderDRW::ScrollBar2_ValueChanged()
{
    const auto list = FilterFileLst();
    list->SetFocus();
    // Sideways the list moves by whole icon cells: value 2 gives 2 * 165 = 330 pixels.
    list->ScrollPositionX = ScrollBar2()->Value() * kIconCellWidth;
    list->Refresh(true);
}

// Unlike the popup's new-filter row, this leaves the chosen row alone and lists nothing again.
void FilterFolderDRW::BTNAddRemove_Add() { ShowFilterEditor(); }
void FilterFolderDRW::BTNAddRemove_Remove() {}

void FilterFolderDRW::btnEdit_Open()
{
    const auto edit = btnEdit();
    edit->ImageEnabled = ProjectPictures::PicField();
    edit->ImageDisabled = ProjectPictures::PicFieldDisabled();
    edit->ImagePressed = ProjectPictures::PicFieldPressed();
}

void FilterFolderDRW::btnEdit_Action() {}

// Each accessor looks its control up by name. The name and type given here must match those in
// CreateControls, so a control is renamed in both places.
fw::Ref<fw::StaticText> FilterFolderDRW::txtFilter() const { return ControlAs<fw::StaticText>("txtFilter"); }
fw::Ref<fw::PopupMenu> FilterFolderDRW::PopupMenu1() const { return ControlAs<fw::PopupMenu>("PopupMenu1"); }
fw::Ref<cFileLister> FilterFolderDRW::FilterFileLst() const { return ControlAs<cFileLister>("FilterFileLst"); }
fw::Ref<fw::ScrollBar> FilterFolderDRW::ScrollBar1() const { return ControlAs<fw::ScrollBar>("ScrollBar1"); }
fw::Ref<fw::ScrollBar> FilterFolderDRW::ScrollBar2() const { return ControlAs<fw::ScrollBar>("ScrollBar2"); }
fw::Ref<AddRemoveButtons> FilterFolderDRW::BTNAddRemove() const { return ControlAs<AddRemoveButtons>("BTNAddRemove"); }
fw::Ref<AddRemoveExtension> FilterFolderDRW::btnEdit() const { return ControlAs<AddRemoveExtension>("btnEdit"); }
