/*
 * Wraps CoreFoundation dictionaries for lookup, enumeration and editing. Pairs travel as vectors
 * of 32-bit references, as raw memory blocks or as arrays of wrapper objects, and the helpers at
 * the top convert between these forms. The array getters build on the raw getters, and the object
 * forms of lookup and change unwrap their arguments and end in the raw forms. References read out
 * of a dictionary are borrowed from it, so they are retained when wrapped, while those from Create
 * functions are adopted as they are.
 */
#include "cf/CFDictionary.h"

#include <algorithm>
#include <vector>

#include "platform/corefoundation/CFCore.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// The callbacks come as a block of bytes laid out like CoreFoundation's own struct, so they are
// read in place through a cast.
const CFDictionaryKeyCallBacks* KeyCallbacks()
{
    return reinterpret_cast<const CFDictionaryKeyCallBacks*>(CoreFoundation::DictionaryKeyCallbacks()->Data());
}

const CFDictionaryValueCallBacks* ValueCallbacks()
{
    return reinterpret_cast<const CFDictionaryValueCallBacks*>(CoreFoundation::DictionaryValueCallbacks()->Data());
}

// The caller must have checked that the block holds count entries, as nothing is checked here.
// Entry i lies at byte i * 4, so entry 3 is read from offset 12.
std::vector<CFTypeRef> ReadBlock(const fw::MemoryBlock& block, int32_t count)
{
    std::vector<CFTypeRef> refs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) refs[static_cast<size_t>(i)] = block.UInt32Value(int64_t(i) * 4);
    return refs;
}

fw::Ref<fw::MemoryBlock> WriteBlock(const std::vector<CFTypeRef>& refs)
{
    auto block = fw::NewMemoryBlock(static_cast<int64_t>(refs.size()) * 4);
    if (!block) throw fw::NilObjectException();
    for (size_t i = 0; i < refs.size(); ++i) block->SetUInt32Value(static_cast<int64_t>(i) * 4, refs[i]);
    return block;
}

// Wraps the references in block order, so index i here matches entry i of the block. A tail
// shorter than 4 bytes is ignored: 10 bytes give the entries at offsets 0 and 4.
fw::Array<fw::Ref<CFObject>> WrapBlock(const fw::MemoryBlock& block)
{
    fw::Array<fw::Ref<CFObject>> result;
    for (int64_t off = 0; off + 4 <= block.Size(); off += 4) {
        uint32_t raw = block.UInt32Value(off);
        // A zero reference becomes a nil element, because wrapping it would raise; keeping its
        // place preserves the index match between keys and values. The others belong to the
        // dictionary, hence the retain.
        result.Append(raw == 0 ? fw::Ref<CFObject>() : CoreFoundation::CreateObjectFromReference(raw, true));
        fw::Thread::YieldNow();
    }
    return result;
}

}   // namespace

// ---- CFDictionary --------------------------------------------------------------------------------

CFDictionary::CFDictionary(const fw::Ref<fw::MemoryBlock>& rawKeys, const fw::Ref<fw::MemoryBlock>& rawValues,
                           int32_t count)
{
    if (!rawKeys || !rawValues) throw CFNilObjectException("Constructor(MemoryBlocks)", "CFDictionary");
    // The product is formed in 64 bits so that a large count can't wrap and pass the test. A count
    // of 3 needs 12 bytes in both blocks, so an 8-byte block raises here, before anything is read.
    if (count < 0 || int64_t(count) * 4 > rawKeys->Size() || int64_t(count) * 4 > rawValues->Size())
        throw fw::OutOfBoundsException();
    std::vector<CFTypeRef> keys = ReadBlock(*rawKeys, count);
    std::vector<CFTypeRef> values = ReadBlock(*rawValues, count);
    Adopt(CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(), count, KeyCallbacks(), ValueCallbacks()));
    AssertValidObject("Constructor", "CFDictionary");
}

