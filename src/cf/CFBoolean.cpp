#include "cf/CFBoolean.h"

#include "platform/corefoundation/CFCore.h"

// The shared constants are built in; the wrapper retains the one it holds so that its
// single release at the end balances.
CFBoolean::CFBoolean(bool value) { Take(value); }

void CFBoolean::Take(bool value)
{
    uint32_t constant = value ? kCFBooleanTrue : kCFBooleanFalse;
    Adopt(CFRetain(constant));
    AssertValidObject("Constructor", "CFBoolean");
}

bool CFBoolean::Value() const
{
    AssertValidObject("Value", "CFBoolean");
    return CFBooleanGetValue(pCFObjectRef);
}

void CFBoolean::Operator_Convert(bool value)
{
    ReleaseHeld();
    Take(value);
}
