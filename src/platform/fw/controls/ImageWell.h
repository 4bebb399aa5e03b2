#pragma once

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

namespace fw {

// Shows a picture centred in a sunken frame (scaled down to fit when larger).
class ImageWell : public RectControl {
public:
    ImageWell();
    ~ImageWell() override;
    Property<Ref<Picture>> Image;

private:
    class Well;
    Well* well_ = nullptr;
};

}   // namespace fw
