#pragma once

// The moves of items that this program made or saw the two ends of (a rename whose old and new
// folders are both watched), so that a record of an item, or of an item inside a moved folder,
// finds it again in another folder. Kept in memory only, the latest few hundred; any thread.
// Noting and looking up read nothing from the disk: what a place holds now is for the caller
// to check, by the item's identity.

#include <cstddef>
#include <string>
#include <vector>

namespace fw::fsys {

inline constexpr size_t kKeptMoves = 256;   // the oldest move is forgotten beyond these
inline constexpr int kMoveSteps = 8;        // how many moves in a row are followed

// `path` with the item at `from` (that item or one inside it) now at `to`; "" for a path neither
// `from` nor below it. Reads nothing.
std::string PathAfterMove(const std::string& path, const std::string& from, const std::string& to);
// The item at `from` is now at `to` (absolute paths on one device).
void NoteMove(const std::string& from, const std::string& to);
// Where the item that was at `path` may be now: the place each noted move of it, or of a folder
// above it, took it to, newest move first, and after those the places later moves took those to,
// up to kMoveSteps moves in a row. Empty when no noted move concerns it.
std::vector<std::string> PlacesAfterMoves(const std::string& path);

}   // namespace fw::fsys
