#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

struct MountEntry {
    std::string mountPoint;   // decoded bytes
    std::string root;         // the folder of the file system mounted there, decoded
    std::string fsType;
    std::string source;
    uint32_t major = 0, minor = 0;
};
// Parses /proc/self/mountinfo text; octal escapes (\040, \011, \012, \134) decoded.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// Only the real mounts: no pseudo file systems (proc, sysfs, cgroup, ...).
bool IsRealFileSystem(const MountEntry& m);
// "/" first, then the real mounts in mount order, each mount point once.
std::vector<std::string> VolumeRoots();
// A volume of that list with the status of its mount point as the kernel's cache gave it when
// the mount table was last read: enough to show the volume without looking at its mount point.
struct VolumeRoot {
    std::string path;
    Stat st;
};
std::vector<VolumeRoot> MountedVolumes();
// The status of the volume that list has at `path`, without copying the list (row drawing asks
// for each volume row); none when no volume of the list is mounted there.
std::optional<Stat> MountedVolumeAt(const std::string& path);
bool IsMountPoint(const std::string& path);
// The same for the item's own status (links not followed), read already.
bool IsMountPoint(const std::string& path, const Stat& self);
// The volume reference number of a device: a 16-bit negative number, stable for the run.
int16_t VRefNumForDevice(uint64_t dev);
bool DeviceForVRefNum(int16_t vRefNum, uint64_t& dev);

}   // namespace fw::fsys
