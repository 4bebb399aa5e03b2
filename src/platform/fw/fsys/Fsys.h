#pragma once

// The byte-path file-system core: every directory read, status, attribute, path, package
// test and copy of the platform goes through these, never through QString or QDir.

#include "platform/fw/fsys/Errors.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Packages.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/HiddenNames.h"
#include "platform/fw/fsys/Volumes.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/fsys/Copying.h"
