/*
 * Keeps one pointer to the registered host and answers its openers, or an empty set while none is
 * registered; Register returns the host it replaces.
 */
#include "controls/BrowserHost.h"

#include <utility>

#include "platform/fw/runtime/Application.h"

namespace {
BrowserHost* registered = nullptr;
}

BrowserHost* BrowserHost::Get() { return registered; }

BrowserHost* BrowserHost::Register(BrowserHost* host) { return std::exchange(registered, host); }

const BrowserHost::Openers& BrowserHost::Installed()
{
    static const Openers none;
    return registered ? registered->openers_ : none;
}

void BrowserHost::NotAvailable() { fw::Beep(); }
