#pragma once

#include <string>

#include "platform/fw/files/FolderItem.h"

namespace fw {

// The current user's folders (nil when there is none). Linux places: Home $HOME,
// Desktop/Documents from xdg-user-dirs, Preferences $XDG_CONFIG_HOME, Trash
// $XDG_DATA_HOME/Trash/files, Applications /usr/share/applications, Temporary $TMPDIR.
namespace SpecialFolder {
Ref<FolderItem> UserHome();
// The home folder's path as the environment names it, without looking at the disk; "" when none.
std::string UserHomePath();
Ref<FolderItem> Desktop();
Ref<FolderItem> Documents();
Ref<FolderItem> Preferences();
Ref<FolderItem> ApplicationData();
Ref<FolderItem> Trash();
// Whether the item is the user's Trash folder (found by path; nothing is created).
bool IsTrash(const FolderItem& item);
Ref<FolderItem> Applications();
Ref<FolderItem> Temporary();
}   // namespace SpecialFolder

}   // namespace fw
