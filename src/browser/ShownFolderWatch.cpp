#include "browser/ShownFolderWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "browser/FolderWhereabouts.h"
#include "platform/carbon/AliasManager.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

// Read and written on the GUI thread only; a worker gets copies and hands its answer back
// through PostToMainThread.
struct ShownFolderWatch::State {
    ShownFolderWatch* owner = nullptr;
    uint64_t following = 0;    // bumped by each Follow: older answers are dropped
    std::string path;          // the folder's path as last found
    FolderWhereabouts where;   // empty until the first read is in
    bool made = false;         // the whereabouts were read (they may be empty all the same)
    bool gone = false;
    bool looking = false;     // a look runs on a worker
    bool lookAgain = false;   // asked for while one ran, or before the whereabouts were in
    // A watch of each folder above it, the folder holding it first. That one hears of the
    // folder's rename and of its going; each further up hears of the rename of the one below
    // it (a watch hears of its own folder's rename too), which moves the folder as well.
    std::vector<std::unique_ptr<pluginkit::FolderChangedNotificationMBS>> above;
    std::string aboveOf;              // the path they were set up for; "" once another folder is followed
    FolderWhereabouts watchedAbove;   // the folders above it that were there when they were
};

namespace {

// What a look found, made on the worker.
struct Answer {
    FolderWhereabouts where;
    FolderWhereabouts::Found found = FolderWhereabouts::Found::Gone;
    fw::Ref<pluginkit::MacAliasMBS> record;   // of the folder where it was found, when it moved
    FolderWhereabouts above;                  // the folders above where it is, or was last found, that are there
};

// The folders above `path`, a folder no longer there, that are there now: a folder above that
// goes, comes or is made again changes them.
FolderWhereabouts ThereAbove(const std::string& path)
{
    return FolderWhereabouts::Of(FolderWhereabouts::NearestFolderAbove(path));
}

// `lastPath`: where the folder was last found.
Answer LookFor(FolderWhereabouts where, bool wasGone, const std::string& lastPath)
{
    using Found = FolderWhereabouts::Found;
    Answer a;
    a.found = where.Locate();
    a.where = std::move(where);
    if (a.found == Found::Moved || a.found == Found::Remade || (wasGone && a.found == Found::Same)) {
        auto record = fw::New<pluginkit::MacAliasMBS>();
        // A folder that went again meanwhile is gone.
        if (record->Create(nullptr, fw::FolderItem::FromPath(a.where.Path())) == 0) a.record = record;
        else a.found = Found::Gone;
    }
    a.above = a.found == Found::Gone ? ThereAbove(lastPath) : a.where.Above();
    return a;
}

void StartLook(const std::shared_ptr<ShownFolderWatch::State>& s);

// Watches the folders above the folder at `path` (none above "/"), each set up on a worker.
// The watches made before go once the new ones are asked for, so a folder watched by both keeps
// its watch. A change in any of them has the folder looked for; so has a watch coming in, for
// what changed before it did.
void WatchAbove(const std::shared_ptr<ShownFolderWatch::State>& s, const std::string& path,
                FolderWhereabouts watchedAbove)
{
    std::vector<std::unique_ptr<pluginkit::FolderChangedNotificationMBS>> above;
    const std::weak_ptr<ShownFolderWatch::State> weak = s;
    const auto look = [weak] {
        if (const auto state = weak.lock()) StartLook(state);
    };
    for (std::string at = path; !at.empty() && at != "/";) {
        at = fw::fsys::ParentPath(at);
        auto watch = std::make_unique<pluginkit::FolderChangedNotificationMBS>();
        watch->DirectoryChanged = [look](int32_t, int32_t) { look(); };
        watch->Subscribed = [look](bool) { look(); };
        watch->SubscribeLater(fw::FolderItem::FromPath(at));
        above.push_back(std::move(watch));
    }
    s->above = std::move(above);
    s->aboveOf = path;
    s->watchedAbove = std::move(watchedAbove);
}

// Folders above it that went, came back or were made again since their watches were set up are
// watched anew where they are now: the watch of a folder that went hears nothing more, and a folder
// made again in one made again is to be heard of.
void WatchAboveAgainIfChanged(const std::shared_ptr<ShownFolderWatch::State>& s, FolderWhereabouts& above)
{
    if (!s->aboveOf.empty() && !(above == s->watchedAbove)) WatchAbove(s, s->path, std::move(above));
}

// Applies an answer: the owner hears of what changed since the last one.
void Apply(const std::shared_ptr<ShownFolderWatch::State>& state, Answer a)
{
    ShownFolderWatch::State& s = *state;
    s.where = std::move(a.where);
    ShownFolderWatch* owner = s.owner;
    if (a.found == FolderWhereabouts::Found::Gone) {
        WatchAboveAgainIfChanged(state, a.above);
        if (s.gone) return;
        s.gone = true;
        if (owner && owner->Gone) owner->Gone();
        return;
    }
    const std::string path = s.where.Path();
    // Made again at its place, it is another folder at the same path.
    if (!a.record || (!s.gone && path == s.path && a.found != FolderWhereabouts::Found::Remade)) {
        WatchAboveAgainIfChanged(state, a.above);
        return;
    }
    s.gone = false;
    s.path = path;
    // The folders above it are other folders now, or the same ones under other names.
    WatchAbove(state, path, std::move(a.above));
    if (owner && owner->Moved) owner->Moved(path, a.record, a.found == FolderWhereabouts::Found::Remade);
}

void StartLook(const std::shared_ptr<ShownFolderWatch::State>& s)
{
    if (!s->made || s->looking) {
        s->lookAgain = true;
        return;
    }
    if (s->where.Empty()) return;
    s->looking = true;
    s->lookAgain = false;
    std::weak_ptr<ShownFolderWatch::State> weak = s;
    fw::StartOnWorkerThread(
        [weak, where = s->where, following = s->following, wasGone = s->gone, lastPath = s->path]() mutable {
            Answer a = LookFor(std::move(where), wasGone, lastPath);
            fw::PostToMainThread([weak, following, a = std::move(a)]() mutable {
                const auto state = weak.lock();
                if (!state || state->following != following) return;
                state->looking = false;
                Apply(state, std::move(a));
                if (state->lookAgain) StartLook(state);
            });
        });
}

}   // namespace

