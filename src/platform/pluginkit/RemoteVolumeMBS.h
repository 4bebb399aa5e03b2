#pragma once

// The plug-in kit's test for items on network and FUSE volumes, where the kernel reports no
// change made elsewhere, so folder watchers poll there.

#include <cstdint>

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

}  // namespace pluginkit
