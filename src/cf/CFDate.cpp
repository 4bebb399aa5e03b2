#include "cf/CFDate.h"

#include <cmath>

#include "platform/corefoundation/CFCore.h"

namespace {

// Seconds from 1904-01-01 to 2001-01-01, both at 00:00:00 of the same clock.
constexpr double kSecondsFrom1904To2001 = fw::kSecondsFrom1904To1970 + kCFAbsoluteTimeIntervalSince1970;

}   // namespace

CFDate::CFDate(const fw::Ref<fw::Date>& d)
{
    // The Date counts local wall-clock seconds; its offset from GMT at that date turns
    // them into the UTC instant that absolute time counts from 2001-01-01 00:00:00 UTC.
    double utc1904 = d->TotalSeconds() - d->GMTOffset() * 3600.0;
    Adopt(CFDateCreate(kCFAllocatorDefault, utc1904 - kSecondsFrom1904To2001));
    AssertValidObject("Constructor", "CFDate");
}

fw::Ref<fw::Date> CFDate::Operator_Convert() const
{
    AssertValidObject("Operator_Convert", "CFDate");
    double unix = CFDateGetAbsoluteTime(pCFObjectRef) + kCFAbsoluteTimeIntervalSince1970;
    double whole = std::floor(unix);
    auto d = fw::New<fw::Date>(fw::Date::FromUnixTime(static_cast<int64_t>(whole)));
    d->SetTotalSeconds(d->TotalSeconds() + (unix - whole));
    return d;
}