ShownFolderWatch::ShownFolderWatch() : state_(std::make_shared<State>()) { state_->owner = this; }

ShownFolderWatch::~ShownFolderWatch()
{
    state_->owner = nullptr;
    ++state_->following;
}

void ShownFolderWatch::Follow(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    State& s = *state_;
    ++s.following;
    s.path = path;
    s.where = {};
    s.made = s.gone = s.looking = s.lookAgain = false;
    // The watches of the folders above the one followed before stay until the new ones are
    // asked for, so that a folder above both keeps its watch.
    s.aboveOf.clear();
    if (path.empty() || !record) {
        s.above.clear();
        return;
    }
    std::weak_ptr<State> weak = state_;
    fw::StartOnWorkerThread([weak, path, bytes = record->GetRecord(), following = s.following] {
        // The folder may have been renamed or removed since it was recorded: it is looked for
        // by the record's identity first.
        std::string found;
        bool changed = false;
        Answer a;
        // Moved again between being found and having its whereabouts read, it is found once more
        // by its identity (a few times at most) rather than taken for gone.
        for (int tries = 0; tries < 3 && a.where.Empty(); ++tries) {
            if (carbon::AliasRecordResolve(bytes, std::string(), found, changed) != carbon::noErr) break;
            a.where = FolderWhereabouts::Of(found);
        }
        if (!a.where.Empty()) {
            a.found = FolderWhereabouts::Found::Same;
            a.above = a.where.Above();
            // Found elsewhere, or at its path only once it was made again there: a record of it
            // where it is now comes with the answer.
            if (found != path || changed) {
                const bool remade = found == path;
                a = LookFor(std::move(a.where), true, found);
                if (a.found != FolderWhereabouts::Found::Gone)
                    a.found = remade ? FolderWhereabouts::Found::Remade : FolderWhereabouts::Found::Moved;
            }
        }
        fw::PostToMainThread([weak, following, a = std::move(a)]() mutable {
            const auto state = weak.lock();
            if (!state || state->following != following) return;
            state->made = true;
            const bool followed = !a.where.Empty();
            FolderWhereabouts above = a.above;
            Apply(state, std::move(a));
            // The owner went elsewhere, or went, as it heard of the answer.
            if (state->following != following || !state->owner) return;
            if (!followed) {
                state->above.clear();
                return;
            }
            // The folders above it hear of its rename, of its going and of a rename above it,
            // whoever made them (found elsewhere, it has them watched already). What changed
            // before the watches were there is looked for now, and again as each comes in.
            if (state->aboveOf.empty()) WatchAbove(state, state->where.Path(), std::move(above));
            StartLook(state);
        });
    });
}

void ShownFolderWatch::Look() { StartLook(state_); }

std::optional<std::string> ShownFolderWatch::LookAndWait()
{
    const std::shared_ptr<State> s = state_;
    if (s->path.empty()) return std::nullopt;
    const uint64_t following = s->following;
    // Whereabouts still being read are read here too; the earlier read's answer then finds
    // them made and changes nothing.
    FolderWhereabouts where = s->made ? s->where : FolderWhereabouts{};
    const std::string path = s->path;
    const bool made = s->made, wasGone = s->gone;
    auto answer = std::make_shared<Answer>();
    fw::RunOnWorkerThread([answer, where = std::move(where), path, made, wasGone]() mutable {
        if (!made) where = FolderWhereabouts::Of(path);
        if (where.Empty()) return;
        *answer = LookFor(std::move(where), wasGone, path);
    });
    // Another folder followed meanwhile has its own answer coming.
    if (s->following != following) return s->gone ? std::string() : s->path;
    if (!s->made && !answer->where.Empty()) s->made = true;
    Apply(s, std::move(*answer));
    return s->gone ? std::string() : s->path;
}

bool ShownFolderWatch::FolderGone() const { return state_->gone; }

bool ShownFolderWatch::WatchesAbove() const
{
    const State& s = *state_;
    return !s.aboveOf.empty() && s.aboveOf == s.path &&
           std::all_of(s.above.begin(), s.above.end(), [](const auto& w) { return w->IsLive() || w->IsPolled(); });
}
