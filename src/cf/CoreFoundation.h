#pragma once

#include <cstdint>

#include "cf/CFObject.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

// Makes the wrapper of the right class for a reference of the CoreFoundation type.
class iCFConstructor {
public:
    virtual ~iCFConstructor() = default;
    // Wraps the reference through the root constructor with retain False.
    virtual fw::Ref<CFObject> CreateObject(uint32_t reference) = 0;
    virtual int32_t TypeID() = 0;
};

// Receives the entries of a dictionary that is being visited.
class iCFDictionaryApplier {
public:
    virtual ~iCFDictionaryApplier() = default;
    virtual void Apply(const fw::Ref<CFObject>& key, const fw::Ref<CFObject>& value, int32_t context) = 0;
};

#define TROVEX_CF_FACTORY(Name) \
    class Name : public iCFConstructor { \
    public: \
        fw::Ref<CFObject> CreateObject(uint32_t reference) override; \
        int32_t TypeID() override; \
    };
TROVEX_CF_FACTORY(CFArrayConstructor)
TROVEX_CF_FACTORY(CFBooleanConstructor)
TROVEX_CF_FACTORY(CFBundleConstructor)
TROVEX_CF_FACTORY(CFDataConstructor)
TROVEX_CF_FACTORY(CFDateConstructor)
TROVEX_CF_FACTORY(CFDictionaryConstructor)
TROVEX_CF_FACTORY(CFNumberConstructor)
TROVEX_CF_FACTORY(CFStringConstructor)
TROVEX_CF_FACTORY(CFURLConstructor)
#undef TROVEX_CF_FACTORY

// What the wrapper classes share: the type factory, retain and type look-up, the
// collection callback records and the dictionary visit trampoline.
namespace CoreFoundation {

// The wrapper for a reference, of the class registered for its type; nil for 0. With
// retain True the wrapper takes its own retain; with False it adopts the caller's.
// An unregistered type raises fw::KeyNotFoundException, and the retain taken for it
// is given back first.
fw::Ref<CFObject> CreateObjectFromReference(uint32_t reference, bool retain);
int32_t GetTypeOfObject(uint32_t reference);
void InitFactory();
void Retain(uint32_t reference);   // nothing for 0

// The routines the callback records point at (plain C functions).
uint32_t RetainCallback(uint32_t allocator, uint32_t value);
void ReleaseCallback(uint32_t allocator, uint32_t value);
uint32_t CopyDescriptionCallback(uint32_t value);
bool EqualCallback(uint32_t value, uint32_t other);
uint32_t HashCallback(uint32_t value);

// The published records (CFArrayCallBacks, CFDictionaryKeyCallBacks,
// CFDictionaryValueCallBacks) in this process's layout, made once and the same block on
// every call; version 0. CFArrayCreate and friends take the block's Data().
fw::Ref<fw::MemoryBlock> ArrayCallbacks();
fw::Ref<fw::MemoryBlock> DictionaryKeyCallbacks();
fw::Ref<fw::MemoryBlock> DictionaryValueCallbacks();

// Called by CoreFoundation for each entry while a dictionary is visited; the context
// carries the caller's Int32.
void DictionaryApplierFunction(uint32_t key, uint32_t value, void* context);
// A new block holding the entry address of DictionaryApplierFunction at offset 0.
fw::Ref<fw::MemoryBlock> GetDictionaryApplierFunction();

// The current applier (nil allowed); kept until replaced.
void CustomDictionaryApplier(const fw::Ref<iCFDictionaryApplier>& applier);
fw::Ref<iCFDictionaryApplier> CurrentDictionaryApplier();

}   // namespace CoreFoundation
