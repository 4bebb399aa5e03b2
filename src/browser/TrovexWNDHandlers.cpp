// The browser window's handlers of its controls' events and of its menu items, as far as they
// are built: the rest record that they were reached (BrowserStandIns) and give the answer the
// framework expects of them.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "browser/BrowserStandIns.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "prefs/PreferenceKeys.h"

using BrowserStandIns::Note;

namespace {
constexpr bool kUser = true;     // a command the user gave: the stand-in beeps
constexpr bool kQuiet = false;   // a notification: the stand-in stays silent

}  // namespace

// ---- Toolbar and preview ----

void TrovexWND::HIToolbar1_Error(int32_t) { Note("HIToolbar1_Error", kUser); }
void TrovexWND::HIToolbar1_ItemClicked(const std::string&) { Note("HIToolbar1_ItemClicked", kUser); }

// ---- Folder tree ----

void TrovexWND::List1_GoUpDir(fw::Ref<fw::FolderItem> folder)
{
    if (FileCommands::FileIsOK(folder)) GoUp();
}

void TrovexWND::List1_OpenTab(fw::Ref<fw::FolderItem> folder) { CreateNewTab(folder, true); }

void TrovexWND::List1_Open()
{
    const fw::Ref<cFolderLister> tree = List1();
    tree->ScrollBarV = FolderListvScroll();
    tree->IconSize = PreferenceKeys::FolderIconSize();
    tree->SetView(0);
}

// ---- Shelf buttons ----

namespace {
// The member that raised the event, for the record.
std::string Member(const char* handler, int32_t index) { return std::string(handler) + "(" + std::to_string(index) + ")"; }
}  // namespace

void TrovexWND::FileLink_MouseExit(int32_t index) { Note(Member("FileLink_MouseExit", index), kQuiet); }
void TrovexWND::FileLink_MouseDown(int32_t index) { Note(Member("FileLink_MouseDown", index), kQuiet); }
void TrovexWND::FileLink_MouseMove(int32_t index, int32_t, int32_t) { Note(Member("FileLink_MouseMove", index), kQuiet); }
void TrovexWND::FileLink_Open(int32_t index) { Note(Member("FileLink_Open", index), kQuiet); }
void TrovexWND::FileLink_DropObject(int32_t index, fw::Ref<fw::DragItem>, int32_t)
{
    Note(Member("FileLink_DropObject", index), kUser);
}
void TrovexWND::FileLink_MouseUp(int32_t index, int32_t, int32_t) { Note(Member("FileLink_MouseUp", index), kQuiet); }
void TrovexWND::FileLink_Action(int32_t index) { Note(Member("FileLink_Action", index), kUser); }

// ---- Methods of the later command work ----

void TrovexWND::AddLink(fw::Ref<fw::FolderItem>, bool, int32_t) { Note("AddLink", kUser); }
void TrovexWND::DeleteMe(int32_t, bool) { Note("DeleteMe", kUser); }
