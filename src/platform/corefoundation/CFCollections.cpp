// Arrays and dictionaries, honouring the callback records they were made with.

#include <algorithm>

#include "platform/corefoundation/CFInternal.h"

namespace {

// These adapters give the CF calls the signatures the callback records expect; the allocator
// argument is ignored.
CFTypeRef TypeRetain(CFAllocatorRef, CFTypeRef v) { return CFRetain(v); }
void TypeRelease(CFAllocatorRef, CFTypeRef v) { CFRelease(v); }
CFStringRef TypeCopyDescription(CFTypeRef v) { return CFCopyDescription(v); }
Boolean TypeEqual(CFTypeRef a, CFTypeRef b) { return CFEqual(a, b); }
CFHashCode TypeHash(CFTypeRef v) { return CFHash(v); }
// A key is stored as an immutable copy, so a mutable string changed later cannot
// move under the dictionary.
CFTypeRef StringCopyRetain(CFAllocatorRef, CFTypeRef v)
{
    // The copy takes the place of a retain: the collection stores the returned handle, and
    // TypeRelease later gives up that reference.
    if (CFGetTypeID(v) == CFStringGetTypeID()) return CFStringCreateCopy(0, v);
    return CFRetain(v);
}

}   // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, TypeRetain, TypeRelease, TypeCopyDescription, TypeEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,         TypeRetain, TypeRelease, TypeCopyDescription,
                                                                TypeEqual, TypeHash};
// Differs from the plain key callbacks only in its retain function. With a mutable string "a" as
// key, changing that string to "b" afterwards leaves the entry under "a".
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, StringCopyRetain, TypeRelease, TypeCopyDescription, TypeEqual, TypeHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, TypeRetain, TypeRelease, TypeCopyDescription,
                                                                    TypeEqual};

namespace cfimpl {

// ---- arrays -----------------------------------------------------------------------------

ArrayObj::~ArrayObj()
{
    // Gives back the hold taken through RetainValue when each value was stored.
    for (CFTypeRef v : values) ReleaseValue(v);
}

// Callers must store the returned handle, not the one they passed in, because a retain callback
// may answer a different object. Without a retain callback the value is stored as it is, with no
// ownership.
CFTypeRef ArrayObj::RetainValue(CFTypeRef v) const { return hasCallBacks && cb.retain ? cb.retain(0, v) : v; }

void ArrayObj::ReleaseValue(CFTypeRef v) const
{
    if (hasCallBacks && cb.release) cb.release(0, v);
}

bool ArrayObj::Equal(CFTypeRef a, CFTypeRef b) const
{
    // Identity is tested first, so a value matches itself without asking the callback. With no
    // equal callback, identity is the only match.
    if (a == b) return true;
    return hasCallBacks && cb.equal ? cb.equal(a, b) : false;
}

// ---- dictionaries -------------------------------------------------------------------------

DictionaryObj::~DictionaryObj()
{
    for (auto& [k, v] : entries) {
        ReleaseValue(v);
        ReleaseKey(k);
    }
}

// Linear search that returns the entry's position, or -1. Each lookup walks the entries in
// insertion order, so its cost grows with the size of the dictionary.
int64_t DictionaryObj::Find(CFTypeRef key) const
{
    if (hasKeyCallBacks && keyCb.equal) {
        CFHashCode h = keyCb.hash ? keyCb.hash(key) : 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            CFTypeRef k = entries[i].first;
            if (k == key) return static_cast<int64_t>(i);
            // The hash is only a filter that saves calls to equal. Keys that compare equal must
            // therefore hash alike, or the entry is passed over here.
            if (keyCb.hash && keyCb.hash(k) != h) continue;
            if (keyCb.equal(k, key)) return static_cast<int64_t>(i);
        }
        return -1;
    }
    // With no equal callback, keys match by handle value alone and the hash callback is not
    // consulted.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == key) return static_cast<int64_t>(i);
    return -1;
}

CFTypeRef DictionaryObj::RetainKey(CFTypeRef k) const
{
    return hasKeyCallBacks && keyCb.retain ? keyCb.retain(0, k) : k;
}
void DictionaryObj::ReleaseKey(CFTypeRef k) const
{
    if (hasKeyCallBacks && keyCb.release) keyCb.release(0, k);
}
CFTypeRef DictionaryObj::RetainValue(CFTypeRef v) const
{
    return hasValueCallBacks && valueCb.retain ? valueCb.retain(0, v) : v;
}
void DictionaryObj::ReleaseValue(CFTypeRef v) const
{
    if (hasValueCallBacks && valueCb.release) valueCb.release(0, v);
}
bool DictionaryObj::ValueEqual(CFTypeRef a, CFTypeRef b) const
{
    if (a == b) return true;
    return hasValueCallBacks && valueCb.equal ? valueCb.equal(a, b) : false;
}

}   // namespace cfimpl

