#include "platform/fw/fsys/KnownMoves.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/fw/fsys/Paths.h"

namespace fw::fsys {

namespace {

struct Move {
    std::string from, to;
};

struct Moves {
    std::mutex mu;
    std::deque<Move> kept;   // oldest first
};

Moves& Known()
{
    static Moves* moves = new Moves;   // lives as long as the program: workers may ask at its end
    return *moves;
}

// More places than this are not looked at: each costs the caller a look at the disk.
constexpr size_t kMostPlaces = 32;

}   // namespace

std::string PathAfterMove(const std::string& path, const std::string& from, const std::string& to)
{
    if (path == from) return to;
    const std::string below = from == "/" ? from : from + "/";
    if (path.compare(0, below.size(), below) != 0) return {};
    return JoinPath(to, path.substr(below.size()));
}

void NoteMove(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty() || from[0] != '/' || to[0] != '/') return;
    Move m{CleanPath(from), CleanPath(to)};
    if (m.from == m.to || m.from == "/") return;
    Moves& moves = Known();
    std::lock_guard<std::mutex> lock(moves.mu);
    moves.kept.push_back(std::move(m));
    while (moves.kept.size() > kKeptMoves) moves.kept.pop_front();
}

std::vector<std::string> PlacesAfterMoves(const std::string& path)
{
    std::vector<std::string> places;
    if (path.empty() || path[0] != '/') return places;
    Moves& moves = Known();
    std::lock_guard<std::mutex> lock(moves.mu);
    // Step by step: the places one move took it to, then where moves noted after that one took
    // those (a move noted earlier was made before it got there).
    struct Step {
        std::string at;
        size_t after;   // moves from this index on may have moved it on
    };
    std::vector<Step> steps{{CleanPath(path), 0}};
    for (int depth = 0; depth < kMoveSteps && !steps.empty(); ++depth) {
        std::vector<Step> next;
        for (const Step& s : steps) {
            for (size_t i = moves.kept.size(); i-- > s.after;) {
                std::string now = PathAfterMove(s.at, moves.kept[i].from, moves.kept[i].to);
                if (now.empty() || std::find(places.begin(), places.end(), now) != places.end()) continue;
                if (places.size() == kMostPlaces) return places;
                places.push_back(now);
                next.push_back({std::move(now), i + 1});
            }
        }
        steps = std::move(next);
    }
    return places;
}

}   // namespace fw::fsys
