// The shelf row: its size (hidden or one of three heights, with the folder tree, the file pane
// and their bars laid out again below it) and putting an item on one of its buttons.

#include "browser/TrovexWND.h"

#include <algorithm>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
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

bool TrovexWND::ShelfItemVanished(const NavLink& link)
{
    return !link.TheFile || !FileCommands::FileIsOK(FileCommands::ResolveAlias(link.TheFile));
}

fw::Ref<NavLink> TrovexWND::ShelveItem(const fw::Ref<fw::FolderItem>& item, int32_t index)
{
    auto field = PathField();
    if (!field || !FileCommands::FileIsOK(item)) return nullptr;
    // Element 0 is the template and never holds an item.
    if (index < 1) index = -1;
    int32_t last = 0;
    while (FileLink(last + 1)) ++last;

    // A hidden last button normally lost its item; on a hidden shelf every button is hidden,
    // so there only a button whose item is gone may take the new one.
    fw::Ref<NavLink> link = last > 0 ? FileLink(last) : nullptr;
    if (!link || link->Visible() || (LinksSize == 0 && !ShelfItemVanished(*link))) link = nullptr;
    if (!link && index != -1) link = FileLink(index);
    if (!link) {
        link = NewFileLink(last + 1);
        link->Left = OldLW + 5;
    }

    link->Top = field->Top + field->Height + 1;
    link->Width = LinksSize * 3 + 60;
    link->Height = std::max<int32_t>(0, LinksSize - 4);
    link->Enabled = true;
    link->TheFile = FileCommands::CreateAliasRecord(item);
    link->Setup();
    // Setup shows the button; on a hidden shelf it waits for the shelf to be shown.
    link->Visible = LinksSize > 0;

    if (index == -1) {
        OldLW = link->Left + link->Width;
        // The empty-shelf hint drawn in the row goes with the first button.
        if (link->Index() == 1) RefreshRect(0, field->Top + field->Height, Width, LinksSize);
    }
    return link;
}
