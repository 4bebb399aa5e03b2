#pragma once

// Packages: a folder shown as one item, named like a bundle and holding Contents/.

#include <string>
#include <string_view>

#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

// The name ends in .app, .bundle, .framework, .plugin or .kext (any case) after at least
// one other byte. Cheap: a listing asks it before it looks at the disk.
bool HasPackageExtension(std::string_view name);
// A folder (not a link to one) with a package name that holds a folder Contents.
bool IsPackage(const std::string& path);
// The same for the item's own status (links not followed), read already.
bool IsPackage(const std::string& path, const Stat& own);

}   // namespace fw::fsys
