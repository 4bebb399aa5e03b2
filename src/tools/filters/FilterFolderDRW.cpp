#include "tools/filters/FilterFolderDRW.h"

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

void Place(fw::RectControl& c, int32_t left, int32_t top, int32_t width, int32_t height, std::string_view locks)
{
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.LockLeft = locks.find('L') != std::string_view::npos;
    c.LockTop = locks.find('T') != std::string_view::npos;
    c.LockRight = locks.find('R') != std::string_view::npos;
    c.LockBottom = locks.find('B') != std::string_view::npos;
    c.HelpTag = std::string();
}

fw::Ref<fw::ScrollBar> Bar(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                           int32_t height, std::string_view locks)
{
    auto b = fw::NewControl<fw::ScrollBar>(name, tab, left, top, width, height);
    Place(*b, left, top, width, height, locks);
    b->AcceptFocus = true;
    b->Minimum = 0;
    b->Value = 0;
    b->Maximum = 0;
    b->LineStep = 1;
    b->PageStep = 16;
    b->LiveScroll = true;
    return b;
}

// A drawn button at the top right that takes neither the focus nor the Tab key.
template <class T>
fw::Ref<T> SmallButton(const std::string& name, int32_t tab, int32_t left, int32_t width)
{
    auto b = fw::NewControl<T>(name, tab, left, 3, width, 24);
    Place(*b, left, 3, width, 24, "R");
    b->AcceptFocus = false;
    b->AcceptTabs = false;
    b->UseFocusRing = true;
    b->EraseBackground = true;
    return b;
}

}  // namespace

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
    Title = std::string("FilterFileListDRW");
    Frame = kFrameDrawer;
    Placement = 0;
    Width = 309;
    Height = 495;
    MinWidth = 150;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizeable = true;
    LiveResize = true;
    CloseButton = false;
    MinimizeButton = true;
    MaximizeButton = false;
    FullScreen = false;
    MenuBarVisible = true;
    HasBackColor = false;
    // Shown within its browser window by OpenFor, never as a window of its own.
    Visible = false;
}

void FilterFolderDRW::CreateControls()
{
    auto label = fw::NewControl<fw::StaticText>("txtFilter", 0, 4, 5, 51, 20);
    Place(*label, 4, 5, 51, 20, "");
    label->Text = std::string("Filter");
    label->TextFont = std::string("System");
    label->TextSize = 12;
    label->TextAlign = fw::StaticText::kAlignLeft;
    label->Multiline = false;
    label->TextColor = fw::Color::FromValue(0x000000);
    AddControl(label);

    auto popup = fw::NewControl<fw::PopupMenu>("PopupMenu1", 1, 42, 5, 158, 20);
    Place(*popup, 42, 5, 158, 20, "LR");
    popup->TextFont = std::string("System");
    popup->TextSize = 12;
    popup->Change = [this] { PopupMenu1_Change(); };
    AddControl(popup);

    auto list = fw::NewControl<cFileLister>("FilterFileLst", 2, 0, 41, 293, 438);
    Place(*list, 0, 41, 293, 438, "LTRB");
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
    DragCanvas& view = *list;
    view.AddMenuHandler("EditSelectAll", [&view] { return view._EditSelectAll_Action(); });
    view.AddMenuHandler("EditCopy", [&view] { return view._EditCopy_Action(); });
    view.AddMenuHandler("EditCut", [&view] { return view._EditCut_Action(); });
    view.AddMenuHandler("EditPaste", [&view] { return view._EditPaste_Action(); });
    AddControl(list);

    auto vertical = Bar("ScrollBar1", 3, 293, 41, 16, 438, "TRB");
    vertical->RectControl::Open = [this] { ScrollBar1_Open(); };
    vertical->ValueChanged = [this] { ScrollBar1_ValueChanged(); };
    AddControl(vertical);

    auto horizontal = Bar("ScrollBar2", 4, 0, 479, 293, 16, "LRB");
    horizontal->ValueChanged = [this] { ScrollBar2_ValueChanged(); };
    AddControl(horizontal);

    auto addRemove = SmallButton<AddRemoveButtons>("BTNAddRemove", 5, 243, 50);
    addRemove->Add = [this] { BTNAddRemove_Add(); };
    addRemove->Remove = [this] { BTNAddRemove_Remove(); };
    AddControl(addRemove);

    auto edit = SmallButton<AddRemoveExtension>("btnEdit", 6, 212, 24);
    edit->Open = [this] { btnEdit_Open(); };
    edit->Action = [this] { btnEdit_Action(); };
    AddControl(edit);
}

