#pragma once

#include <cstdint>

#include "cf/CFObject.h"

// A CoreFoundation number made from a Double laid out as the type code says (code 1:
// the low byte of the Int32 value, so 300 gives 44); always read back as Float64.
class CFNumber : public CFObject, public CFPropertyList {
public:
    CFNumber(double value, int32_t type);
    CFNumber(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual int32_t Type() const;
    virtual bool IsFloatType() const;
    virtual int32_t Compare(const fw::Ref<CFNumber>& other) const;
    virtual int32_t ByteSize() const;
    virtual double Operator_Convert() const { return Value(); }
    virtual void Operator_Convert(double value);
    virtual double Value() const;
    virtual void Value(double value);
    virtual double GetValue() const { return Value(); }
    virtual int32_t GetType() const { return Type(); }
    virtual void SetValue(double value, int32_t type);
    virtual bool GreaterThan(const fw::Ref<CFNumber>& other) const { return Compare(other) == 1; }
    virtual bool LessThan(const fw::Ref<CFNumber>& other) const { return Compare(other) == -1; }

private:
    void CreateNumberOfType(double value, int32_t type);
};
