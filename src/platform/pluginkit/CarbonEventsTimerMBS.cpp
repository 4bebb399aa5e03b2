#include "platform/pluginkit/CarbonEventsTimerMBS.h"

namespace pluginkit {

CarbonEventsTimerMBS::CarbonEventsTimerMBS()
{
    Mode.Bind([this] { return mode_; }, [this](const int32_t& m) { SetMode(m); });
    Period.Bind([this] { return timer_.Period.Get(); }, [this](const int32_t& p) { timer_.Period = p; });
    // The framework timer switches itself off before it raises Action, so the handler may
    // arm this timer again, or destroy it.
    timer_.Action = [this] { Event_Action(); };
}

void CarbonEventsTimerMBS::SetMode(int32_t mode)
{
    mode_ = mode == ModeOff ? ModeOff : ModeFireOnce;
    if (mode_ == ModeOff) timer_.Mode = fw::Timer::ModeOff;
    else if (!IsArmed()) timer_.Mode = fw::Timer::ModeSingle;
}

}   // namespace pluginkit
