#pragma once

#include <cstdint>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

// The program's own list of its document-like windows, in the order they were added; the
// Window menu shows it.
namespace WindowManager {

// Adds the window at the end (also from the window's own constructor).
void AppendWindow(fw::Window& window);
// Removes the last entry of that very window; nothing when it is not listed.
void RemoveWindow(fw::Window& window);
// Makes the entry's window visible and brings it to the front; nothing for a nil entry.
// An index outside the list raises OutOfBoundsException.
void BringToFront(int32_t index);
// Minimises the window.
void CollapseWindow(fw::Window& window);

// The list as it stands: an entry is nil when its window no longer exists.
fw::Array<fw::Ref<fw::Window>> WindowList();

// Test seam: back to the program's start (an empty list).
void ResetForTesting();

}   // namespace WindowManager
