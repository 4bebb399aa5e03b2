#pragma once

// The pictures the bars take from the application bundle: pictures by number from the
// application's resource file (the toolbar buttons), and the tab bar's project pictures
// `arrow` and `arrowmask`, read once and kept (a failed read is tried again next time).

#include <cstdint>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

namespace BarArtwork {

// nil when the bundle has no picture of that number.
fw::Ref<fw::Picture> GetPicture(int32_t id);
fw::Ref<fw::Picture> arrow();
fw::Ref<fw::Picture> arrowmask();

}   // namespace BarArtwork
