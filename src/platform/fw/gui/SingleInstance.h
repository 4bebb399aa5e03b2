#pragma once

// One running instance per user: the first launch listens on a local socket in
// $XDG_RUNTIME_DIR, a later launch hands it a reopen request ("rapp") and ends. The request
// reaches the application object as an Apple event through DeliverAppleEvent.

#include <cstdint>
#include <string>

namespace fw {

enum class InstanceClaim {
    Alone,       // no runtime folder or no socket: this program runs on its own
    Forwarded,   // another instance took the reopen request: this launch should exit 0
    Primary,     // this instance listens; later launches reach it
};

namespace SingleInstance {

// Claims the instance for `appId` (the bundle identifier). Needs the QApplication. A socket
// that nobody answers within `answerTimeoutMs` is stale and is replaced.
InstanceClaim Claim(const std::string& appId, int32_t answerTimeoutMs = 5000);
// Stops listening and removes the socket (a quit once its document is written; tests).
void Release();
// <runtime folder>/<appId>/instance; empty without a usable $XDG_RUNTIME_DIR.
std::string SocketPath(const std::string& appId);

}   // namespace SingleInstance
}   // namespace fw