void FilterFolderDRW::Event_Open()
{
    const auto popup = PopupMenu1();
    popup->AddRow(kCommonStrings::kNone());
    popup->AddSeparator();
    popup->AddRow(Localization::kNewFilter() + "...");

    if (auto browser = Browser()) Height = browser->Height() + 20;

    const auto list = FilterFileLst();
    list->ScrollBarV = ScrollBar1();
    list->ScrollBarH = ScrollBar2();

    // Saved filters are read but none becomes a row yet.
    if (auto filters = PreferenceKeys::AllFilters()) {
        for (int64_t i = 0; i <= filters->Filters.Ubound(); ++i) fw::YieldToEventLoop();
    }

    popup->ListIndex = kNoneRow;
}

void FilterFolderDRW::Event_Resizing()
{
    if (Width() < MinWidth() + 1) {
        // The drawer stays on screen; the window's next command makes a new one.
        if (auto browser = Browser(); browser && BrowserHost::Get()) BrowserHost::Get()->FilterColumnHidden(*browser);
    }
    const auto list = FilterFileLst();
    list->AdjustBars();
    list->Resized(false);
}

void FilterFolderDRW::Event_Close()
{
    // A search filling this list has nowhere to show its hits any more.
    if (auto browser = Browser(); browser && browser->IsOpen() && BrowserHost::Get())
        BrowserHost::Get()->StopSearch(*browser);
}

void FilterFolderDRW::PopupMenu1_Change()
{
    const bool filter = PopupMenu1()->ListIndex() > kNoneRow;
    btnEdit()->Enabled = filter;
    BTNAddRemove()->RemoveEnabled(filter);
    const auto list = FilterFileLst();
    FilterFiles(list->Folder ? FileCommands::ResolveAlias(list->Folder) : nullptr);
}

void FilterFolderDRW::FilterFiles(const fw::Ref<fw::FolderItem>& folder)
{
    const auto popup = PopupMenu1();
    if (popup->ListCount() == popup->ListIndex() + 1) {
        ShowFilterEditor();
        // Choosing "None" raises Change, which lists the folder once.
        popup->ListIndex = kNoneRow;
        return;
    }
    if (!folder) return;
    FilterFileLst()->ListFolderContents(folder);
}

void FilterFolderDRW::ShowFilterEditor()
{
    const auto editor = NewFilterWND::Instance();
    editor->Show();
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

void FilterFolderDRW::ScrollBar1_Open() { ScrollBar1()->LiveScroll = CarbonModule::IsAquaPresent(); }

void FilterFolderDRW::ScrollBar1_ValueChanged()
{
    const auto list = FilterFileLst();
    const auto bar = ScrollBar1();
    list->SetFocus();
    list->ScrollPositionY = bar->Value() * bar->PageStep();
    list->Refresh(true);
}

void FilterFolderDRW::ScrollBar2_ValueChanged()
{
    const auto list = FilterFileLst();
    list->SetFocus();
    list->ScrollPositionX = ScrollBar2()->Value() * kIconCellWidth;
    list->Refresh(true);
}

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

fw::Ref<fw::StaticText> FilterFolderDRW::txtFilter() const { return ControlAs<fw::StaticText>("txtFilter"); }
fw::Ref<fw::PopupMenu> FilterFolderDRW::PopupMenu1() const { return ControlAs<fw::PopupMenu>("PopupMenu1"); }
fw::Ref<cFileLister> FilterFolderDRW::FilterFileLst() const { return ControlAs<cFileLister>("FilterFileLst"); }
fw::Ref<fw::ScrollBar> FilterFolderDRW::ScrollBar1() const { return ControlAs<fw::ScrollBar>("ScrollBar1"); }
fw::Ref<fw::ScrollBar> FilterFolderDRW::ScrollBar2() const { return ControlAs<fw::ScrollBar>("ScrollBar2"); }
fw::Ref<AddRemoveButtons> FilterFolderDRW::BTNAddRemove() const
{
    return ControlAs<AddRemoveButtons>("BTNAddRemove");
}
fw::Ref<AddRemoveExtension> FilterFolderDRW::btnEdit() const { return ControlAs<AddRemoveExtension>("btnEdit"); }