// The number of keys sets the number of pairs, so values must have at least as many elements;
// extra ones are not looked at. The blocks hold bare references without a retain, so the wrappers
// in both arrays must stay alive until CFDictionaryCreate has run.
CFDictionary::CFDictionary(const fw::Array<fw::Ref<CFObject>>& keys, const fw::Array<fw::Ref<CFObject>>& values)
    : CFDictionary(Unset{})
{
    int64_t n = keys.Count();
    auto keyBlock = fw::New<fw::MemoryBlock>(n * 4);
    auto valueBlock = fw::New<fw::MemoryBlock>(n * 4);
    for (int64_t i = 0; i < n; ++i) {
        keyBlock->SetUInt32Value(i * 4, keys[i]->GetReference());
        valueBlock->SetUInt32Value(i * 4, values[i]->GetReference());
        fw::Thread::YieldNow();
    }
    std::vector<CFTypeRef> k = ReadBlock(*keyBlock, static_cast<int32_t>(n));
    std::vector<CFTypeRef> v = ReadBlock(*valueBlock, static_cast<int32_t>(n));
    Adopt(CFDictionaryCreate(kCFAllocatorDefault, k.data(), v.data(), n, KeyCallbacks(), ValueCallbacks()));
    AssertValidObject("Constructor", "CFDictionary");
}

fw::Ref<CFMutableDictionary> CFDictionary::GetMutableCopy() const
{
    AssertValidObject("GetMutableCopy", "CFDictionary");
    // Capacity 0 sets no limit on growth. The copy is already owned by the caller, so it is
    // wrapped without a retain; a second one would leak it.
    uint32_t copy = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, pCFObjectRef);
    if (copy == 0) return nullptr;
    return fw::New<CFMutableDictionary>(copy, false);
}

int32_t CFDictionary::Count() const
{
    AssertValidObject("Count", "CFDictionary");
    return static_cast<int32_t>(CFDictionaryGetCount(pCFObjectRef));
}

fw::Ref<CFObject> CFDictionary::Value(const fw::Ref<CFObject>& key) const
{
    uint32_t raw = RawValue(key->GetReference());
    if (raw == 0) return nullptr;
    // The dictionary owns the value it returned, so the wrapper takes a retain of its own and can
    // outlive the entry.
    return CoreFoundation::CreateObjectFromReference(raw, true);
}

// The result is borrowed: it carries no retain for the caller, who must retain it to keep it
// beyond the entry's life.
uint32_t CFDictionary::RawValue(uint32_t rawKey) const
{
    AssertValidObject("RawValue", "CFDictionary");
    return CFDictionaryGetValue(pCFObjectRef, rawKey);
}

bool CFDictionary::HasKey(uint32_t rawKey) const
{
    AssertValidObject("HasKey", "CFDictionary");
    // The object is checked first, so a dictionary without a reference raises even for key 0.
    if (rawKey == 0) return false;
    return CFDictionaryContainsKey(pCFObjectRef, rawKey);
}

bool CFDictionary::HasKey(const fw::Ref<CFObject>& key) const
{
    // A nil key answers false before the dictionary's own reference is checked.
    if (!key) return false;
    return HasKey(key->GetReference());
}

void CFDictionary::ApplyFunction(const fw::Ref<iCFDictionaryApplier>& applier, int32_t context)
{
    AssertValidObject("ApplyFunction", "CFDictionary");
    if (!applier) throw CFNilObjectException("ApplyFunction", "CFDictionary");
    // CoreFoundation calls back with a key, a value and the context, but not the applier, so the
    // applier has to be registered before the iteration starts.
    CoreFoundation::CustomDictionaryApplier(applier);
    fw::Ref<fw::MemoryBlock> entry = CoreFoundation::GetDictionaryApplierFunction();
    CFDictionaryApplierFunction fn = nullptr;
    // The block stores the function pointer itself as bytes, so the pointer's value is copied out
    // instead of casting the block's address.
    std::copy_n(entry->Data(), sizeof fn, reinterpret_cast<uint8_t*>(&fn));
    // The context number travels inside the pointer argument and is not an address to be read.
    CFDictionaryApplyFunction(pCFObjectRef, fn, reinterpret_cast<void*>(static_cast<intptr_t>(context)));
}

void CFDictionary::GetRawKeysAndValues(fw::Ref<fw::MemoryBlock>& rawKeys, fw::Ref<fw::MemoryBlock>& rawValues) const
{
    AssertValidObject("GetRawKeysAndValues", "CFDictionary");
    size_t n = static_cast<size_t>(Count());
    std::vector<CFTypeRef> keys(n), values(n);
    // One call fills both vectors, which is what makes keys[i] and values[i] belong to the same
    // entry.
    CFDictionaryGetKeysAndValues(pCFObjectRef, keys.data(), values.data());
    fw::Ref<fw::MemoryBlock> k = WriteBlock(keys);
    fw::Ref<fw::MemoryBlock> v = WriteBlock(values);
    // The outputs are assigned after both blocks exist, so a failure while building either leaves
    // the caller's variables as they were.
    rawKeys = k;
    rawValues = v;
}

