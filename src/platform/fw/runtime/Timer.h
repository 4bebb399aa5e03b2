#pragma once

#include <cstdint>
#include <memory>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"

class QTimer;

namespace fw {

// The framework's timer, fired on the GUI thread by the event loop. Subclasses override
// Event_Action; otherwise the Action event is raised. A single-shot timer switches its
// Mode to ModeOff when it fires. Setting Mode or Period to a new value restarts the
// countdown; setting the value it already has changes nothing. A destroyed timer never
// fires again, also when it is destroyed inside its own Action.
class Timer {
public:
    enum : int32_t { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    // As the framework made it: ModeMultiple, Period 1000, counting from now.
    Timer();
    Timer(int32_t mode, int32_t periodMs);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    Property<int32_t> Mode;     // ModeOff, ModeSingle, ModeMultiple
    Property<int32_t> Period;   // milliseconds (at least 1)

    // Starts the period again from now (when the timer is on).
    void Reset();
    // The Ticks when the current countdown started: at the making, a change of Mode or
    // Period, a Reset while on, and for a repeating timer each firing.
    int32_t StartedAt() const { return startedAt_; }

    Event<void()> Action;

protected:
    virtual void Event_Action() { Action(); }

private:
    void SetMode(int32_t mode);
    void SetPeriod(int32_t periodMs);
    void Restart();
    void Fire();

    int32_t mode_ = ModeMultiple;
    int32_t period_ = 1000;
    int32_t startedAt_ = 0;
    QTimer* timer_ = nullptr;
    int firing_ = 0;   // depth of Action calls in progress
    std::shared_ptr<bool> alive_;
};

}   // namespace fw
