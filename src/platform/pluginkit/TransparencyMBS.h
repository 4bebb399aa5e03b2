#pragma once

// The plug-in kit's window transparency extensions. MakeTransparentMBS prepares a window to
// be drawn partly opaque and answers whether it can be; TransparencyMBS is its opacity, from
// 0 (invisible) to 1 (opaque), kept by the window system (a window manager without
// compositing shows the window opaque whatever it is set to).

#include "platform/fw/gui/Window.h"

namespace pluginkit {

bool MakeTransparentMBS(fw::Window& window);
double TransparencyMBS(const fw::Window& window);
// Values outside 0..1 are clamped.
void TransparencyMBS(fw::Window& window, double opacity);

}   // namespace pluginkit
