#pragma once

// The tab bar's spring-loading timer: armed by the TabDragger while a drag rests on a tab,
// it selects that tab when it fires, as a click on it would.

#include "bars/TabData.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/CarbonEventsTimerMBS.h"

class Tabs;

class DragTimer : public pluginkit::CarbonEventsTimerMBS {
public:
    Tabs* TabBar = nullptr;        // the bar it serves (which owns it)
    fw::Ref<TabData> CurrentTab;   // the tab to select when it fires

protected:
    // Selects CurrentTab only while it is still one of the bar's tabs and the bar shows.
    void Event_Action() override;
};
