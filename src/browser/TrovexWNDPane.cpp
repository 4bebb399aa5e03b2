// The window's side of the file pane's events that keep the window in step with what the pane shows.

#include "browser/TrovexWND.h"

#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"

// The pane has listed the folder already; the tree, the path field, the tab and the history follow,
// so that the current folder is the one the user sees.
void TrovexWND::CanvFileList_FileDoubleClicked(fw::Ref<fw::FolderItem> folder)
{
    if (auto timer = EditCellTimer()) timer->Mode = fw::Timer::ModeOff;
    if (!FileCommands::FileIsOK(folder)) return;
    if (auto tree = List1()) tree->ExpandParents(folder);
    SetCurrFolder(folder);
}
