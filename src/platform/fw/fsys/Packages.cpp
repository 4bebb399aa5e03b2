/*
 * Decides whether a path is a package from the ending of its name first, so a folder with an
 * ordinary name costs no look for Contents.
 */
#include "platform/fw/fsys/Packages.h"

#include <strings.h>

#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

bool HasPackageExtension(std::string_view name)
{
    for (std::string_view ext : {".app", ".bundle", ".framework", ".plugin", ".kext"}) {
        // The strict comparison refuses a name that is nothing but an extension: ".app" has 4
        // bytes, which is not more than 4.
        if (name.size() > ext.size() &&
            ::strncasecmp(name.data() + name.size() - ext.size(), ext.data(), ext.size()) == 0)
            return true;
    }
    return false;
}

bool IsPackage(const std::string& path)
{
    if (!HasPackageExtension(BaseName(path))) return false;
    return IsPackage(path, StatPath(path, false));
}

bool IsPackage(const std::string& path, const Stat& own)
{
    if (!own.IsDir() || !HasPackageExtension(BaseName(path))) return false;
    return StatPath(JoinPath(path, "Contents"), false).IsDir();
}

}   // namespace fw::fsys
