#pragma once

// For a test whose rows change only as the test changes them: the folders' own change notices
// are held back (gathered, never delivered) while the object lives.

#include "platform/pluginkit/FolderChangedNotificationMBS.h"

namespace testsupport {

class NoticesHeld {
public:
    NoticesHeld() { pluginkit::FolderChangedNotificationMBS::SetCoalesceInterval(kHeldMs); }
    ~NoticesHeld() { pluginkit::FolderChangedNotificationMBS::SetCoalesceInterval(kUsualMs); }
    NoticesHeld(const NoticesHeld&) = delete;
    NoticesHeld& operator=(const NoticesHeld&) = delete;

private:
    static constexpr int32_t kHeldMs = 600000;
    static constexpr int32_t kUsualMs = 150;
};

}   // namespace testsupport
