#pragma once

// Counts the status reads of one path, on every thread, through the platform's stat seam: for
// tests that state how often an action may ask a disk about an item (each read is a wait on a
// disk that answers slowly).

#include <atomic>
#include <memory>
#include <string>

#include "platform/fw/fsys/Stat.h"

namespace testsupport {

class StatCount {
public:
    explicit StatCount(std::string path) : count_(std::make_shared<std::atomic<int>>(0))
    {
        fw::fsys::SetStatHook([count = count_, path = std::move(path)](const std::string& read) {
            if (read == path) ++*count;
        });
    }
    ~StatCount() { fw::fsys::SetStatHook(nullptr); }
    StatCount(const StatCount&) = delete;
    StatCount& operator=(const StatCount&) = delete;

    int Reads() const { return count_->load(); }
    void Reset() { count_->store(0); }

private:
    std::shared_ptr<std::atomic<int>> count_;
};

}   // namespace testsupport
