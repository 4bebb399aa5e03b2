/*
 * Answers what kind of item an FSRef names and opens items, alone or with a given application.
 * Each call on a reference first turns it into a path and works on that path from then on.
 * Failures to launch are all reported as kLSApplicationNotFoundErr, whatever the cause.
 */
#include "platform/carbon/LaunchServices.h"

#include <unistd.h>

#include <cstring>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;

namespace {
bool EndsWith(const std::string& s, const char* suffix)
{
    // Strictly longer, so a name that is only the suffix does not match.
    size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// Reads four bytes, most significant first; fi must hold at least at + 4 of them. Without the
// unsigned char casts a byte above 0x7F would be sign-extended and set all the higher bits.
uint32_t Code(const std::string& fi, size_t at)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(fi[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(fi[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(fi[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(fi[at + 3]));
}
}   // namespace

bool LSIsPackagePath(const std::string& posixPath) { return IsPackage(posixPath); }

OSStatus LSCopyItemInfoForRef(const FSRef* ref, uint32_t whichInfo, LSItemInfoRecord* info)
{
    if (!info) return paramErr;
    // Cleared before anything can fail, so fields not filled below read as 0.
    std::memset(info, 0, sizeof *info);
    std::string path;
    OSErr err = FSRefMakePath(ref, path);
    if (err) return err;
    Stat st = StatPath(path, false);
    if (!st.ok) return fnfErr;
    uint32_t flags = 0;
    if (st.IsLink()) {
        flags |= kLSItemInfoIsAliasFile | kLSItemInfoIsSymlink;
    } else if (st.IsDir()) {
        flags |= kLSItemInfoIsContainer;
        if (LSIsPackagePath(path)) {
            flags |= kLSItemInfoIsPackage;
            if (EndsWith(path, ".app")) flags |= kLSItemInfoIsApplication;
        }
        if (IsMountPoint(path)) flags |= kLSItemInfoIsVolume;
    } else {
        flags |= kLSItemInfoIsPlainFile;
        // Any one execute bit is enough: mode 0755 counts as an application, 0644 does not.
        if (st.IsReg() && (st.mode & 0111)) flags |= kLSItemInfoIsApplication;
    }
    if (IsInvisible(path)) flags |= kLSItemInfoIsInvisible;
    info->flags = flags;
    if ((whichInfo & kLSRequestTypeCreator) && !st.IsLink()) {
        std::string fi = ReadFinderInfo(path);
        // A folder's type is fixed, but its creator still comes from its Finder info.
        info->filetype = st.IsDir() ? 0x666F6C64u /* fold */ : Code(fi, 0);
        info->creator = Code(fi, 4);
    }
    return noErr;
}

OSStatus LSOpenFSRef(const FSRef* ref, FSRef* launchedRef)
{
    std::string path;
    OSErr err = FSRefMakePath(ref, path);
    if (err) return err;
    fw::FolderItem item(path);
    item.Launch();
    if (item.LastErrorCode() != 0) return kLSApplicationNotFoundErr;
    // The reference given back is the opened item itself, not the program that opened it.
    if (launchedRef) *launchedRef = *ref;
    return noErr;
}

OSStatus LSOpenItemWithApplication(const FSRef* item, const FSRef* application)
{
    std::string itemPath, appPath;
    OSErr err = FSRefMakePath(item, itemPath);
    if (err) return err;
    if (FSRefMakePath(application, appPath) != noErr) return kLSApplicationNotFoundErr;
    Stat app = StatPath(appPath, true);
    std::vector<std::string> argv;
    // Checked before the execute bit, since a .desktop file may carry one and would then be run
    // itself instead of the program it describes.
    if (app.IsReg() && EndsWith(appPath, ".desktop")) {
        argv = {"gio", "launch", appPath, itemPath};
    } else if (app.IsReg() && (app.mode & 0111) && ::access(appPath.c_str(), X_OK) == 0) {
        argv = {appPath, itemPath};
    } else {
        return kLSApplicationNotFoundErr;
    }
    return fw::LaunchArgv(argv) == 0 ? OSStatus(noErr) : OSStatus(kLSApplicationNotFoundErr);
}

}   // namespace carbon