using namespace cfimpl;

namespace {

// Makes an empty, unregistered array. The callback record is copied into the object, so the
// caller's record need not outlive the call; null callbacks mean that values are stored raw,
// without retain or release.
std::shared_ptr<ArrayObj> NewArray(const CFArrayCallBacks* callBacks, bool isMutable)
{
    auto a = std::make_shared<ArrayObj>();
    a->isMutable = isMutable;
    if (callBacks) {
        a->hasCallBacks = true;
        a->cb = *callBacks;
    }
    return a;
}

// Key and value callbacks are independent: either may be null, which leaves that side of the
// entries unretained and compared by identity.
std::shared_ptr<DictionaryObj> NewDictionary(const CFDictionaryKeyCallBacks* kcb, const CFDictionaryValueCallBacks* vcb,
                                             bool isMutable)
{
    auto d = std::make_shared<DictionaryObj>();
    d->isMutable = isMutable;
    if (kcb) {
        d->hasKeyCallBacks = true;
        d->keyCb = *kcb;
    }
    if (vcb) {
        d->hasValueCallBacks = true;
        d->valueCb = *vcb;
    }
    return d;
}

}   // namespace

// ---- arrays -----------------------------------------------------------------------------

CFTypeID CFArrayGetTypeID() { return kArrayType; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const CFTypeRef* values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
    // A null values pointer is accepted only together with a count of zero, which gives an empty
    // array.
    if (numValues < 0 || (numValues > 0 && !values)) return 0;
    auto a = NewArray(callBacks, false);
    a->values.reserve(static_cast<size_t>(numValues));
    // Values are retained while the array is still private to this function; Register then makes
    // it reachable through a handle.
    for (CFIndex i = 0; i < numValues; ++i) a->values.push_back(a->RetainValue(values[i]));
    return Register(a);
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray)
{
    auto src = Lookup<ArrayObj>(theArray);
    if (!src) return 0;
    // The copy takes over the source's callbacks, or null when it had none, so that it retains and
    // releases its values by the same rules. The copy is shallow: the elements are shared unless
    // the retain callback answers another object.
    auto a = NewArray(src->hasCallBacks ? &src->cb : nullptr, false);
    for (CFTypeRef v : src->values) a->values.push_back(a->RetainValue(v));
    return Register(a);
}

// The capacity argument is ignored; the array grows as values are added.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    return Register(NewArray(callBacks, true));
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray)
{
    auto src = Lookup<ArrayObj>(theArray);
    if (!src) return 0;
    auto a = NewArray(src->hasCallBacks ? &src->cb : nullptr, true);
    for (CFTypeRef v : src->values) a->values.push_back(a->RetainValue(v));
    return Register(a);
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    auto a = Lookup<ArrayObj>(theArray);
    return a ? static_cast<CFIndex>(a->values.size()) : 0;
}

