/*
 * Takes the local GMT offset, daylight saving included, once at construction; if that fails, it
 * stays 0.
 */
#include "platform/pluginkit/TimeZoneMBS.h"

#include <ctime>

namespace pluginkit {

TimeZoneMBS::TimeZoneMBS()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) {
        delta_ = static_cast<int32_t>(local.tm_gmtoff);
        dst_ = local.tm_isdst > 0;
    }
}

}   // namespace pluginkit
