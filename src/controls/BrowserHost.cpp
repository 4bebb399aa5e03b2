#include "controls/BrowserHost.h"

#include <utility>

namespace {
BrowserHost* registered = nullptr;
}

BrowserHost* BrowserHost::Get() { return registered; }

BrowserHost* BrowserHost::Register(BrowserHost* host) { return std::exchange(registered, host); }
