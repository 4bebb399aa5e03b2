#pragma once

// Keys typed while a StatWatch holds a read: each goes through Qt's delivery and must be taken at
// once, its handler waiting for nothing. A key whose handler runs the event loop meanwhile (it
// waits, for the held read or anything else) is noted and the read let go, so that the test fails
// on it instead of waiting for good.

#include <QObject>
#include <QTimer>

#include <string>

#include "platform/fw/gui/Window.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace testsupport {

class HeldKeys {
public:
    explicit HeldKeys(StatWatch& watch)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, &watch] {
            if (pressing_.empty() || !waited.empty()) return;
            waited = pressing_;
            watch.LetGo();
        });
        poll_.start(1);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // One key, as fw::test::KeyPress sends it: True when it was taken without waiting.
    bool Press(fw::Window& w, const std::string& key)
    {
        pressing_ = key;
        fw::test::KeyPress(w, key);
        pressing_.clear();
        return waited.empty();
    }

    std::string waited;   // the first key whose handler waited, "" none

private:
    std::string pressing_;
    QTimer poll_;
};

}   // namespace testsupport
