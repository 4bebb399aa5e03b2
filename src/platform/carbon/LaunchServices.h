#pragma once

#include <cstdint>
#include <string>

#include "platform/carbon/FileManager.h"

namespace carbon {

#pragma pack(push, 2)
struct LSItemInfoRecord {
    uint32_t flags;
    uint32_t filetype;   // big-endian four-character code as a number
    uint32_t creator;
    uint32_t reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(LSItemInfoRecord) == 24);

enum : uint32_t {
    kLSRequestExtension = 0x01,
    kLSRequestTypeCreator = 0x02,
    kLSRequestBasicFlagsOnly = 0x04,
    kLSRequestAppTypeFlags = 0x08,
    kLSRequestAllFlags = 0x10,
    kLSRequestAllInfo = 0xFFFFFFFF,
};

enum : uint32_t {
    kLSItemInfoIsPlainFile = 0x00000001,
    kLSItemInfoIsPackage = 0x00000002,
    kLSItemInfoIsApplication = 0x00000004,
    kLSItemInfoIsContainer = 0x00000008,
    kLSItemInfoIsAliasFile = 0x00000010,
    kLSItemInfoIsSymlink = 0x00000020,
    kLSItemInfoIsInvisible = 0x00000040,
    kLSItemInfoIsVolume = 0x00000200,
};

enum : OSStatus {
    kLSApplicationNotFoundErr = -10814,
    kLSLaunchInProgressErr = -10818,
    kLSUnknownErr = -10810,
};

// A directory whose name ends in .app, .bundle, .framework, .plugin or .kext and holds
// a Contents folder.
bool LSIsPackagePath(const std::string& posixPath);

// Package, alias (symbolic link), invisible (a "." name, the FinderInfo flag or a line
// of the folder's .hidden); anything that cannot be read counts as visible.
OSStatus LSCopyItemInfoForRef(const FSRef* ref, uint32_t whichInfo, LSItemInfoRecord* info);

// Opens the item with the desktop's opener (an executable is started), never a shell.
OSStatus LSOpenFSRef(const FSRef* ref, FSRef* launchedRef);
// Opens the item with the given application: an executable file gets the item as its
// argument, a .desktop entry is started through "gio launch".
OSStatus LSOpenItemWithApplication(const FSRef* item, const FSRef* application);

}   // namespace carbon
