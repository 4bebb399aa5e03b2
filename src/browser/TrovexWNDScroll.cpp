// The scroll bars of the browser window's two views: a bar's value becomes its view's content
// offset and a repaint at the next paint, and a press on a bar leaves the keyboard focus in the
// view it scrolls.

#include "browser/TrovexWND.h"

#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "platform/fw/controls/ScrollBar.h"

namespace {
// Pixels per unit of the file pane's horizontal bar: one icon cell in icons and thumbnails,
// else a line step.
constexpr int32_t kIconCellWidth = 165;
constexpr int32_t kListStep = 16;

void TakeFocus(DragCanvas& view)
{
    if (!view.HasFocus && !view.fw::RectControl::HasFocus()) view.SetFocus();
}

// The bar's value counts pages of the bar's own PageStep. The view is drawn at its next paint,
// once however many values came before it (a live drag, the bars fitted as rows come in).
void ScrollVertically(DragCanvas& view, fw::ScrollBar& bar)
{
    view.ScrollPositionY = bar.Value() * bar.PageStep();
    view.Refresh();
}
}   // namespace

// The bars are made on the window itself, never inside another control, so there is no
// container to take them out of.
void TrovexWND::ScrollBar1_Open() { ScrollBar1()->LiveScroll = true; }

void TrovexWND::ScrollBar2_Open() {}

void TrovexWND::FolderListvScroll_Open() { FolderListvScroll()->LiveScroll = true; }

bool TrovexWND::ScrollBar1_MouseDown(int32_t, int32_t)
{
    TakeFocus(*CanvFileList());
    return false;
}

bool TrovexWND::ScrollBar2_MouseDown(int32_t, int32_t)
{
    TakeFocus(*CanvFileList());
    return false;
}

bool TrovexWND::FolderListvScroll_MouseDown(int32_t, int32_t)
{
    TakeFocus(*List1());
    return false;
}

void TrovexWND::ScrollBar1_ValueChanged() { ScrollVertically(*CanvFileList(), *ScrollBar1()); }

void TrovexWND::FolderListvScroll_ValueChanged() { ScrollVertically(*List1(), *FolderListvScroll()); }

void TrovexWND::ScrollBar2_ValueChanged()
{
    const fw::Ref<cFileLister> pane = CanvFileList();
    pane->SetFocus();
    const int32_t unit = FileColumns::IsIconMode(pane->View) ? kIconCellWidth : kListStep;
    pane->ScrollPositionX = ScrollBar2()->Value() * unit;
    pane->Refresh();
}

void TrovexWND::AdjustViewBars()
{
    CanvFileList()->AdjustBars();
    List1()->AdjustBars();
}
