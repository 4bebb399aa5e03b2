/*
 * Turns the plugin's change event into FolderChanged, ignoring both of its arguments.
 */
#include "fs/FolderNotification.h"

FolderNotification::FolderNotification(FolderChangeListener* view) : List(view) {}

void FolderNotification::Event_DirectoryChanged(int32_t, int32_t)
{
    if (List) List->FolderChanged(Directory());
}
