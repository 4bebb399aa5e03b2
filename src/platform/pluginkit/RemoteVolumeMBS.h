#pragma once

// The plug-in kit's test for items on network and FUSE volumes, where the kernel reports no
// change made elsewhere, so folder watchers poll there.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// True for an item on a network or FUSE file system (nfs, cifs/smb, sshfs and every other
// FUSE mount, 9p, ceph, ...); False for nil, a missing item or a local one.
bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& item);

// Whether a file-system type as statfs reports it (f_type) is a network or FUSE one.
bool IsRemoteFileSystemType(uint32_t statfsType);

// Test seam: file systems of this statfs type count as remote too; 0 ends that.
void SetExtraRemoteFileSystemType(uint32_t statfsType);

// Whether a file-system type as the mount table names it ("nfs4", "cifs", "fuse.sshfs", ...)
// is a network or FUSE one: the same file systems as IsRemoteFileSystemType.
bool IsRemoteFileSystemName(const std::string& fsType);

// What the mount table tells of the volume mounted at `mountPoint`, read without asking the
// volume itself (a network volume whose server has gone would not answer).
struct MountedVolume {
    bool found = false;    // something is mounted there
    bool remote = false;   // a network or FUSE file system
    // The device and the folder of it mounted there: the same for two mounts of one tree.
    std::string tree;
};
// The mount on top at `mountPoint`, from this process's mount table.
MountedVolume MountedVolumeAt(const std::string& mountPoint);

}   // namespace pluginkit
