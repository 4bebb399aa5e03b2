#pragma once

// Watches the status reads of the program through the platform's stat seam: records the
// paths read on the window's thread (the one that makes the watch), and holds a read of one
// path made on any other thread until LetGo, so a test can act while a worker waits there.
// Until LetGo the held path stands for a disk that does not answer: a read of it, or of
// anything below it, on the window's thread would freeze the window, so it fails the running
// test instead.

#include <gtest/gtest.h>

#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/Thread.h"

namespace testsupport {

// Where a status read on a worker waits until let go: a disk that does not answer.
class ReadGate {
public:
    // Waits until let go; when `first`, only the first read to come here does, the others pass.
    void Wait(bool first = false)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (first && held_) return;
        held_ = true;
        cv_.wait(lock, [&] { return letGo_; });
    }
    // A read waits here now.
    bool Holding() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return held_ && !letGo_;
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_);
        letGo_ = true;
        cv_.notify_all();
    }
    bool LetGone() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return letGo_;
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false, letGo_ = false;
};

class StatWatch {
public:
    // `hold`: the path (as the read names it) whose read on another thread waits; "" none.
    // `threadsOnly`: record only the reads of cooperative threads, leaving out what the window's
    // thread reads for itself (drawing a list's rows between a thread's steps). A read of the held
    // path on the window's thread before LetGo fails the test either way.
    explicit StatWatch(std::string hold = {}, bool threadsOnly = false) : state_(std::make_shared<State>())
    {
        state_->hold = std::move(hold);
        fw::fsys::SetStatHook([s = state_, threadsOnly, window = std::this_thread::get_id()](const std::string& path) {
            if (std::this_thread::get_id() == window) {
                if (!threadsOnly || fw::Thread::Current()) s->onWindowThread.push_back(path);
                if (Below(path, s->hold) && !s->gate.LetGone())
                    ADD_FAILURE() << "the window's thread read the status of " << path << ", "
                                  << (path == s->hold ? "the held path" : "below the held " + s->hold)
                                  << ": on a disk that does not answer, the window would freeze there";
                return;
            }
            if (s->hold.empty() || path != s->hold) return;
            s->gate.Wait();
        });
    }
    ~StatWatch()
    {
        LetGo();
        fw::fsys::SetStatHook(nullptr);
    }
    StatWatch(const StatWatch&) = delete;
    StatWatch& operator=(const StatWatch&) = delete;

    // A read of `hold` waits now.
    bool Holding() const { return state_->gate.Holding(); }
    void LetGo() { state_->gate.LetGo(); }
    // Runs `act`, which waits for its work with the window's events running (a worker's read),
    // and lets the held read go once a timer of the window's sees it held: True when it was.
    bool ActWhileHeld(const std::function<void()>& act)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen || !Holding()) return;
            seen = true;
            poll.stop();
            LetGo();
        });
        poll.start(1);
        act();
        return seen;
    }
    std::vector<std::string> OnWindowThread() const { return state_->onWindowThread; }
    void Forget() { state_->onWindowThread.clear(); }

private:
    struct State {
        std::string hold;
        std::vector<std::string> onWindowThread;   // written on the window's thread only
        ReadGate gate;
    };
    // `path` is `hold` or an item below it.
    static bool Below(const std::string& path, const std::string& hold)
    {
        if (hold.empty() || path.compare(0, hold.size(), hold) != 0) return false;
        return path.size() == hold.size() || hold.back() == '/' || path[hold.size()] == '/';
    }
    std::shared_ptr<State> state_;
};

}   // namespace testsupport
