#pragma once

// How long making a browser window waits for the look of its folder, for one test: the tests of
// a folder whose disk does not answer give no patience, so the window is made looking for it.

#include <cstdint>

#include "core/MGlobals.h"

namespace testsupport {

class StartPatience {
public:
    explicit StartPatience(int32_t ms) : before_(MGlobals::StartPatienceMs) { MGlobals::StartPatienceMs = ms; }
    ~StartPatience() { MGlobals::StartPatienceMs = before_; }
    StartPatience(const StartPatience&) = delete;
    StartPatience& operator=(const StartPatience&) = delete;

private:
    int32_t before_;
};

}   // namespace testsupport
