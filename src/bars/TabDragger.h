#pragma once

// Watches drags passing over a tab bar's window and arms the bar's DragTimer while the
// drag rests on one tab: the first message over a tab only remembers it, every further one
// over the same tab sets the timer to fire once, any other outcome over the bar stops it.

#include <cstdint>
#include <memory>

#include "bars/DragTimer.h"
#include "bars/TabData.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/DragTrackerMBS.h"

class Tabs;

class TabDragger : public pluginkit::DragTrackerMBS {
public:
    Tabs* TabBar = nullptr;   // the bar it serves (which owns it)
    std::unique_ptr<DragTimer> MyTimer;

protected:
    bool Event_Dragging(int32_t message, fw::Ref<fw::DragItem> item) override;

private:
    fw::Ref<TabData> CurrentTab;
    fw::Ref<TabData> LastTab;
};
