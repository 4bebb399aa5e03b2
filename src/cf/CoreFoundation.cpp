/*
 * Turns raw CoreFoundation references into wrapper objects of the matching class and supplies the
 * callbacks that collections and dictionary visits need. CreateObjectFromReference reads the type
 * ID, finds the constructor object registered under it in a table built on first use, and lets
 * that make the wrapper. The callback records are also built on first use and then kept. A
 * dictionary visit runs through DictionaryApplierFunction, which wraps both references of an entry
 * and passes them to the one applier held in a file-wide variable, so CustomDictionaryApplier has
 * to set it before the visit starts.
 */
#include "cf/CoreFoundation.h"

#include <map>

#include "cf/CFArray.h"
#include "cf/CFBoolean.h"
#include "cf/CFBundle.h"
#include "cf/CFData.h"
#include "cf/CFDate.h"
#include "cf/CFDictionary.h"
#include "cf/CFNumber.h"
#include "cf/CFString.h"
#include "cf/CFURL.h"
#include "platform/corefoundation/CFCore.h"

namespace {

// Null until InitFactory has run. The keys are CoreFoundation type IDs, asked for at run time.
std::map<int32_t, fw::Ref<iCFConstructor>>* pFactory = nullptr;
fw::Ref<fw::MemoryBlock> pArrayCallbacks;
fw::Ref<fw::MemoryBlock> pDictionaryKeyCallbacks;
fw::Ref<fw::MemoryBlock> pDictionaryValueCallbacks;
// One slot for the whole program: setting another applier while a visit runs redirects the entries
// still to come.
fw::Ref<iCFDictionaryApplier> pCurDictionaryApplier;

template <class T>
fw::Ref<CFObject> Wrap(uint32_t reference)
{
    // With retain False the wrapper adopts the reference, so the caller must already own the claim
    // it hands over.
    return fw::New<T>(reference, false);
}

}   // namespace

fw::Ref<CFObject> CFArrayConstructor::CreateObject(uint32_t r) { return Wrap<CFArray>(r); }
int32_t CFArrayConstructor::TypeID() { return static_cast<int32_t>(CFArrayGetTypeID()); }
fw::Ref<CFObject> CFBooleanConstructor::CreateObject(uint32_t r) { return Wrap<CFBoolean>(r); }
int32_t CFBooleanConstructor::TypeID() { return static_cast<int32_t>(CFBooleanGetTypeID()); }
fw::Ref<CFObject> CFBundleConstructor::CreateObject(uint32_t r) { return Wrap<CFBundle>(r); }
int32_t CFBundleConstructor::TypeID() { return static_cast<int32_t>(CFBundleGetTypeID()); }
fw::Ref<CFObject> CFDataConstructor::CreateObject(uint32_t r) { return Wrap<CFData>(r); }
int32_t CFDataConstructor::TypeID() { return static_cast<int32_t>(CFDataGetTypeID()); }
fw::Ref<CFObject> CFDateConstructor::CreateObject(uint32_t r) { return Wrap<CFDate>(r); }
int32_t CFDateConstructor::TypeID() { return static_cast<int32_t>(CFDateGetTypeID()); }
fw::Ref<CFObject> CFDictionaryConstructor::CreateObject(uint32_t r) { return Wrap<CFDictionary>(r); }
int32_t CFDictionaryConstructor::TypeID() { return static_cast<int32_t>(CFDictionaryGetTypeID()); }
fw::Ref<CFObject> CFNumberConstructor::CreateObject(uint32_t r) { return Wrap<CFNumber>(r); }
int32_t CFNumberConstructor::TypeID() { return static_cast<int32_t>(CFNumberGetTypeID()); }
fw::Ref<CFObject> CFStringConstructor::CreateObject(uint32_t r) { return Wrap<CFString>(r); }
int32_t CFStringConstructor::TypeID() { return static_cast<int32_t>(CFStringGetTypeID()); }
fw::Ref<CFObject> CFURLConstructor::CreateObject(uint32_t r) { return Wrap<CFURL>(r); }
int32_t CFURLConstructor::TypeID() { return static_cast<int32_t>(CFURLGetTypeID()); }

