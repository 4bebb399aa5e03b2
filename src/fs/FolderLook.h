#pragma once

// What going to a folder needs to know of it, read in one go: whether it is there and is a
// folder, its identity, its alias record and the name it is shown by. Read on a worker by
// the window's navigations (the disk may not answer), a plain value afterwards.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

struct FolderLook {
    fw::Ref<fw::FolderItem> folder;   // the item looked at (a link followed where asked)
    bool exists = false;              // the item is there (a dangling link too)
    bool directory = false;           // a real folder or volume root
    bool volume = false;
    uint64_t device = 0, inode = 0;           // of the item itself
    fw::Ref<pluginkit::MacAliasMBS> record;   // nil when the item is not there
    std::string name;                         // its display name

    // A folder the window can show.
    bool Showable() const { return exists && directory; }

    // Reads the look of `item` on the calling thread; with `followLink` a symbolic link is
    // looked at as the item it leads to, found again in its own folder.
    static FolderLook Read(const fw::Ref<fw::FolderItem>& item, bool followLink = false);
    // The folder an alias record names now, as FileCommands::ResolveAlias finds it, read on a
    // worker (a copy of the record is resolved: the window keeps using its own meanwhile).
    static FolderLook OfRecord(const fw::Ref<pluginkit::MacAliasMBS>& record, bool followLink = false);
};

// Runs `read` on a worker and answers what it gave, waiting while the window's events, user
// input included, go on: the caller must expect any handler, even one that closes its window,
// to run meanwhile. With WorkerWait::HoldInput the input waits instead, for a command that has
// begun (a stop key among it then reaches the command's operation).
template <class T>
T ReadOnWorker(std::function<T()> read, fw::WorkerWait wait = fw::WorkerWait::TakeInput)
{
    // Shared with the worker: a waiting cooperative thread can be killed before it ends.
    auto answer = std::make_shared<T>();
    fw::RunOnWorkerThread([answer, read = std::move(read)] { *answer = read(); }, wait);
    return *answer;
}

// How long closing and saving wait for the disk before they keep what the program knows
// instead: a disk that does not answer holds them up only that long.
inline constexpr int32_t kClosingPatienceMs = 1000;

// Runs each of `reads` on a worker of its own and answers what they gave, waiting at most
// `patienceMs` for all of them while the window's events but not user input go on: a read that
// has not answered by then (its disk does not answer) gives nothing and goes on alone. Each read
// must keep alive what it uses and touch no program state.
template <class T>
std::vector<std::optional<T>> ReadOnWorkersFor(std::vector<std::function<T()>> reads, int32_t patienceMs)
{
    struct Answers {
        std::mutex m;
        std::vector<std::optional<T>> given;
        size_t left = 0;
        fw::WorkerNotice notice;
    };
    const auto answers = std::make_shared<Answers>();
    answers->given.resize(reads.size());
    answers->left = reads.size();
    for (size_t i = 0; i < reads.size(); ++i) {
        fw::StartOnWorkerThread([answers, i, read = std::move(reads[i])] {
            std::optional<T> answer;
            try {
                answer = read();
            } catch (...) {
                // Nothing was learnt.
            }
            std::lock_guard<std::mutex> lock(answers->m);
            answers->given[i] = std::move(answer);
            if (--answers->left == 0) answers->notice.Post();
        });
    }
    if (!answers->given.empty()) answers->notice.Wait(patienceMs);
    std::lock_guard<std::mutex> lock(answers->m);
    return answers->given;
}

// Runs `read` on a worker and waits for its answer at most `patienceMs` (negative: until it
// comes), handling no event meanwhile: nothing when it has not answered by then (its disk does
// not answer), and the read goes on alone; nothing too when it throws. `read` must keep alive
// what it uses and touch no program state.
template <class T>
std::optional<T> ReadOnWorkerWithin(std::function<T()> read, int32_t patienceMs)
{
    struct Answer {
        std::mutex m;
        std::condition_variable came;
        bool done = false;
        std::optional<T> given;
    };
    const auto answer = std::make_shared<Answer>();
    fw::StartOnWorkerThread([answer, read = std::move(read)] {
        std::optional<T> given;
        try {
            given = read();
        } catch (...) {
            // Nothing was learnt.
        }
        std::lock_guard<std::mutex> lock(answer->m);
        answer->given = std::move(given);
        answer->done = true;
        answer->came.notify_all();
    });
    std::unique_lock<std::mutex> lock(answer->m);
    const auto done = [&answer] { return answer->done; };
    if (patienceMs < 0) answer->came.wait(lock, done);
    else answer->came.wait_for(lock, std::chrono::milliseconds(patienceMs), done);
    return answer->done ? std::move(answer->given) : std::nullopt;
}

// A copy of the record that a worker may resolve (and so update) while the window keeps using
// its own; nil for nil.
fw::Ref<pluginkit::MacAliasMBS> RecordCopy(const fw::Ref<pluginkit::MacAliasMBS>& record);
