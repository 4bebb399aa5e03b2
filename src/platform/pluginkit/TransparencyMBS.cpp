/*
 * Passes opacity straight through to the window's Qt host, answering 1.0 when there is none.
 */
#include "platform/pluginkit/TransparencyMBS.h"

#include <algorithm>

#include <QMainWindow>

namespace pluginkit {

bool MakeTransparentMBS(fw::Window& window) { return window.IsOpen() && window.host(); }

double TransparencyMBS(const fw::Window& window) { return window.host() ? window.host()->windowOpacity() : 1.0; }

void TransparencyMBS(fw::Window& window, double opacity)
{
    // Without a host the value is dropped, not kept for later.
    if (window.host()) window.host()->setWindowOpacity(std::clamp(opacity, 0.0, 1.0));
}

}   // namespace pluginkit