CFTypeRef CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    auto a = Lookup<ArrayObj>(theArray);
    // An index out of range answers 0, which a caller cannot tell from a stored 0. The value
    // returned is not retained for the caller.
    if (!a || idx < 0 || idx >= static_cast<CFIndex>(a->values.size())) return 0;
    return a->values[static_cast<size_t>(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, CFTypeRef* values)
{
    auto a = Lookup<ArrayObj>(theArray);
    if (!a || !values) return;
    auto [b, n] = ClampRange(range, a->values.size());
    // Element i goes to values[i - range.location] even when clamping moved the start. If a
    // location of -1 is clamped to 0, the first element lands in values[1] and values[0] is left
    // unwritten.
    std::copy_n(a->values.data() + b, n, values + (static_cast<CFIndex>(b) - range.location));
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, CFTypeRef value)
{
    auto a = Lookup<ArrayObj>(theArray);
    if (!a) return -1;
    auto [b, n] = ClampRange(range, a->values.size());
    // The result is an index into the whole array, not an offset into the range: a match in slot 3
    // of a search starting at 2 answers 3.
    for (size_t i = b; i < b + n; ++i)
        if (a->Equal(a->values[i], value)) return static_cast<CFIndex>(i);
    return -1;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, CFTypeRef value)
{
    // Index 0 is a valid match, hence the comparison with 0 rather than a truth test.
    return CFArrayGetFirstIndexOfValue(theArray, range, value) >= 0;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, CFTypeRef value)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    if (!a) return;
    a->values.push_back(a->RetainValue(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, CFTypeRef value)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    // An index equal to the count is allowed and inserts at the end; anything beyond it is
    // ignored.
    if (!a || idx < 0 || idx > static_cast<CFIndex>(a->values.size())) return;
    CFTypeRef v = a->RetainValue(value);
    a->values.insert(a->values.begin() + idx, v);
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, CFTypeRef value)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    if (!a || idx < 0 || idx > static_cast<CFIndex>(a->values.size())) return;
    // The new value is retained before the old one is released, so storing the same object again
    // cannot drop its last reference in between.
    CFTypeRef v = a->RetainValue(value);
    // An index equal to the count appends: with three elements, index 3 adds a fourth and index 4
    // was already refused above.
    if (idx == static_cast<CFIndex>(a->values.size())) {
        a->values.push_back(v);
        return;
    }
    CFTypeRef old = a->values[static_cast<size_t>(idx)];
    a->values[static_cast<size_t>(idx)] = v;
    a->ReleaseValue(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    if (!a || idx < 0 || idx >= static_cast<CFIndex>(a->values.size())) return;
    CFTypeRef old = a->values[static_cast<size_t>(idx)];
    a->values.erase(a->values.begin() + idx);
    // Released last, because the callback may destroy the object or call back into this array,
    // which by now no longer holds it.
    a->ReleaseValue(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    if (!a) return;
    std::vector<CFTypeRef> old;
    // The array is emptied before the first release, so a callback that reaches back into it finds
    // no values and cannot disturb the loop.
    old.swap(a->values);
    for (CFTypeRef v : old) a->ReleaseValue(v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2)
{
    auto a = LookupMutable<ArrayObj>(theArray);
    CFIndex n = a ? static_cast<CFIndex>(a->values.size()) : 0;
    if (!a || idx1 < 0 || idx2 < 0 || idx1 >= n || idx2 >= n) return;
    // Both values stay in the array, so no retain or release is needed. Equal indices change
    // nothing.
    std::swap(a->values[static_cast<size_t>(idx1)], a->values[static_cast<size_t>(idx2)]);
}

// ---- dictionaries -------------------------------------------------------------------------

CFTypeID CFDictionaryGetTypeID() { return kDictionaryType; }

namespace {

// Shared by the set, add and replace calls. `add` permits a new entry and `replace` permits
// changing an existing one; when the needed permission is missing, nothing is retained or changed.
void SetEntry(DictionaryObj& d, CFTypeRef key, CFTypeRef value, bool add, bool replace)
{
    int64_t i = d.Find(key);
    if (i >= 0) {
        if (!replace) return;
        // Only the value is exchanged; the entry keeps its original key and position. Retaining
        // before releasing keeps an object alive when it replaces itself.
        CFTypeRef v = d.RetainValue(value);
        CFTypeRef old = d.entries[static_cast<size_t>(i)].second;
        d.entries[static_cast<size_t>(i)].second = v;
        d.ReleaseValue(old);
        return;
    }
    if (!add) return;
    CFTypeRef k = d.RetainKey(key);
    CFTypeRef v = d.RetainValue(value);
    // Find has just shown that the key is absent, which is how the entries stay free of
    // duplicates. The handles stored are the ones the retain callbacks returned.
    d.entries.emplace_back(k, v);
}

}   // namespace

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const CFTypeRef* keys, const CFTypeRef* values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (numValues < 0 || (numValues > 0 && (!keys || !values))) return 0;
    auto d = NewDictionary(keyCallBacks, valueCallBacks, false);
    // With duplicate keys the first key and the last value win: keys a, b, a with values 1, 2, 3
    // give two entries, a with 3 and b with 2.
    for (CFIndex i = 0; i < numValues; ++i) SetEntry(*d, keys[i], values[i], true, true);
    return Register(d);
}

static CFDictionaryRef CopyDictionary(CFDictionaryRef theDict, bool isMutable)
{
    auto src = Lookup<DictionaryObj>(theDict);
    if (!src) return 0;
    auto d = NewDictionary(src->hasKeyCallBacks ? &src->keyCb : nullptr,
                           src->hasValueCallBacks ? &src->valueCb : nullptr, isMutable);
    // Entries are appended directly, without a search for each key, since SetEntry already kept
    // duplicates out of the source. Their order is preserved.
    for (auto& [k, v] : src->entries) d->entries.emplace_back(d->RetainKey(k), d->RetainValue(v));
    return Register(d);
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict)
{
    return CopyDictionary(theDict, false);
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    return Register(NewDictionary(keyCallBacks, valueCallBacks, true));
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef theDict)
{
    return CopyDictionary(theDict, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    auto d = Lookup<DictionaryObj>(theDict);
    return d ? static_cast<CFIndex>(d->entries.size()) : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, CFTypeRef key, CFTypeRef* value)
{
    auto d = Lookup<DictionaryObj>(theDict);
    if (!d) return false;
    int64_t i = d->Find(key);
    if (i < 0) return false;
    // Written only when the key is found, so on a false result the caller's variable keeps its old
    // content. The value is not retained for the caller.
    if (value) *value = d->entries[static_cast<size_t>(i)].second;
    return true;
}

// Answers 0 both for a missing key and for a stored 0; CFDictionaryGetValueIfPresent tells the two
// apart.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef theDict, CFTypeRef key)
{
    CFTypeRef v = 0;
    return CFDictionaryGetValueIfPresent(theDict, key, &v) ? v : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, CFTypeRef key)
{
    return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, CFTypeRef value)
{
    auto d = Lookup<DictionaryObj>(theDict);
    if (!d) return false;
    // Values are not indexed, so this compares them one by one until the first match.
    for (auto& e : d->entries)
        if (d->ValueEqual(e.second, value)) return true;
    return false;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, CFTypeRef* keys, CFTypeRef* values)
{
    auto d = Lookup<DictionaryObj>(theDict);
    if (!d) return;
    // Each buffer must have room for CFDictionaryGetCount entries. keys[i] belongs to values[i],
    // either buffer may be null, and nothing is retained for the caller.
    for (size_t i = 0; i < d->entries.size(); ++i) {
        if (keys) keys[i] = d->entries[i].first;
        if (values) values[i] = d->entries[i].second;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context)
{
    auto d = Lookup<DictionaryObj>(theDict);
    if (!d || !applier) return;
    // The applier runs over a copy of the entries, so it may change the dictionary meanwhile:
    // entries it removes are still visited and entries it adds are not. The destructor drops the
    // holds after the last call, or when the applier throws.
    struct Snapshot {
        std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
        ~Snapshot()
        {
            for (auto& [k, v] : entries) {
                CFRelease(v);
                CFRelease(k);
            }
        }
    } snapshot{d->entries};
    for (auto& [k, v] : snapshot.entries) {
        // These holds use CFRetain directly instead of the dictionary's callbacks, and must stay
        // paired with the CFRelease calls in Snapshot.
        CFRetain(k);
        CFRetain(v);
    }
    // Gives up this function's own reference before calling out, so the dictionary can go away
    // during the loop if the applier releases it; the snapshot does not depend on it.
    d.reset();
    for (auto& [k, v] : snapshot.entries) applier(k, v, context);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value)
{
    if (auto d = LookupMutable<DictionaryObj>(theDict)) SetEntry(*d, key, value, true, true);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value)
{
    // An existing entry keeps its value; only a new key is stored.
    if (auto d = LookupMutable<DictionaryObj>(theDict)) SetEntry(*d, key, value, true, false);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, CFTypeRef key, CFTypeRef value)
{
    if (auto d = LookupMutable<DictionaryObj>(theDict)) SetEntry(*d, key, value, false, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, CFTypeRef key)
{
    auto d = LookupMutable<DictionaryObj>(theDict);
    if (!d) return;
    int64_t i = d->Find(key);
    if (i < 0) return;
    // The stored key is saved because it may be a different object from the equal `key` passed in,
    // and it is the stored one that must be released.
    auto e = d->entries[static_cast<size_t>(i)];
    // The entry is taken out before the release callbacks run, so they do not find it half
    // removed. Later entries move up and keep their order.
    d->entries.erase(d->entries.begin() + i);
    d->ReleaseValue(e.second);
    d->ReleaseKey(e.first);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict)
{
    auto d = LookupMutable<DictionaryObj>(theDict);
    if (!d) return;
    std::vector<std::pair<CFTypeRef, CFTypeRef>> old;
    // Swapped out first for the same reason as in CFArrayRemoveAllValues: releases may run foreign
    // code while the dictionary is already empty.
    old.swap(d->entries);
    for (auto& [k, v] : old) {
        d->ReleaseValue(v);
        d->ReleaseKey(k);
    }
}
