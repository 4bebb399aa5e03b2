#pragma once

// A folder whose disk is slow to answer a listing, for tests of what the window does meanwhile.

#include <memory>
#include <string>
#include <thread>

#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/StatWatch.h"

namespace testsupport {

// Holds on the workers, until let go, every listing of the folder: a piece of work that first
// looks at the folder by its path and then at its entries, each by its name within the folder.
// The folder's disk is slow to answer a listing; looks at the folder alone go on.
class HeldListing {
public:
    explicit HeldListing(std::string folder) : gate_(std::make_shared<testsupport::ReadGate>())
    {
        fw::fsys::SetStatHook(
            [gate = gate_, folder = std::move(folder), window = std::this_thread::get_id()](const std::string& path) {
                if (std::this_thread::get_id() == window) return;
                // Per piece of work, not per thread: a worker runs one piece after another.
                static thread_local uint64_t work = 0;
                static thread_local bool listing = false;
                if (work != fw::WorkerWorkNumber()) {
                    work = fw::WorkerWorkNumber();
                    listing = path == folder;
                }
                if (listing && path.find('/') == std::string::npos) gate->Wait();
            });
    }
    ~HeldListing()
    {
        LetGo();
        fw::fsys::SetStatHook(nullptr);
    }
    HeldListing(const HeldListing&) = delete;
    HeldListing& operator=(const HeldListing&) = delete;

    bool Holding() const { return gate_->Holding(); }
    void LetGo() { gate_->LetGo(); }

private:
    std::shared_ptr<testsupport::ReadGate> gate_;
};

}   // namespace testsupport
