#pragma once

// One badge of a tab (the close badge): its pictures and the command text by which the
// tab bar's owner recognises it. A badge with an empty Data is drawn but not clickable.

#include <string>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

class TabPicture {
public:
    fw::Ref<fw::Picture> Image;
    std::string Data;
    fw::Ref<fw::Picture> ImageDown;
    fw::Ref<fw::Picture> ImageOver;
};
