#pragma once

#include <cstdint>

namespace pluginkit {

// The system's time zone as the process sees it when the object is made.
class TimeZoneMBS {
public:
    TimeZoneMBS();
    // Seconds that local time is ahead of GMT (positive east of Greenwich), now.
    int32_t GmtDeltaTotalseconds() const { return delta_; }
    bool DaylightSavingTime() const { return dst_; }

private:
    int32_t delta_ = 0;
    bool dst_ = false;
};

}   // namespace pluginkit
