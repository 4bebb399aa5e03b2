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
    if (auto c = FolderListvScroll()) c->Top = tree->Top;
    if (auto c = RBar()) c->Top = tree->Top;
    pane->Top = tree->Top;
    if (auto c = ScrollBar1()) c->Top = tree->Top;
    if (auto split = HorizontalResize()) tree->Height = split->Top - tree->Top;
    if (auto c = FolderListvScroll()) c->Height = tree->Height;
    const int32_t hBarHeight = ScrollBar2() ? static_cast<int32_t>(ScrollBar2()->Height) : 0;
    pane->Height = Height - pane->Top - hBarHeight;
    if (auto c = ScrollBar1()) c->Height = pane->Height;
    if (auto c = RBar()) c->Height = pane->Height + hBarHeight;
}
