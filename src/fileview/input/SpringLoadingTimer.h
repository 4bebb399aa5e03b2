#pragma once

// The timer that opens the item under a resting drag (spring-loaded folders): a folder row of
// the folder tree expands, a folder of the pane is listed in place of the pane's own folder.
// Its view arms it (dp and Mode 1) and disarms it (dp nil and Mode 0) from its drag handlers.

#include "fileview/model/DragPic.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/CarbonEventsTimerMBS.h"

class DragCanvas;

class SpringLoadingTimer : public pluginkit::CarbonEventsTimerMBS {
public:
    SpringLoadingTimer() = default;

    fw::Ref<DragPic> dp;
    // The view that owns the timer (not owned: the view holds the timer).
    DragCanvas* List = nullptr;

protected:
    void Event_Action() override;
};
