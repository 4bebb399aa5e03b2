#pragma once

// The silent update check made at start-up when the user asked for it: it shows nothing unless
// a newer version has been published, and then asks once whether to look at the product page,
// to wait, or to stop these checks. Nobody holds the object: it keeps itself alive until its
// check has ended.

#include <memory>
#include <string>

#include "extras/update/MacPADVersionCheckSocket.h"

namespace fw {
class Application;
}

class OnOpenVersionCheck : public MacPADVersionCheckSocket {
public:
    OnOpenVersionCheck();

    // Makes a check and starts it on `url` against `currentVersion`; the caller keeps nothing.
    static void Start(const std::string& url, const std::string& currentVersion);
    // Checks started and not yet finished.
    static int32_t Unfinished();

protected:
    virtual void Event_Finished(int32_t code);

private:
    void Answer(int32_t code);

    std::shared_ptr<OnOpenVersionCheck> self_;
    // The application that started the check: an answer that comes when it is quitting, or
    // after it is gone, reaches nothing.
    const fw::Application* startedBy_ = nullptr;
};
