// The browser window's horizontal layout: which panes take up a change of the window's width,
// where the drawers stand, and the three splitters between the folder tree and the file pane,
// the path and search fields, and the folder tree and the preview pane.

#include "browser/TrovexWND.h"

#include <algorithm>

#include "bars/PathField.h"
#include "bars/ToolbarButton.h"
#include "bars/dragRect.h"
#include "bars/windowSplitter.h"
#include "controls/RenameCell.h"
#include "controls/SearchFieldCanvas.h"
#include "core/CarbonModule.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Numbers.h"
#include "strings/Localization.h"

namespace {

constexpr int32_t kSidewaysCursor = 304;
constexpr int32_t kUpDownCursor = 305;

// The tree (with its scroll bar) hides when RBar comes this close to the window's left edge.
constexpr int32_t kTreeHiddenAt = 20;
// The preview closes when the bar above it comes this close to the window's bottom.
constexpr int32_t kPreviewClosesWithin = 5;
// The search field ends this far from the window's right edge; the search's busy wheel turns there.
constexpr int32_t kSearchWheelGap = 22;

void SetLocks(fw::RectControl& control, bool left, bool right)
{
    control.LockLeft = left;
    control.LockRight = right;
}

void SetUpSplitter(windowSplitter& bar, bool sideways, const fw::Ref<dragRect>& outline)
{
    bar.liveSplit = CarbonModule::IsAquaPresent();
    bar.isVerticle = sideways;
    bar.splitRect = outline;
}

}   // namespace

void TrovexWND::ResizeWindow()
{
    // The window's design size is set, and resizes it, before its controls are made.
    auto path = PathField();
    if (!path) return;
    fw::AutoWaitCursorOff noWait;

    auto search = CNVRoundField();
    const bool searchTakesWidth = path->Width() < search->Width();
    path->LockRight = !searchTakesWidth;
    SetLocks(*search, searchTakesWidth, true);
    SetLocks(*btnSnapBAck(), searchTakesWidth, !searchTakesWidth);
    SetLocks(*Splitter1(), searchTakesWidth, !searchTakesWidth);

    auto tree = List1();
    auto pane = CanvFileList();
    const bool treeTakesWidth = pane->Width() < 200 && tree->Width() > 300;
    SetLocks(*pane, !treeTakesWidth, true);
    SetLocks(*tree, true, treeTakesWidth);
    SetLocks(*FolderListvScroll(), !treeTakesWidth, treeTakesWidth);
    ScrollBar1()->LockRight = true;
    SetLocks(*ScrollBar2(), !treeTakesWidth, true);
    SetLocks(*HorizontalResize(), true, treeTakesWidth);
    SetLocks(*PagePanel1(), true, treeTakesWidth);
    RBar()->LockRight = treeTakesWidth;
    if (treeTakesWidth) tree->Resized(false);
    else pane->Resized(false);

    if (path->HasFocus || path->pAutoCompleteVisible) tree->SetFocus();
}

// The drawers are dock areas of the window and stay attached to it, as drawers do with Aqua,
// so there is nothing to place.
void TrovexWND::PositionDrawers() {}

// ---- RBar: between the folder tree and the file pane ----

void TrovexWND::RBar_Open() { SetUpSplitter(*RBar(), true, cDragger()); }

void TrovexWND::RBar_startSplit(bool /*byCall*/)
{
    auto bar = RBar();
    bar->minX = 1;
    bar->maxX = Width() - 150;
    bar->maxY = 0;
}

void TrovexWND::RBar_windowSplit(int32_t /*dx*/, int32_t /*dy*/, bool /*final*/)
{
    auto bar = RBar();
    auto tree = List1();
    auto treeBar = FolderListvScroll();
    auto pane = CanvFileList();
    auto paneBar = ScrollBar1();
    auto paneHBar = ScrollBar2();
    const int32_t barLeft = bar->Left();
    const double halfBar = bar->Width() / 2.0;

    tree->Width = fw::ToInt32(barLeft - treeBar->Width() + halfBar - 1);
    treeBar->Left = tree->Left() + tree->Width();
    pane->Left = fw::ToInt32(barLeft + halfBar);
    pane->Width = Width() - pane->Left() - paneBar->Width();
    paneBar->Left = pane->Left() + pane->Width();
    paneHBar->Left = pane->Left();
    paneHBar->Width = pane->Width() + 1;

    auto preview = PagePanel1();
    HorizontalResize()->Width = treeBar->Left() + treeBar->Width();
    preview->Width = HorizontalResize()->Width();
    CnvsPreview()->Width = preview->Width() - 2;
    MoviePlayer1()->Width = preview->Width() - 5;

    // Leaving the rename field commits the new name.
    if (EditableCell1()->Visible()) pane->SetFocus();

    const bool treeShown = barLeft > kTreeHiddenAt;
    tree->Visible = treeShown;
    tree->NoUpdate = !treeShown;
    if (treeShown) tree->Resized(false);
    pane->Resized(false);
    pane->AdjustBars();
    treeBar->Visible = treeShown;
}

