#pragma once

// The freedesktop.org Trash: $XDG_DATA_HOME/Trash for items on the home file system,
// $topdir/.Trash/$uid (a checked, sticky, non-symlink .Trash) or $topdir/.Trash-$uid on
// other mounts. An item is never moved anywhere else, least of all to a volume's root.

#include <functional>
#include <string>
#include <vector>

namespace finder {

struct TrashOutcome {
    bool ok = false;
    int error = 0;             // errno of the failure
    std::string message;       // plain text for the user on failure
    std::string trashDir;      // the Trash directory used (holds files/ and info/)
    std::string filesPath;     // where the item now lies
    std::string infoPath;      // its .trashinfo
};

// The home Trash directory ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
std::string HomeTrashDir();
// The Trash directory for an item (made when missing), "" when none may be used.
std::string TrashDirFor(const std::string& path, std::string* why = nullptr);
// The mount point holding path (the topmost ancestor on the same device).
std::string MountTopDir(const std::string& path);

// Moves the item into its Trash with a .trashinfo written first (O_EXCL) under a name free
// in both files/ and info/. Nothing is deleted and nothing moves when it fails.
TrashOutcome MoveToTrash(const std::string& path);

// Empties the home Trash and the Trash directories of the mounted file systems: every entry
// of files/ (links deleted, never followed), info/ and directorysizes. True when all went.
bool EmptyTrash(std::string* message = nullptr);
bool EmptyTrashDir(const std::string& trashDir, std::string* message = nullptr);

// The mount points whose top-directory Trashes EmptyTrash empties (from /proc/self/mountinfo).
// Test seam: a lister replaces the real one; nil restores it.
std::vector<std::string> MountPoints();
void SetMountListerForTesting(std::function<std::vector<std::string>()> lister);

// Percent-encodes the bytes of a path as the .trashinfo Path key wants it ("/" kept).
std::string EncodeTrashPath(const std::string& bytes);

}  // namespace finder
