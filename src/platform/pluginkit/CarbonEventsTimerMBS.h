#pragma once

// The plug-in kit's event-loop timer, the one that still fires while a drag is tracked: it
// runs on the GUI thread's event loop, which the drag loop keeps servicing. It fires once
// per arming: `Mode` 1 arms it and counts `Period` from then, `Mode` 0 disarms it. Setting
// `Mode` 1 while it is armed keeps the running countdown; once it has fired, `Mode` still
// reads 1 and setting it to 1 again arms it anew. Subclasses override Event_Action;
// otherwise the `Action` event is raised. Built on fw::Timer (see there for the rules of a
// timer destroyed inside its own Action).

#include <cstdint>

#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"

namespace pluginkit {

class CarbonEventsTimerMBS {
public:
    enum : int32_t { ModeOff = 0, ModeFireOnce = 1 };

    // Off, with a period of 1000 milliseconds.
    CarbonEventsTimerMBS();
    virtual ~CarbonEventsTimerMBS() = default;
    CarbonEventsTimerMBS(const CarbonEventsTimerMBS&) = delete;
    CarbonEventsTimerMBS& operator=(const CarbonEventsTimerMBS&) = delete;

    fw::Property<int32_t> Mode;     // ModeOff or ModeFireOnce; other values count as ModeFireOnce
    fw::Property<int32_t> Period;   // milliseconds (at least 1); a new period restarts an armed countdown

    // True from arming until it fires or is disarmed.
    bool IsArmed() const { return timer_.Mode != fw::Timer::ModeOff; }

    fw::Event<void()> Action;

protected:
    virtual void Event_Action() { Action(); }

private:
    void SetMode(int32_t mode);

    int32_t mode_ = ModeOff;
    fw::Timer timer_{fw::Timer::ModeOff, 1000};
};

}   // namespace pluginkit