void CFDictionary::GetKeysAndValues(fw::Array<fw::Ref<CFObject>>& keys, fw::Array<fw::Ref<CFObject>>& values) const
{
    fw::Ref<fw::MemoryBlock> rawKeys, rawValues;
    GetRawKeysAndValues(rawKeys, rawValues);
    if (!rawKeys || !rawValues) throw CFNilObjectException("GetKeysAndValues", "CFDictionary");
    fw::Array<fw::Ref<CFObject>> k = WrapBlock(*rawKeys);
    fw::Array<fw::Ref<CFObject>> v = WrapBlock(*rawValues);
    // As in the raw form, both arrays are complete before the caller's are replaced.
    keys = std::move(k);
    values = std::move(v);
}

fw::Ref<fw::MemoryBlock> CFDictionary::GetRawKeys() const
{
    AssertValidObject("GetRawKeys", "CFDictionary");
    std::vector<CFTypeRef> keys(static_cast<size_t>(Count()));
    // CoreFoundation accepts a null pointer for the half that isn't wanted.
    CFDictionaryGetKeysAndValues(pCFObjectRef, keys.data(), nullptr);
    return WriteBlock(keys);
}

fw::Array<fw::Ref<CFObject>> CFDictionary::GetKeys() const
{
    fw::Ref<fw::MemoryBlock> raw = GetRawKeys();
    if (!raw) throw CFNilObjectException("GetKeys", "CFDictionary");
    return WrapBlock(*raw);
}

fw::Ref<fw::MemoryBlock> CFDictionary::GetRawValues() const
{
    AssertValidObject("GetRawValues", "CFDictionary");
    std::vector<CFTypeRef> values(static_cast<size_t>(Count()));
    CFDictionaryGetKeysAndValues(pCFObjectRef, nullptr, values.data());
    return WriteBlock(values);
}

fw::Array<fw::Ref<CFObject>> CFDictionary::GetValues() const
{
    fw::Ref<fw::MemoryBlock> raw = GetRawValues();
    if (!raw) throw CFNilObjectException("GetValues", "CFDictionary");
    return WrapBlock(*raw);
}

// ---- CFMutableDictionary -------------------------------------------------------------------------

CFMutableDictionary::CFMutableDictionary() : CFDictionary(Unset{})
{
    // The base is built through Unset and holds no reference yet, so this is the first one
    // adopted. Capacity 0 means the dictionary can grow freely.
    Adopt(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, KeyCallbacks(), ValueCallbacks()));
    AssertValidObject("Constructor", "CFMutableDictionary");
}

void CFMutableDictionary::Value(const fw::Ref<CFObject>& key, const fw::Ref<CFObject>& value)
{
    AssertValidObject("Value", "CFMutableDictionary");
    if (!key) throw CFNilObjectException("Value", "CFMutableDictionary");
    // The key is tested before this choice, so a nil key raises whether the value is nil or not.
    if (!value) Remove(key);
    else RawValue(key->GetReference(), value->GetReference());
}

void CFMutableDictionary::RawValue(uint32_t rawKey, uint32_t rawValue)
{
    AssertValidObject("RawValue", "CFMutableDictionary");
    if (rawKey == 0) throw CFNilObjectException("RawValue", "CFMutableDictionary");
    if (rawValue == 0) RemoveRaw(rawKey);
    else CFDictionarySetValue(pCFObjectRef, rawKey, rawValue);
}

void CFMutableDictionary::Remove(const fw::Ref<CFObject>& key) { RemoveRaw(key->GetReference()); }

// Both removal methods end here, so a failed check reports "Remove" for either. Removing a key
// that isn't present changes nothing.
void CFMutableDictionary::RemoveRaw(uint32_t rawKey)
{
    AssertValidObject("Remove", "CFMutableDictionary");
    if (rawKey == 0) throw CFNilObjectException("Remove", "CFMutableDictionary");
    CFDictionaryRemoveValue(pCFObjectRef, rawKey);
}

// Empties the dictionary but keeps its reference, so it can be filled again, unlike after
// Destructor.
void CFMutableDictionary::RemoveAll()
{
    AssertValidObject("RemoveAll", "CFMutableDictionary");
    CFDictionaryRemoveAllValues(pCFObjectRef);
}
