#pragma once

#include <cstdint>

#include "cf/CFObject.h"
#include "cf/CoreFoundation.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/MemoryBlock.h"

class CFMutableDictionary;

// A CoreFoundation dictionary. Raw blocks hold one 4-byte reference per entry in
// machine byte order; keys and values read by one call correspond by index.
class CFDictionary : public CFObject, public CFPropertyList {
public:
    // count above what the blocks hold, or negative: fw::OutOfBoundsException.
    CFDictionary(const fw::Ref<fw::MemoryBlock>& rawKeys, const fw::Ref<fw::MemoryBlock>& rawValues, int32_t count);
    CFDictionary(const fw::Array<fw::Ref<CFObject>>& keys, const fw::Array<fw::Ref<CFObject>>& values);
    CFDictionary(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual fw::Ref<CFMutableDictionary> GetMutableCopy() const;
    virtual int32_t Count() const;
    virtual fw::Ref<CFObject> Value(const fw::Ref<CFObject>& key) const;
    virtual uint32_t RawValue(uint32_t rawKey) const;   // 0 when missing
    virtual bool HasKey(uint32_t rawKey) const;
    virtual void ApplyFunction(const fw::Ref<iCFDictionaryApplier>& applier, int32_t context);
    virtual bool HasKey(const fw::Ref<CFObject>& key) const;
    virtual void GetRawKeysAndValues(fw::Ref<fw::MemoryBlock>& rawKeys, fw::Ref<fw::MemoryBlock>& rawValues) const;
    virtual void GetKeysAndValues(fw::Array<fw::Ref<CFObject>>& keys, fw::Array<fw::Ref<CFObject>>& values) const;
    virtual fw::Ref<fw::MemoryBlock> GetRawKeys() const;
    virtual fw::Array<fw::Ref<CFObject>> GetKeys() const;
    virtual fw::Ref<fw::MemoryBlock> GetRawValues() const;
    virtual fw::Array<fw::Ref<CFObject>> GetValues() const;

protected:
    struct Unset {};
    explicit CFDictionary(Unset) {}
};

// A mutable dictionary (made by its own constructor or GetMutableCopy).
class CFMutableDictionary : public CFDictionary {
public:
    CFMutableDictionary();
    CFMutableDictionary(uint32_t reference, bool retain) : CFDictionary(reference, retain) {}

    using CFDictionary::RawValue;
    using CFDictionary::Value;
    // A nil value removes the key.
    virtual void Value(const fw::Ref<CFObject>& key, const fw::Ref<CFObject>& value);
    // A raw value 0 removes the key.
    virtual void RawValue(uint32_t rawKey, uint32_t rawValue);
    virtual void Remove(const fw::Ref<CFObject>& key);
    virtual void RemoveRaw(uint32_t rawKey);
    virtual void RemoveAll();
};
