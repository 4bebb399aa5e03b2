#pragma once

// Gestalt: what the system reports about itself. This platform always reports the Aqua
// interface: "menu" answers with the Aqua menu layout bit (bit 1) set, "sysv" with 0x1049
// and "wind" with the Window Manager present. Every other selector is unknown.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/carbon/QuickDraw.h"

namespace carbon {

enum : OSErr { gestaltUndefSelectorErr = -5551 };

enum : int32_t {
    gestaltMenuMgrPresentMask = 1 << 0,
    gestaltMenuMgrAquaLayoutMask = 1 << 1,
    gestaltWindowMgrPresentMask = 1 << 0,
    // What "sysv" answers here: it stands for the running system, which SystemName tells.
    gestaltStandInSystemVersion = 0x1049,
};

OSErr Gestalt(OSType selector, int32_t* response);

// The framework's form: True and the response when the system knows the selector.
bool SystemGestalt(const std::string& selector, int32_t& response);

// The running system as people name it, with the kernel: "Debian GNU/Linux 12 (bookworm),
// kernel 6.1.0-18-amd64".
std::string SystemName();

// Test seam: answer `selector` with `response`, or not at all (nullopt), until reset.
void SetGestaltAnswerForTesting(const std::string& selector, std::optional<int32_t> response);
void ResetGestaltForTesting();

}   // namespace carbon
