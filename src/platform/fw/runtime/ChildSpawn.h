#pragma once

#include <signal.h>
#include <spawn.h>

namespace fw {

// Spawn attributes under which a child starts as from the desktop, with no signal blocked:
// the program's threads block the quit signals, and a child would inherit that block.
class SpawnWithNoSignalBlocked {
public:
    SpawnWithNoSignalBlocked()
    {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnWithNoSignalBlocked() { posix_spawnattr_destroy(&attr_); }
    SpawnWithNoSignalBlocked(const SpawnWithNoSignalBlocked&) = delete;
    SpawnWithNoSignalBlocked& operator=(const SpawnWithNoSignalBlocked&) = delete;

    const posix_spawnattr_t* Attributes() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}   // namespace fw
