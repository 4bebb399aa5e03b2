#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

class MacIcon;

// What the file view's items draw with, shared by all of them so that memory follows the
// items in view rather than the items in the folder: a small pool of 32-bit cell buffers
// by cell size, and the icon pictures by (icon name, size, transform).
namespace ItemBuffers {

// A buffer of width x height for one item to draw into and its view to copy at once. A
// buffer still held by a caller is not handed out again while the pool has room; at
// capacity the least recently used buffer is reused. Raises what fw::Picture raises when
// no picture can be made.
fw::Ref<fw::Picture> Acquire(int32_t width, int32_t height);

// About the number of items in view; the pool never holds more buffers than this.
void SetCapacity(int32_t buffers);
int32_t Capacity();
// Buffers the pool holds now.
int32_t Held();
void Clear();

// The icon picture for the icon's name at its current size and transform, made once.
fw::Ref<fw::Picture> IconPicture(MacIcon& icon);
int32_t IconsHeld();

}   // namespace ItemBuffers
