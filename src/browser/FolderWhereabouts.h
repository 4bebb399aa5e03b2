#pragma once

// Where a folder is now, found by identity: the folder and each folder above it by (device,
// inode), so that when it or a folder above it is renamed in place it is found under its new
// name, and when one is moved to another folder by a move the program knows of
// (fw::fsys::PlacesAfterMoves) it is found there. Only when no identity finds it is the folder
// now at its place under its name taken for it, as an alias record takes it: deleted and made
// again there, it is that folder. Made and followed on a worker thread (every step reads the
// disk); a plain value that the window keeps between looks.

#include <cstdint>
#include <string>
#include <vector>

class FolderWhereabouts {
public:
    enum class Found {
        Same,     // where it was
        Moved,    // renamed or moved, or a folder above it was: Path() is its path now
        Remade,   // not found, but another folder is at its place under its name: Path() is that one's
        Gone,     // removed, or moved out of the folder it was in by a move not known
    };

    // The whereabouts of the folder at `path` (an absolute path); empty when no folder is there.
    static FolderWhereabouts Of(const std::string& path);
    // Looks for the folder again, level by level from the root: each by its name when the same
    // folder is still there, else by its identity among the entries of the folder above it, else
    // where the known moves took it. A folder found elsewhere takes its new name and place. A
    // level found by none of these is taken to be the folder now at its place under its name, and
    // the levels below it those under their names there, when each is a folder (not a link); the
    // whereabouts are then that folder's from then on.
    Found Locate();

    // The nearest folder above `path` (an absolute path) that is there now, looked for from the
    // folder holding it upwards (a link on the way stands for the folder it leads to): where
    // going up from a folder that is gone goes. "" for "/" and for a path that is not absolute.
    static std::string NearestFolderAbove(const std::string& path);

    bool Empty() const { return levels_.empty(); }
    std::string Path() const;
    // The whereabouts of the folder it is in, read from its own levels; empty for the root.
    FolderWhereabouts Above() const;
    // The same folders under the same names, level by level.
    bool operator==(const FolderWhereabouts& other) const;

private:
    // Level `i`, to be found below `at`, is found by no identity.
    Found TakePlace(const std::string& at, size_t i);

    struct Level {
        std::string name;   // "" for the root
        uint64_t dev = 0, ino = 0;
        int64_t birth = 0;   // 0: the file system keeps no birth time
        bool operator==(const Level&) const = default;
    };
    std::vector<Level> levels_;   // from the root down to the folder
};
