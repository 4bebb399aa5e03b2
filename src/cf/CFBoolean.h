#pragma once

#include <cstdint>

#include "cf/CFObject.h"

// A CoreFoundation boolean: one of the two shared constants, retained while wrapped.
class CFBoolean : public CFObject, public CFPropertyList {
public:
    explicit CFBoolean(bool value);
    CFBoolean(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual bool Value() const;
    // Replaces the held constant (released once) with the one for value.
    virtual void Operator_Convert(bool value);
    virtual bool Operator_Convert() const { return Value(); }

private:
    void Take(bool value);
};
