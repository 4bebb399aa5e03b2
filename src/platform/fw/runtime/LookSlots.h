#pragma once

// What a drawing shows of a file that the window's thread may not read: the latest look a worker
// read of it. Each drawing wants a fresh look; until one is in the drawing goes without it, and a
// look that differs from the one before is drawn again. The slot is shared with the worker reading
// for it, so whatever drew it may go meanwhile: the look then falls. The file view's items, the
// file list box's rows and the icon button draw through it.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/values/Exceptions.h"

namespace fw {

template <class Look>
struct LookSlot {
    std::optional<Look> look;   // the latest look in; the window's thread only
    bool reading = false;       // a worker reads a look for the slot
    bool drawn = false;         // drawn since the latest look was asked for
    // Drawn since its latest look was asked for, and no look is being read.
    bool Wanted() const { return drawn && !reading; }
};

// Reads a look for each slot of `jobs` that is wanted, in turn on one worker: `read` is given the
// job's `Where`, copied beforehand from what the window's thread holds, and reads no program
// state. Each look is taken in on the window's thread as it comes: `take(slot, look, where)` for a
// slot still held, with no look when its read raised a RuntimeException (nothing was learnt). A
// slot drawn while its look was read is Wanted again once `take` is called.
template <class Look, class Where>
void ReadLooks(std::vector<std::pair<std::shared_ptr<LookSlot<Look>>, Where>> jobs,
               std::function<Look(const Where&)> read,
               std::function<void(LookSlot<Look>&, std::optional<Look>, const Where&)> take)
{
    struct Job {
        std::weak_ptr<LookSlot<Look>> slot;
        Where where;
    };
    std::vector<Job> work;
    for (auto& [slot, where] : jobs) {
        if (!slot || !slot->Wanted()) continue;
        slot->reading = true;
        slot->drawn = false;
        work.push_back({slot, std::move(where)});
    }
    if (work.empty()) return;
    auto taker = std::make_shared<const decltype(take)>(std::move(take));
    StartOnWorkerThread([work = std::move(work), read = std::move(read), taker] {
        for (const Job& job : work) {
            auto look = std::make_shared<std::optional<Look>>();
            if (!job.slot.expired()) {
                try {
                    look->emplace(read(job.where));
                } catch (RuntimeException&) {
                    // Nothing was learnt.
                }
            }
            PostToMainThread([slot = job.slot, where = job.where, look, taker] {
                const auto s = slot.lock();
                if (!s) return;
                s->reading = false;
                (*taker)(*s, std::move(*look), where);
            });
        }
    });
}

}   // namespace fw
