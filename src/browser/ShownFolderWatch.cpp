#include "browser/ShownFolderWatch.h"

#include <utility>

#include "browser/FolderWhereabouts.h"
#include "platform/carbon/AliasManager.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"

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
    // Watches the folder holding the folder at its path now, when that is another folder.
    std::function<void(const std::string& path)> watchHolder;
};

namespace {

// What a look found, made on the worker.
struct Answer {
    FolderWhereabouts where;
    FolderWhereabouts::Found found = FolderWhereabouts::Found::Gone;
    fw::Ref<pluginkit::MacAliasMBS> record;   // of the folder where it was found, when it moved
};

Answer LookFor(FolderWhereabouts where, bool wasGone)
{
    Answer a;
    a.found = where.Locate();
    a.where = std::move(where);
    if (a.found == FolderWhereabouts::Found::Moved || (wasGone && a.found == FolderWhereabouts::Found::Same)) {
        auto record = fw::New<pluginkit::MacAliasMBS>();
        // A folder that went again meanwhile is gone.
        if (record->Create(nullptr, fw::FolderItem::FromPath(a.where.Path())) == 0) a.record = record;
        else a.found = FolderWhereabouts::Found::Gone;
    }
    return a;
}

// Applies an answer: the owner hears of what changed since the last one.
void Apply(ShownFolderWatch::State& s, Answer a)
{
    s.where = std::move(a.where);
    ShownFolderWatch* owner = s.owner;
    if (a.found == FolderWhereabouts::Found::Gone) {
        if (s.gone) return;
        s.gone = true;
        if (owner && owner->Gone) owner->Gone();
        return;
    }
    const std::string path = s.where.Path();
    if (!a.record || (!s.gone && path == s.path)) return;
    s.gone = false;
    s.path = path;
    if (owner && s.watchHolder) s.watchHolder(path);
    if (owner && owner->Moved) owner->Moved(path, a.record);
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
    fw::StartOnWorkerThread([weak, where = s->where, following = s->following, wasGone = s->gone]() mutable {
        Answer a = LookFor(std::move(where), wasGone);
        fw::PostToMainThread([weak, following, a = std::move(a)]() mutable {
            const auto state = weak.lock();
            if (!state || state->following != following) return;
            state->looking = false;
            Apply(*state, std::move(a));
            if (state->lookAgain) StartLook(state);
        });
    });
}

}   // namespace

ShownFolderWatch::ShownFolderWatch() : state_(std::make_shared<State>())
{
    state_->owner = this;
    // Moved to another folder, the folder is watched for in the one it is in now.
    state_->watchHolder = [this](const std::string& path) {
        const std::string holder = fw::fsys::ParentPath(path);
        const auto watched = holder_.Directory();
        if (holder != path && (!watched || watched->NativePath() != holder))
            holder_.SubscribeLater(fw::FolderItem::FromPath(holder));
    };
    holder_.DirectoryChanged = [this](int32_t, int32_t) { Look(); };
    // What changed before the watch was in is looked for once it is.
    holder_.Subscribed = [this](bool) { Look(); };
}

ShownFolderWatch::~ShownFolderWatch()
{
    state_->owner = nullptr;
    ++state_->following;
}

void ShownFolderWatch::Follow(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    holder_.Unsubscribe();
    State& s = *state_;
    ++s.following;
    s.path = path;
    s.where = {};
    s.made = s.gone = s.looking = s.lookAgain = false;
    if (path.empty() || !record) return;
    std::weak_ptr<State> weak = state_;
    fw::StartOnWorkerThread([weak, path, bytes = record->GetRecord(), following = s.following] {
        // The folder may have been renamed or removed since it was recorded: it is looked for
        // by the record's identity first.
        std::string found;
        bool changed = false;
        Answer a;
        if (carbon::AliasRecordResolve(bytes, std::string(), found, changed) == carbon::noErr) {
            a.where = FolderWhereabouts::Of(found);
            a.found = a.where.Empty() ? FolderWhereabouts::Found::Gone : FolderWhereabouts::Found::Same;
            if (!a.where.Empty() && found != path) {
                // A record of it where it is now comes with the answer.
                a = LookFor(std::move(a.where), true);
                if (a.found != FolderWhereabouts::Found::Gone) a.found = FolderWhereabouts::Found::Moved;
            }
        }
        fw::PostToMainThread([weak, following, a = std::move(a)]() mutable {
            const auto state = weak.lock();
            if (!state || state->following != following) return;
            state->made = true;
            const bool followed = !a.where.Empty();
            Apply(*state, std::move(a));
            if (!followed || !state->owner) return;
            // The folder holding it hears of its rename and of its going, whoever made them.
            // Its watch is set up on a worker. What changed before the watch was there is looked
            // for now, and again once it is in.
            const std::string holder = fw::fsys::ParentPath(state->where.Path());
            if (holder != state->where.Path()) state->owner->holder_.SubscribeLater(fw::FolderItem::FromPath(holder));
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
        *answer = LookFor(std::move(where), wasGone);
    });
    // Another folder followed meanwhile has its own answer coming.
    if (s->following != following) return s->gone ? std::string() : s->path;
    if (!s->made && !answer->where.Empty()) s->made = true;
    Apply(*s, std::move(*answer));
    return s->gone ? std::string() : s->path;
}

bool ShownFolderWatch::FolderGone() const { return state_->gone; }
