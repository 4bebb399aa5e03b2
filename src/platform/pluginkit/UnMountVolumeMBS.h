#pragma once

// Unmounting a volume through the desktop's disk service, UDisks2 on the system bus: the
// file system mounted at the folder is looked up among the service's objects and asked to
// unmount (org.freedesktop.UDisks2.Filesystem.Unmount). Every bus call has a time-out, and
// runs on a worker thread while the GUI thread keeps painting. Where no service answers
// (no system bus, no UDisks2), the answer is unimpErr: unmounting is not available here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// A file system the disk service manages: its object and where it is mounted (raw bytes).
struct UDisksFilesystem {
    std::string objectPath;
    std::vector<std::string> mountPoints;
};

// The disk service's D-Bus calls. `filesystems` answers nullopt when no service answers;
// `unmount` answers "" on success, else the D-Bus error name of the reply.
struct UDisksBus {
    std::function<std::optional<std::vector<UDisksFilesystem>>()> filesystems;
    std::function<std::string(const std::string& objectPath, bool force)> unmount;
};
// Test seam; an empty value restores the system bus. Answers the previous one.
UDisksBus SetUDisksBus(UDisksBus bus);

// Unmounts the volume whose root is `item` (force: even while files on it are open).
// Answers 0 on success, else an operating-system status: nsvErr when no file system of the
// service is mounted there, fBsyErr when it is in use, permErr when the user may not,
// unimpErr when no disk service answers, ioErr for any other failure. nil raises
// NilObjectException.
int32_t UnMountVolumeMBS(const fw::Ref<fw::FolderItem>& item, bool force);

}   // namespace pluginkit
