#pragma once

// Where a folder is now, found by identity: the folder and each folder above it by (device,
// inode), so that when it or a folder above it is renamed in place it is found under its new
// name, and when one is moved to another folder by a move the program knows of
// (fw::fsys::PlacesAfterMoves) it is found there. Made and followed on a worker thread (every step reads the disk); a plain value that
// the window keeps between looks.

#include <cstdint>
#include <string>
#include <vector>

class FolderWhereabouts {
public:
    enum class Found {
        Same,    // where it was
        Moved,   // renamed or moved, or a folder above it was: Path() is its path now
        Gone,    // removed, or moved out of the folder it was in by a move not known
    };

    // The whereabouts of the folder at `path` (an absolute path); empty when no folder is there.
    static FolderWhereabouts Of(const std::string& path);
    // Looks for the folder again, level by level from the root: each by its name when the same
    // folder is still there, else by its identity among the entries of the folder above it, else
    // where the known moves took it. A folder found elsewhere takes its new name and place.
    Found Locate();

    // The nearest folder above `path` (an absolute path) that is there now, looked for from the
    // folder holding it upwards (a link on the way stands for the folder it leads to): where
    // going up from a folder that is gone goes. "" for "/" and for a path that is not absolute.
    static std::string NearestFolderAbove(const std::string& path);

    bool Empty() const { return levels_.empty(); }
    std::string Path() const;

private:
    struct Level {
        std::string name;   // "" for the root
        uint64_t dev = 0, ino = 0;
        int64_t birth = 0;   // 0: the file system keeps no birth time
    };
    std::vector<Level> levels_;   // from the root down to the folder
};