namespace CoreFoundation {

void InitFactory()
{
    // The new table is filled completely before it replaces the old one, so an exception on the
    // way leaves pFactory as it was. Calling this again rebuilds the table.
    auto* table = new std::map<int32_t, fw::Ref<iCFConstructor>>();
    fw::Ref<iCFConstructor> list[] = {
        fw::New<CFStringConstructor>(), fw::New<CFDataConstructor>(),   fw::New<CFBooleanConstructor>(),
        fw::New<CFURLConstructor>(),    fw::New<CFBundleConstructor>(), fw::New<CFNumberConstructor>(),
        fw::New<CFDateConstructor>(),   fw::New<CFArrayConstructor>(),  fw::New<CFDictionaryConstructor>(),
    };
    for (auto& f : list) (*table)[f->TypeID()] = f;
    delete pFactory;
    pFactory = table;
}

fw::Ref<CFObject> CreateObjectFromReference(uint32_t reference, bool retain)
{
    if (reference == 0) return nullptr;
    if (!pFactory) InitFactory();
    int32_t type = GetTypeOfObject(reference);
    // This retain becomes the wrapper's own, since the constructor objects wrap with retain False.
    // Both failure paths below must therefore give it back. When the caller passed retain False,
    // those paths release nothing.
    if (retain) Retain(reference);
    auto it = pFactory->find(type);
    if (it == pFactory->end()) {
        if (retain) CFRelease(reference);
        throw fw::KeyNotFoundException();
    }
    try {
        return it->second->CreateObject(reference);
    } catch (...) {
        if (retain) CFRelease(reference);
        throw;
    }
}

int32_t GetTypeOfObject(uint32_t reference) { return static_cast<int32_t>(CFGetTypeID(reference)); }

void Retain(uint32_t reference)
{
    if (reference != 0) CFRetain(reference);
}

uint32_t RetainCallback(uint32_t, uint32_t value)
{
    // CFRetain does not accept null, so a 0 value is passed through untouched. The value is
    // returned because the collection stores what its retain callback answers.
    if (value != 0) CFRetain(value);
    return value;
}

void ReleaseCallback(uint32_t, uint32_t value)
{
    if (value != 0) CFRelease(value);
}

uint32_t CopyDescriptionCallback(uint32_t value) { return value != 0 ? CFCopyDescription(value) : 0; }

bool EqualCallback(uint32_t value, uint32_t other) { return CFEqual(value, other); }

uint32_t HashCallback(uint32_t value) { return value != 0 ? CFHash(value) : 0; }

fw::Ref<fw::MemoryBlock> ArrayCallbacks()
{
    if (!pArrayCallbacks) {
        CFArrayCallBacks cb{0, RetainCallback, ReleaseCallback, CopyDescriptionCallback, EqualCallback};
        pArrayCallbacks = fw::New<fw::MemoryBlock>(&cb, static_cast<int64_t>(sizeof cb));
    }
    return pArrayCallbacks;
}

fw::Ref<fw::MemoryBlock> DictionaryKeyCallbacks()
{
    if (!pDictionaryKeyCallbacks) {
        // Filled by position. CopyDescriptionCallback and HashCallback have the same signature, so
        // swapping them would still compile.
        CFDictionaryKeyCallBacks cb{
            0, RetainCallback, ReleaseCallback, CopyDescriptionCallback, EqualCallback, HashCallback};
        pDictionaryKeyCallbacks = fw::New<fw::MemoryBlock>(&cb, static_cast<int64_t>(sizeof cb));
    }
    return pDictionaryKeyCallbacks;
}

fw::Ref<fw::MemoryBlock> DictionaryValueCallbacks()
{
    if (!pDictionaryValueCallbacks) {
        CFDictionaryValueCallBacks cb{0, RetainCallback, ReleaseCallback, CopyDescriptionCallback, EqualCallback};
        pDictionaryValueCallbacks = fw::New<fw::MemoryBlock>(&cb, static_cast<int64_t>(sizeof cb));
    }
    return pDictionaryValueCallbacks;
}

void DictionaryApplierFunction(uint32_t key, uint32_t value, void* context)
{
    fw::Ref<iCFDictionaryApplier> applier = pCurDictionaryApplier;   // kept alive through the call
    if (!applier) return;
    // The dictionary owns its keys and values, so each wrapper takes a retain of its own and can
    // outlive the visit if the applier keeps it.
    fw::Ref<CFObject> k = CreateObjectFromReference(key, true);
    fw::Ref<CFObject> v = CreateObjectFromReference(value, true);
    // The context is a number carried in a pointer, not an address to read from: a visit started
    // with 7 there hands 7 to Apply.
    applier->Apply(k, v, static_cast<int32_t>(reinterpret_cast<intptr_t>(context)));
}

fw::Ref<fw::MemoryBlock> GetDictionaryApplierFunction()
{
    auto block = fw::New<fw::MemoryBlock>(static_cast<int64_t>(sizeof(CFDictionaryApplierFunction)));
    CFDictionaryApplierFunction fn = DictionaryApplierFunction;
    block->CopyFrom(0, &fn, static_cast<int64_t>(sizeof fn));
    return block;
}

void CustomDictionaryApplier(const fw::Ref<iCFDictionaryApplier>& applier) { pCurDictionaryApplier = applier; }

fw::Ref<iCFDictionaryApplier> CurrentDictionaryApplier() { return pCurDictionaryApplier; }

}   // namespace CoreFoundation
