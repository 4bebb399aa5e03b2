#pragma once

// The plug-in kit's extensions of the framework's file object, as free functions.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"

namespace pluginkit {

// The POSIX path (raw bytes); a nil item raises NilObjectException.
std::string UnixpathMBS(const fw::Ref<fw::FolderItem>& item);

// The kind text: "Folder" for a folder, "Alias" for a symbolic link, else the comment of
// the MIME type that the name's extension gives (no content is read), e.g. "PNG image";
// "Document" when the extension names no type. Raises NilObjectException for nil.
std::string KindMBS(const fw::Ref<fw::FolderItem>& item);
// The kind text KindMBS gives an item named `name` that is neither a link nor a plain folder,
// by the name alone; `folder` for a package. Reads nothing from the disk.
std::string KindOfName(const std::string& name, bool folder);

// Finder flags of the FinderInfo attribute (big-endian word at byte 8). The getters give
// 0 for an item without flags and -1 when the item is missing; the setters answer 0 or an
// error status (-43 missing, -1426 no attribute support, -50 nil).
int32_t GetFileFlagsMBS(const fw::Ref<fw::FolderItem>& item);
int32_t SetFileFlagsMBS(const fw::Ref<fw::FolderItem>& item, int32_t flags);
int32_t GetFolderFlagsMBS(const fw::Ref<fw::FolderItem>& item);
int32_t SetFolderFlagsMBS(const fw::Ref<fw::FolderItem>& item, int32_t flags);

// The Finder label 0..7 (bits 1-3 of the flags); -1 when it cannot be read (item gone).
int32_t FinderLabelMBS(const fw::Ref<fw::FolderItem>& item);
int32_t SetFinderLabelMBS(const fw::Ref<fw::FolderItem>& item, int32_t label);   // 0 or an error status

// The Finder comment (user.xdg.comment), "" when none; the setter answers 0 or a status.
std::string CommentMBS(const fw::Ref<fw::FolderItem>& item);
int32_t SetCommentMBS(const fw::Ref<fw::FolderItem>& item, const std::string& comment);

// Opens the item with the application (an executable gets the item as its one argument,
// a .desktop entry is started through the desktop's launcher); never a shell. True when
// the program was started.
bool OpenWithAppMBS(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& application,
                    bool inFront = true);

// Sizes in bytes; 0 for a folder or a missing item.
int64_t LogicalFileDataLengthMBS(const fw::Ref<fw::FolderItem>& item);
int64_t LogicalFileResLengthMBS(const fw::Ref<fw::FolderItem>& item);
int64_t LogicalFileTotalLengthMBS(const fw::Ref<fw::FolderItem>& item);
int64_t PhysicalFileTotalLengthMBS(const fw::Ref<fw::FolderItem>& item);

// The item with catalogue identifier `fileID` on volume `vRefNum`, nil when none (looked
// for among the folders this run has seen and their entries).
fw::Ref<fw::FolderItem> VolResolveIDMBS(int32_t vRefNum, int64_t fileID);

// The item named `name` in folder `dirID` of volume `vRefNum`; dirID 2 with an empty name
// gives the volume's root, an empty name the folder itself. nil when the folder is unknown.
fw::Ref<fw::FolderItem> NewFolderItemMBS(int32_t vRefNum, int64_t dirID, const std::string& name);

// Standard folders (domain is ignored: there is one user domain).
fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t domain = -32768);
fw::Ref<fw::FolderItem> ApplicationsFolderMBS(int32_t domain = -32768);
fw::Ref<fw::FolderItem> DocumentsFolderMBS(int32_t domain = -32768);

}   // namespace pluginkit
