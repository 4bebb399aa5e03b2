#pragma once

// The freedesktop.org Trash: $XDG_DATA_HOME/Trash for items on the home file system,
// $topdir/.Trash/$uid (a checked, sticky, non-symlink .Trash) or $topdir/.Trash-$uid on
// other mounts. An item is never moved anywhere else, least of all to a volume's root.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/finder/FileOps.h"

namespace finder {

struct TrashOutcome {
    bool ok = false;
    int error = 0;            // errno of the failure
    std::string message;      // plain text for the user on failure
    std::string trashDir;     // the Trash directory used (holds files/ and info/)
    std::string filesPath;    // where the item now lies
    std::string infoPath;     // its .trashinfo
    bool notListed = false;   // not the expected item (or not in its folder): nothing moved
};

// The home Trash directory ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
std::string HomeTrashDir();
// The Trash directory for an item (made when missing), "" when none may be used.
std::string TrashDirFor(const std::string& path, std::string* why = nullptr);
// The mount point holding path (the topmost ancestor on the same device).
std::string MountTopDir(const std::string& path);

// Moves the item into its Trash with a .trashinfo written first (O_EXCL) under a name free
// in both files/ and info/. Nothing is deleted and nothing moves when it fails. Given the
// item expected there, it moves only that item, from its folder opened without following a
// link in its place (see OpenHolderOf).
TrashOutcome MoveToTrash(const std::string& path, const ExpectedItem* expected = nullptr);

// Empties the home Trash and the Trash directories of the mounted file systems: every entry
// of files/ (links deleted, never followed), info/ and directorysizes. True when all went.
bool EmptyTrash(std::string* message = nullptr);
bool EmptyTrashDir(const std::string& trashDir, std::string* message = nullptr);
// How many items EmptyTrash would delete: the entries of files/ in the same directories.
int64_t TrashItemCount();

// The mount points whose top-directory Trashes EmptyTrash empties (from /proc/self/mountinfo).
// Test seam: a lister replaces the real one; nil restores it.
std::vector<std::string> MountPoints();
void SetMountListerForTesting(std::function<std::vector<std::string>()> lister);

// Percent-encodes the bytes of a path as the .trashinfo Path key wants it ("/" kept).
std::string EncodeTrashPath(const std::string& bytes);

// The `directorysizes` cache of a Trash directory: a line "size mtime name" for each folder
// under files/, so that the Trash's total is known without walking every folder. size is the
// allocated bytes of the folder tree, mtime the seconds of its info/<name>.trashinfo, name the
// percent-encoded name under files/. MoveToTrash keeps it up to date for the folders it moves.
struct DirectorySizeEntry {
    int64_t size = 0;
    int64_t mtime = 0;
    std::string name;   // decoded raw bytes, never holding '/'
};

// The entries of a directorysizes text in file order; malformed lines are left out.
std::vector<DirectorySizeEntry> ParseDirectorySizes(const std::string& text);
// The lines for these entries; an entry whose name cannot stand under files/ is left out.
std::string FormatDirectorySizes(const std::vector<DirectorySizeEntry>& entries);
// The entries of <trashDir>/directorysizes; empty when it is missing or unreadable.
std::vector<DirectorySizeEntry> ReadDirectorySizes(const std::string& trashDir);

// Allocated bytes of a tree, the root included (st_blocks * 512 summed, as du -B1 counts:
// links never followed, a file with several hard links counted once, other mounts not
// entered); -1 when the root or one of its folders cannot be read.
int64_t AllocatedTreeSize(const std::string& root);

// Sets the line of files/<name> (a folder just trashed) and drops the lines of vanished
// entries and repeated names. The new text goes to a temporary file that replaces the old
// one atomically; on any failure the old file stays as it was. True when it was rewritten.
bool UpdateDirectorySizes(const std::string& trashDir, const std::string& name);

}   // namespace finder
