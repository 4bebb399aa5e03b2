#pragma once

// A browser window's listener for volumes being mounted and unmounted. It reacts to
// neither; the window keeps its folder tree in it while the tree's root is the Desktop.

#include <cstdint>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/CarbonApplicationEventsMBS.h"

class MyCarbonAppevents : public pluginkit::CarbonApplicationEventsMBS {
public:
    fw::Ref<fw::Canvas> FolderList;   // the window's folder tree while it shows the Desktop
    fw::Window* w = nullptr;          // the window that owns this object

protected:
    void Event_VolumeUnmounted(int32_t) override {}
    void Event_VolumeMounted(int32_t) override {}
};
