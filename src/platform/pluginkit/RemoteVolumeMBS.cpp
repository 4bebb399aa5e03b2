/*
 * Decides whether a file system is a network or FUSE one in two ways: by the number statfs reports
 * for a path, and by the type name in the kernel's mount table. The two lists are kept by hand and
 * have to agree, so a new file system needs an entry in both. The extra type set at run time
 * affects the statfs way alone.
 */
#include "platform/pluginkit/RemoteVolumeMBS.h"

#include <sys/vfs.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/fw/fsys/Volumes.h"

namespace pluginkit {

namespace {
std::atomic<uint32_t> gExtraType{0};
}   // namespace

bool IsRemoteFileSystemType(uint32_t statfsType)
{
    // Zero means that no extra type is set, so a type of 0 must not match it.
    if (statfsType != 0 && statfsType == gExtraType.load()) return true;
    switch (statfsType) {
    case 0x6969u:       // nfs
    case 0x517Bu:       // smb
    case 0xFF534D42u:   // cifs
    case 0xFE534D42u:   // smb2
    case 0x564Cu:       // ncp
    case 0x01021997u:   // 9p
    case 0x00C36400u:   // ceph
    case 0x5346414Fu:   // afs
    case 0x73757245u:   // coda
    case 0x0BD00BD0u:   // lustre
    case 0x01161970u:   // gfs2
    case 0x7461636Fu:   // ocfs2
    case 0x20030528u:   // orangefs
    case 0x786F4256u:   // vboxsf
    case 0x65735546u:   // every FUSE mount (sshfs, gvfs, glusterfs, virtiofs, ...)
        return true;
    default:
        return false;
    }
}

void SetExtraRemoteFileSystemType(uint32_t statfsType) { gExtraType.store(statfsType); }

bool IsRemoteFileSystemName(const std::string& fsType)
{
    static const char* const kRemote[] = {"nfs",      "nfs4",  "smbfs",  "smb3", "cifs",   "ncpfs", "ncp",
                                          "9p",       "ceph",  "afs",    "coda", "lustre", "gfs2",  "ocfs2",
                                          "orangefs", "pvfs2", "vboxsf", "fuse", "fuseblk"};
    for (const char* name : kRemote)
        if (fsType == name) return true;
    // The dot matters: "fuse.sshfs" matches, while the kernel's control file system "fusectl" does
    // not.
    return fsType.rfind("fuse.", 0) == 0;
}

MountedVolume MountedVolumeAt(const std::string& mountPoint)
{
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    MountedVolume found;
    // Later lines are mounted over earlier ones at the same place.
    for (const fw::fsys::MountEntry& m : fw::fsys::ParseMountInfo(text.str())) {
        // An exact comparison, so a trailing slash on `mountPoint` finds nothing.
        if (m.mountPoint != mountPoint) continue;
        found.found = true;
        found.remote = IsRemoteFileSystemName(m.fsType);
        // For example "8:1:/home" for the folder /home of device 8:1.
        found.tree = std::to_string(m.major) + ":" + std::to_string(m.minor) + ":" + m.root;
    }
    return found;
}

bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return false;
    struct statfs fs {};
    if (::statfs(item->NativePath().c_str(), &fs) != 0) return false;
    // f_type can be a signed type; the cast keeps its low 32 bits, so cifs still equals
    // 0xFF534D42.
    return IsRemoteFileSystemType(static_cast<uint32_t>(fs.f_type));
}

}   // namespace pluginkit
