#include "browser/FolderWhereabouts.h"

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"

namespace fsys = fw::fsys;

namespace {

// A folder is known by device, inode and birth time where the file system keeps one. Not by its
// modification time, as other records are where there is no birth time: a shown folder's
// changes with every item made in it.
bool IsFolder(const fsys::Stat& st, uint64_t dev, uint64_t ino, int64_t birth)
{
    if (!st.ok || !st.IsDir() || st.dev != dev || st.ino != ino) return false;
    const int64_t now = st.hasBirth ? fsys::StampTicks(st.birthSec, st.birthNsec) : 0;
    return birth == 0 || now == 0 || now == birth;
}

}   // namespace

FolderWhereabouts FolderWhereabouts::Of(const std::string& path)
{
    FolderWhereabouts w;
    if (path.empty() || path[0] != '/') return w;
    std::vector<std::string> names;
    for (std::string p = fsys::CleanPath(path); p != "/"; p = fsys::ParentPath(p)) names.push_back(fsys::BaseName(p));
    names.push_back("");
    std::string at;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        at = name->empty() ? "/" : fsys::JoinPath(at, *name);
        // A link on the way (a folder opened through a link keeps the link's name) stands for
        // the folder it leads to.
        const fsys::Stat st = fsys::StatPath(at, true);
        if (!st.ok || !st.IsDir()) return {};
        w.levels_.push_back({*name, st.dev, st.ino, st.hasBirth ? fsys::StampTicks(st.birthSec, st.birthNsec) : 0});
    }
    return w;
}

FolderWhereabouts::Found FolderWhereabouts::Locate()
{
    if (levels_.empty()) return Found::Gone;
    // Each level's path as it was, which the moves noted since start from.
    std::vector<std::string> was{"/"};
    for (size_t i = 1; i < levels_.size(); ++i) was.push_back(fsys::JoinPath(was.back(), levels_[i].name));
    bool moved = false;
    std::string at = "/";
    for (size_t i = 1; i < levels_.size(); ++i) {
        Level& level = levels_[i];
        const std::string named = fsys::JoinPath(at, level.name);
        if (IsFolder(fsys::StatPath(named, true), level.dev, level.ino, level.birth)) {
            at = named;
            continue;
        }
        std::vector<fsys::DirEntry> entries;
        bool found = false;
        if (fsys::ReadDirectory(at, entries)) {
            for (const auto& e : entries) {
                if (e.ino != level.ino) continue;
                const std::string candidate = fsys::JoinPath(at, e.name);
                if (!IsFolder(fsys::StatPath(candidate, true), level.dev, level.ino, level.birth)) continue;
                level.name = e.name;
                at = candidate;
                found = moved = true;
                break;
            }
        }
        if (found) continue;
        // Moved out of the folder above it: where the moves this program made or saw took it
        // (noted at the path it had, or at its path below folders renamed since). The folders
        // above it are those of the place it went to from then on.
        std::vector<std::string> places = fsys::PlacesAfterMoves(was[i]);
        if (was[i] != named)
            for (std::string& p : fsys::PlacesAfterMoves(named)) places.push_back(std::move(p));
        FolderWhereabouts there;
        std::string place;
        for (const std::string& p : places) {
            if (!IsFolder(fsys::StatPath(p, true), level.dev, level.ino, level.birth)) continue;
            there = Of(p);
            place = p;
            if (!there.Empty()) break;
        }
        if (there.Empty()) return TakePlace(at, i);
        const size_t depth = there.levels_.size() - 1;
        std::vector<std::string> wasThere{"/"};
        for (size_t k = 1; k <= depth; ++k) wasThere.push_back(fsys::JoinPath(wasThere.back(), there.levels_[k].name));
        const auto below = static_cast<std::ptrdiff_t>(i) + 1;
        there.levels_.insert(there.levels_.end(), levels_.begin() + below, levels_.end());
        wasThere.insert(wasThere.end(), was.begin() + below, was.end());
        levels_ = std::move(there.levels_);
        was = std::move(wasThere);
        at = place;
        i = depth;
        moved = true;
    }
    return moved ? Found::Moved : Found::Same;
}

FolderWhereabouts::Found FolderWhereabouts::TakePlace(const std::string& at, size_t i)
{
    std::string path = at;
    for (size_t k = i; k < levels_.size(); ++k) {
        path = fsys::JoinPath(path, levels_[k].name);
        // A link put in a folder's place is not that folder.
        if (!fsys::StatPath(path, false).IsDir()) return Found::Gone;
    }
    FolderWhereabouts there = Of(path);
    if (there.levels_.size() != levels_.size()) return Found::Gone;
    const Level was = levels_.back();
    levels_ = std::move(there.levels_);
    // A folder above it made again, with it moved back in, is still it.
    return IsFolder(fsys::StatPath(path, true), was.dev, was.ino, was.birth) ? Found::Moved : Found::Remade;
}

FolderWhereabouts FolderWhereabouts::Above() const
{
    FolderWhereabouts above;
    if (levels_.size() > 1) above.levels_.assign(levels_.begin(), levels_.end() - 1);
    return above;
}

bool FolderWhereabouts::operator==(const FolderWhereabouts& other) const { return levels_ == other.levels_; }

std::string FolderWhereabouts::Path() const
{
    std::string path = "/";
    for (size_t i = 1; i < levels_.size(); ++i) path = fsys::JoinPath(path, levels_[i].name);
    return path;
}

std::string FolderWhereabouts::NearestFolderAbove(const std::string& path)
{
    if (path.empty() || path[0] != '/') return {};
    for (std::string at = fsys::CleanPath(path); at != "/";) {
        at = fsys::ParentPath(at);
        const fsys::Stat st = fsys::StatPath(at, true);
        if (st.ok && st.IsDir()) return at;
    }
    return {};
}
