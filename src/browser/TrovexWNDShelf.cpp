// The shelf row's size: hiding it or giving it one of three heights, and laying out the
// folder tree, the file pane and their bars below it.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/ScrollBar.h"

void TrovexWND::ShowLinksBar(int32_t size)
{
    auto field = PathField();
    auto tree = List1();
    auto pane = CanvFileList();
    if (!field || !tree || !pane) return;
    if (size == 0) {
        tree->Top = field->Top + field->Height + 5;
        for (int32_t i = 1; auto link = FileLink(i); ++i) link->Visible = false;
        LinksSize = 0;
    }
    static constexpr int32_t kHeights[] = {0, 20, 48, 63};
    if (size >= 1 && size <= 3) LinksSize = kHeights[size];
    if (LinksSize > 0) {
        tree->Top = field->Top + field->Height + 2 + LinksSize;
        for (int32_t i = 1; auto link = FileLink(i); ++i) {
            link->Visible = true;
            link->Height = LinksSize - 4;
        }
    }
    const int32_t hBarHeight = ScrollBar2() ? static_cast<int32_t>(ScrollBar2()->Height) : 0;
    PlacePanes(tree->Top, Height - tree->Top - hBarHeight);
}

void TrovexWND::PlacePanes(int32_t top, int32_t paneHeight)
{
    auto tree = List1();
    auto pane = CanvFileList();
    if (!tree || !pane) return;
    tree->Top = top;
    for (const fw::Ref<fw::RectControl>& c : {fw::Ref<fw::RectControl>(FolderListvScroll()), fw::Ref<fw::RectControl>(RBar()),
                                              fw::Ref<fw::RectControl>(pane), fw::Ref<fw::RectControl>(ScrollBar1())})
        if (c) c->Top = top;
    if (auto split = HorizontalResize()) tree->Height = split->Top - top;
    if (auto c = FolderListvScroll()) c->Height = tree->Height;
    pane->Height = paneHeight;
    const int32_t hBarHeight = ScrollBar2() ? static_cast<int32_t>(ScrollBar2()->Height) : 0;
    if (auto c = ScrollBar1()) c->Height = paneHeight;
    if (auto c = RBar()) c->Height = paneHeight + hBarHeight;
}
