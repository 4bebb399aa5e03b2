#pragma once

// Process Manager calls for the one process this platform can speak for: its own. The front
// process is this process while one of its windows is active; bringing it forward raises
// every open window of the program over the others' and activates the front one. Another
// process is never named nor brought forward: its serial number answers procNotFound.

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

namespace fw {
class MemoryBlock;
}

namespace carbon {

// The 8-byte process serial number.
struct ProcessSerialNumber {
    uint32_t highLongOfPSN;
    uint32_t lowLongOfPSN;
};
static_assert(sizeof(ProcessSerialNumber) == 8);

enum : uint32_t { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };
enum : OSErr { procNotFound = -600 };

// This process's own serial number ({0, kCurrentProcess} names it too).
ProcessSerialNumber CurrentProcessSerialNumber();

// The front process: this one while one of its windows has the focus, else
// {0, kNoProcess} and procNotFound (the other application cannot be named here).
OSErr GetFrontProcess(ProcessSerialNumber* psn);
// Makes this process the front process: its visible windows come in front of other
// applications' windows, keeping their order, and the front one is activated.
// Any other serial number answers procNotFound and changes nothing.
OSErr SetFrontProcess(const ProcessSerialNumber* psn);

// The same on the 8-byte buffer the callers hand over; a shorter buffer answers paramErr.
OSErr GetFrontProcess(fw::MemoryBlock& buffer);
OSErr SetFrontProcess(const fw::MemoryBlock& buffer);

}   // namespace carbon
