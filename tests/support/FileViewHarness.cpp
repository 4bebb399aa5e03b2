/*
 * Builds a window holding a file view and two scroll bars, then fills the view from a folder on
 * disk. The constructor stores the requested size, mode and icon size first, because the overrides
 * that lay out the window and create its controls read them. Scrolling passes through the bars: a
 * changed bar value becomes a pixel position in the view, followed by a redraw. Tests call List
 * before Select, since Select matches names against the rows already in the view.
 */
#include "support/FileViewHarness.h"

#include <algorithm>

#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "fs/FileList.h"
#include "platform/fw/values/Text.h"

namespace fw::test {

FileViewHarness::FileViewHarness(int32_t mode, int32_t width, int32_t height, int32_t iconSize)
    : mode_(mode), width_(width), height_(height), iconSize_(iconSize)
{
    // The colours are shared by the whole process, so they are set before any control of this
    // window exists and stay set after it is gone.
    UseStartUpLook();
    Construct();
}

void FileViewHarness::UseStartUpLook()
{
    // What the application sets up at start: the Aqua header buttons and the colour theme.
    CarbonModule::SetAquaVar();
    Appearance::cTextColor = fw::Color(0, 0, 0);
    Appearance::EvenRowsColor = fw::Color(255, 255, 255);
    Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
    Appearance::cHighlightColor = fw::Color::FromValue(0x3875D7);
    Appearance::cTextColorSelected = fw::Color(255, 255, 255);
}

void FileViewHarness::Layout()
{
    Title = "File view";
    Width = width_;
    Height = height_;
    Resizeable = true;
}

void FileViewHarness::CreateControls()
{
    // With the default 640 x 400 window and 15-pixel bars, the view takes 625 x 385, and the
    // corner where the bars would meet stays empty.
    View = New<DragCanvas>();
    View->Name = "CanvFileList";
    View->Left = 0;
    View->Top = 0;
    View->Width = width_ - kBar;
    View->Height = height_ - kBar;
    ScrollV = New<fw::ScrollBar>();
    ScrollV->Name = "ScrollV";
    ScrollV->Left = width_ - kBar;
    ScrollV->Top = 0;
    ScrollV->Width = kBar;
    ScrollV->Height = height_ - kBar;
    ScrollH = New<fw::ScrollBar>();
    ScrollH->Name = "ScrollH";
    ScrollH->Left = 0;
    ScrollH->Top = height_ - kBar;
    ScrollH->Width = width_ - kBar;
    ScrollH->Height = kBar;
    for (auto* c : {static_cast<RectControl*>(View.get()), static_cast<RectControl*>(ScrollV.get()),
                    static_cast<RectControl*>(ScrollH.get())}) {
        // The view is locked on all four sides and stretches with the window. Each bar leaves one
        // side unlocked, so it follows the right or bottom edge and keeps its thickness.
        c->LockLeft = c != ScrollV.get();
        c->LockTop = c != ScrollH.get();
        c->LockRight = true;
        c->LockBottom = true;
    }
    for (auto* bar : {ScrollV.get(), ScrollH.get()}) {
        bar->LineStep = 1;
        bar->PageStep = 16;
    }
    AddControl(View);
    AddControl(ScrollV);
    AddControl(ScrollH);
}

void FileViewHarness::BindEvents()
{
    View->Open = [this] {
        View->IconSize = iconSize_;
        View->ScrollBarV = ScrollV;
        View->ScrollBarH = ScrollH;
        View->SetView(mode_);
        View->SetColumnWidths(0);
    };
    ScrollV->ValueChanged = [this] {
        // PageStep doubles as the pixels per bar unit: value 3 gives 3 * 16 = 48.
        View->ScrollPositionY = ScrollV->Value * ScrollV->PageStep;
        View->Update();
    };
    ScrollH->ValueChanged = [this] {
        // Read at every change, so a later switch of view mode is followed: value 3 gives 495 in
        // modes 1 and 3, else 48.
        const int32_t unit = (View->View == 1 || View->View == 3) ? 165 : 16;
        View->ScrollPositionX = ScrollH->Value * unit;
        View->Update();
    };
}

void FileViewHarness::Event_Resized()
{
    if (!View) return;   // the window takes its size before its controls exist
    View->Resized(false);
    View->AdjustBars();
    View->Update();
}

void FileViewHarness::List(const Ref<fw::FolderItem>& folder, bool showInvisibles)
{
    FileList entries(folder, FastFolderItem::kCatalogBitmap);
    std::vector<Ref<FastFolderItem>> records;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        auto rec = entries.Item(i);
        if (rec && (showInvisibles || rec->Visible)) records.push_back(rec);
    }
    // Names differing only in case compare equal and keep the order in which FileList gave them.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return fw::CompareCI(a->Name, b->Name) < 0; });
    // Held until all rows are in and the view is resized; it must be cleared again before the
    // closing Update.
    View->NoUpdate = true;
    View->DeleteAllFiles();
    for (const auto& rec : records) View->AddFile(rec, 0);
    View->Resized(true);
    View->NoUpdate = false;
    View->Update();
}

void FileViewHarness::Select(const std::vector<std::string>& names, bool focused)
{
    View->HasFocus = focused;
    // The outer loop runs over the names, so rows are selected in the caller's order. A name
    // without a row is passed over silently, and a repeated row name selects each match.
    for (const auto& name : names)
        for (int32_t i = 0; i <= View->ListCount(); ++i)
            if (View->List(i) == name) {
                View->Item(i)->NotHasFocus = !focused;
                View->Selected(i, true);
            }
}

void FileViewHarness::PaintView() { View->PaintNow(); }

}   // namespace fw::test
