#pragma once

// A cooperative thread whose body is a function, for tests that run a few lines on a thread.

#include <functional>
#include <utility>

#include "platform/fw/runtime/Thread.h"

namespace testsupport {

class LambdaThread : public fw::Thread {
public:
    explicit LambdaThread(std::function<void()> body) : body_(std::move(body)) {}

protected:
    void Event_Run() override { body_(); }

private:
    std::function<void()> body_;
};

}   // namespace testsupport
