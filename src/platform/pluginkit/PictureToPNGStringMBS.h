#pragma once

// The plug-in kit's PNG encoder: the bytes of a PNG file of the picture, its mask written
// as the alpha channel. `gamma` is accepted for the kit's signature; the file carries no
// gamma chunk (its callers pass 0, "none"). "" when the picture cannot be encoded; nil
// raises NilObjectException.

#include <string>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

std::string PictureToPNGStringMBS(const fw::Ref<fw::Picture>& picture, double gamma = 0.0);

}   // namespace pluginkit