void TrovexWND::RBar_MouseEnter() { fw::App().MouseCursor = fw::Cursors::FromResource(kSidewaysCursor); }

void TrovexWND::RBar_MouseExit() { fw::App().MouseCursor = MouseCursor(); }

// ---- Splitter1: between the path field and the search field ----

void TrovexWND::Splitter1_Open()
{
    auto bar = Splitter1();
    SetUpSplitter(*bar, true, cDragger());
    bar->HelpTag = Localization::kPathSplitterHelp();
    bar->minX = 100;
}

void TrovexWND::Splitter1_startSplit(bool /*byCall*/)
{
    auto bar = Splitter1();
    bar->maxX = Width() - bar->Width() - 5;
}

void TrovexWND::Splitter1_windowSplit(int32_t /*dx*/, int32_t /*dy*/, bool /*final*/)
{
    auto bar = Splitter1();
    auto path = PathField();
    auto search = CNVRoundField();
    const int32_t barLeft = bar->Left();

    path->Width = barLeft - 28;
    btnSnapBAck()->Left = path->Left() + path->Width() + 4;
    search->Left = barLeft + bar->Width() + 1;
    // Near the bar's upper bound no room is left for the search field.
    search->Width = std::max(0, Width() - search->Left() - kSearchWheelGap);
    // Placed from the window's edge (the designed place lies outside the window), it follows
    // the window's width by its lock.
    if (auto wheel = ArrowsSearch()) wheel->Left = Width() - kSearchWheelGap + (kSearchWheelGap - wheel->Width()) / 2;
}

void TrovexWND::Splitter1_MouseEnter() { RBar_MouseEnter(); }

void TrovexWND::Splitter1_MouseExit() { RBar_MouseExit(); }

// ---- HorizontalResize: between the folder tree and the preview pane ----

void TrovexWND::HorizontalResize_Open()
{
    auto bar = HorizontalResize();
    bar->HelpTag = Localization::kShowPreviewPane();
    SetUpSplitter(*bar, false, cDragger());
}

void TrovexWND::HorizontalResize_startSplit(bool /*byCall*/)
{
    auto bar = HorizontalResize();
    bar->minX = 0;
    bar->maxX = 0;
    bar->maxY = Height() - bar->Height();
    bar->minY = List1()->Top();
}

void TrovexWND::HorizontalResize_windowSplit(int32_t /*dx*/, int32_t dy, bool final)
{
    auto bar = HorizontalResize();
    // Live, the bar has already moved itself.
    if (final) bar->Top = bar->Top() + dy;
    const int32_t barTop = bar->Top();
    const int32_t barBottom = barTop + bar->Height();

    auto tree = List1();
    tree->Height = barTop - tree->Top();
    tree->Resized(false);
    tree->AdjustBars();
    FolderListvScroll()->Height = tree->Height();

    auto preview = PagePanel1();
    preview->Top = barBottom;
    preview->Height = Height() - preview->Top();
    auto picture = CnvsPreview();
    picture->Top = preview->Top();
    picture->Height = preview->Height() - 2;
    auto movie = MoviePlayer1();
    movie->Top = preview->Top() - 5;
    movie->Height = preview->Height() - 10;

    if (barBottom >= Height() - kPreviewClosesWithin) {
        ResetPreview();
        preview->Value = 0;
    } else if (preview->Value() == 0) {
        preview->Value = 1;
    }
}

void TrovexWND::HorizontalResize_MouseEnter() { fw::App().MouseCursor = fw::Cursors::FromResource(kUpDownCursor); }

void TrovexWND::HorizontalResize_MouseExit() { RBar_MouseExit(); }
