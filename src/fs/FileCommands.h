#pragma once

// The module through which every part of the program asks about files and changes them.
// It keeps no state. Failures are reported as Int32 codes (0 success; 100..105 the file
// object's codes; negative Mac OS statuses) or Booleans, never as exceptions, except where
// a nil item is documented to raise NilObjectException.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class FastFolderItem;

namespace FileCommands {

// ---- queries and paths ------------------------------------------------------------------
// Same file-system object: both exist and have the same (device, inode).
bool EqualMBS(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& other);
bool IsVolume(const fw::Ref<fw::FolderItem>& item);
// The same from the item's own status (links not followed), read already.
bool IsVolume(const fw::Ref<fw::FolderItem>& item, const fw::fsys::Stat& own);
// candidate lies somewhere below folder (not folder itself), by (device, inode) up the ancestors.
bool IsChildFolder(const fw::Ref<fw::FolderItem>& folder, const fw::Ref<fw::FolderItem>& candidate);
bool IsPackage(const fw::Ref<fw::FolderItem>& item);
bool IsRealDirectory(const fw::Ref<fw::FolderItem>& item);
bool IsAliasDir(const fw::Ref<fw::FolderItem>& item);
bool IsAliasDir(const fw::Ref<FastFolderItem>& record);
// Not to be shown: marked invisible, a name beginning with ".", or a name that is a whole
// line of hiddenNames (exact bytes). Both forms answer alike.
bool IsInvisibleFile(const fw::Ref<fw::FolderItem>& item, const std::string& hiddenNames);
bool IsInvisibleFile(const fw::Ref<FastFolderItem>& record, const std::string& hiddenNames);
// The folder's ".hidden" text (at most 9999 bytes of a regular file), "" when it has none.
std::string GetInvisibleFileNames(const fw::Ref<fw::FolderItem>& folder);
// The name is one whole line of the hidden-names text (exact bytes; a CR before the line
// end is not part of the line).
bool IsListedInHiddenNames(const std::string& hiddenNames, const std::string& name);
std::string GetFileKind(const fw::Ref<fw::FolderItem>& item);
std::string ExtractExtension(const fw::Ref<fw::FolderItem>& item);
std::string GetSafePath(const fw::Ref<fw::FolderItem>& item);           // POSIX path (raw bytes)
std::string GetRealSafePath(const fw::Ref<fw::FolderItem>& item);       // POSIX path (raw bytes)
std::string GetLongAbsolutePath(const fw::Ref<fw::FolderItem>& item);   // "Disk:folder:name"
fw::Ref<fw::FolderItem> GetUserHomeDir();
std::string FormatFileSize(double bytes);
// "<total> of which <free> are free"; "" when the volume cannot be queried.
std::string GetVolInfo(const fw::Ref<fw::FolderItem>& item);
fw::Ref<fw::FolderItem> GetAPPLCreator(const fw::Ref<fw::FolderItem>& file, const std::string& creator);
// Opens the item with its own application; True only when it was opened.
bool LaunchApp(const fw::Ref<fw::FolderItem>& item);
bool LaunchApp(const fw::Ref<fw::FolderItem>& document, const fw::Ref<fw::FolderItem>& application, bool flag);

// ---- error texts -------------------------------------------------------------------------
// "(code) text"; "" for 0.
std::string GetFileSystemError(int32_t code);
void DisplayFSError(const std::string& caption, int32_t code);
void DisplayFSError(int32_t code);

// ---- aliases and alias files ------------------------------------------------------------------
fw::Ref<pluginkit::MacAliasMBS> CreateAliasRecord(const fw::Ref<fw::FolderItem>& item);
fw::Ref<fw::FolderItem> ResolveAlias(const fw::Ref<pluginkit::MacAliasMBS>& record);
// An alias file of source in destinationFolder: a symbolic link to source's absolute
// path, named "X Alias", "X Alias 1", ... and then "X" when that name is free there.
// 0 and newItem set, or -1 / a status with nothing left on disk.
int32_t MakeAlias(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destinationFolder,
                  fw::Ref<fw::FolderItem>& newItem);
// The same link; True when it was made and newItem set.
bool SymbolicLink(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destinationFolder,
                  fw::Ref<fw::FolderItem>& newItem);
// The name the next alias of `baseName` in folder gets ("X Alias", "X Alias 1", ...).
std::string FreeAliasName(const fw::Ref<fw::FolderItem>& folder, const std::string& baseName);

// ---- low-level operations ------------------------------------------------------------------------
bool FileIsOK(const fw::Ref<fw::FolderItem>& item);
fw::Ref<fw::MemoryBlock> FSMakeFSRef(const fw::Ref<fw::FolderItem>& item);    // 80 bytes, or nil
fw::Ref<fw::MemoryBlock> CreateFSSpec(const fw::Ref<fw::FolderItem>& item);   // sizeof(carbon::FSSpec)
int32_t FSGetFolderitemID(const fw::Ref<fw::FolderItem>& item, bool flag);
// Renames in place; a name that is not one path component gives -37, a taken name an
// error code; nothing is ever overwritten. The rename runs on a worker while the window's
// events go on, and `item` follows it there: the caller's own object, not one the window
// reads meanwhile.
int32_t FSRenameLong(const fw::Ref<fw::FolderItem>& item, const std::string& newName);
// The same rename without telling anyone: for runs over many items, which announce each
// changed folder once at their end.
int32_t FSRenameWithoutNotice(const fw::Ref<fw::FolderItem>& item, const std::string& newName);
int32_t FSRename(const fw::Ref<fw::FolderItem>& item, const std::string& newName);
bool FSCreateDir(const fw::Ref<fw::FolderItem>& item);
int32_t FSDeleteObject(const fw::Ref<fw::FolderItem>& item);
int32_t FSDelete(const fw::Ref<fw::FolderItem>& item);
void NotifyFolderChange(const fw::Ref<fw::FolderItem>& folder);

}   // namespace FileCommands
