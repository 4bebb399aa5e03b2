#pragma once

#include "cf/CFObject.h"
#include "platform/fw/values/Date.h"

// A CoreFoundation date. Absolute time counts seconds from 2001-01-01 00:00:00 UTC; a
// framework Date's local wall-clock time is turned into that instant through the
// system time zone, and back.
class CFDate : public CFObject {
public:
    explicit CFDate(const fw::Ref<fw::Date>& d);   // nil raises fw::NilObjectException
    CFDate(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual fw::Ref<fw::Date> Operator_Convert() const;
};
