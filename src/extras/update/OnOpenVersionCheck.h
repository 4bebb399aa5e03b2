#pragma once

// The silent update check made at start-up when the user asked for it: it shows nothing unless
// a newer version has been published, and then asks once whether to look at the product page,
// to wait, or to stop these checks. Nobody holds the object: it keeps itself alive until its
// check has ended.

#include <memory>
#include <string>

#include "extras/update/MacPADVersionCheckSocket.h"

class OnOpenVersionCheck : public MacPADVersionCheckSocket {
public:
    OnOpenVersionCheck();

    // Makes a check and starts it on `url` against `currentVersion`; the caller keeps nothing.
    static void Start(const std::string& url, const std::string& currentVersion);
    // Checks started and not yet finished.
    static int32_t Unfinished();
    // Ends every unfinished check without a word (the application quits): an answer that comes
    // later reaches nothing.
    static void StopAll();

protected:
    virtual void Event_Finished(int32_t code);

private:
    void Answer(int32_t code);
    // Lets the check go once the event under way has returned.
    void LetGo();

    std::shared_ptr<OnOpenVersionCheck> self_;
};
