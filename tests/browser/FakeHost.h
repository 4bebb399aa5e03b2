#pragma once

// The program's browser host with openers that record each call in place of a tool window.
// It registers itself while it lives and then puts back the host registered before.

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "tools/search/SearchTask.h"

namespace browsertest {

using testsupport::OpenerCall;

class FakeHost : public testsupport::RecordingOpeners<BrowserHostImpl> {
public:
    FakeHost() : before_(BrowserHost::Register(this)) {}
    ~FakeHost() override { BrowserHost::Register(before_); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

private:
    BrowserHost* before_;
};

}   // namespace browsertest
