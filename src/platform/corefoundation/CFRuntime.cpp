// The handle table, retain counts and the operations every type shares.

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/corefoundation/CFInternal.h"
#include "platform/corefoundation/CoreGraphics.h"

// Keeps CF objects in one process-wide table and hands out integers as their handles. Register
// adds an object, LookupAny turns a handle back into a shared pointer, and CFRetain and CFRelease
// change the count and drop the entry at zero. One recursive mutex guards the table, and the
// counts while they change. CFEqual, CFHash and CFCopyDescription look an object up, then switch
// on its type and cast to the matching class; that work runs without the lock, and the shared
// pointer keeps the object alive meanwhile.
const CFBooleanRef kCFBooleanTrue = 1;
const CFBooleanRef kCFBooleanFalse = 2;
// These three are plain numbers, so they can be used before the table exists; its constructor puts
// the objects under them.
const CFNullRef kCFNull = 3;

namespace cfimpl {
namespace {

struct Table {
    std::recursive_mutex mutex;
    std::unordered_map<CFTypeRef, ObjectPtr> objects;
    CFTypeRef next = 4;   // 1..3 are the built-in constants

    Table()
    {
        auto t = std::make_shared<BooleanObj>(true);
        auto f = std::make_shared<BooleanObj>(false);
        auto n = std::make_shared<NullObj>();
        // Extra releases can bring the count of these to 0, but CFRelease then leaves them in the
        // table.
        t->immortal = f->immortal = n->immortal = true;
        objects[kCFBooleanTrue] = t;
        objects[kCFBooleanFalse] = f;
        objects[kCFNull] = n;
    }
};

Table& TheTable()
{
    // Never destroyed: objects may still be released from static destructors elsewhere.
    static Table* table = new Table();
    return *table;
}

}   // namespace

// Takes over the pointer and returns a new handle. The retain count is left as the object brings
// it.
CFTypeRef Register(ObjectPtr obj)
{
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    CFTypeRef h = t.next++;
    if (h == 0) h = t.next++;   // 2^32 objects later; 0 stays NULL
    t.objects[h] = std::move(obj);
    return h;
}

// The result shares ownership: if another thread releases the last reference now, the object lives
// until this pointer goes. An unknown or already released handle gives null.
ObjectPtr LookupAny(CFTypeRef cf)
{
    if (cf == 0) return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    auto it = t.objects.find(cf);
    return it == t.objects.end() ? nullptr : it->second;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still exists here;
    // IsDirectory uses stat and judges the target.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDirectory()
{
    std::string buf(4096, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        // Only a buffer that is too small is worth another try. The size doubles from 4096 bytes
        // up to 2 MiB; if that fails too, or on another error, the answer is "/".
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    // getcwd ends the path with a zero byte; the rest of the buffer is cut off.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

}   // namespace cfimpl

using namespace cfimpl;

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    ObjectPtr o = LookupAny(cf);
    return o ? o->type : 0;
}

// Returns 0 for a handle not in the table, so the result tells whether a reference was really
// taken.
CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf == 0) return 0;
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    auto it = t.objects.find(cf);
    if (it == t.objects.end()) return 0;
    ++it->second->retainCount;
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (cf == 0) return;
    // Declared outside the locked block so that it is destroyed after the lock is gone.
    ObjectPtr dying;
    {
        Table& t = TheTable();
        std::lock_guard<std::recursive_mutex> lock(t.mutex);
        auto it = t.objects.find(cf);
        if (it == t.objects.end()) return;
        Object& o = *it->second;
        if (o.retainCount > 0) --o.retainCount;
        if (o.retainCount == 0 && !o.immortal) {
            // Moved out before the erase, which would otherwise run the destructor while the mutex
            // is held.
            dying = std::move(it->second);
            t.objects.erase(it);
        }
    }
    // The object (and whatever it releases in turn) goes here, outside the lock.
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    ObjectPtr o = LookupAny(cf);
    return o ? o->retainCount : 0;
}

CFIndex CFLiveObjectCount()
{
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // The three built-in constants count as well, so a table with nothing registered gives 3.
    return static_cast<CFIndex>(t.objects.size());
}

CFTypeID CFNullGetTypeID() { return kNullType; }

namespace {

bool NumbersEqual(const NumberObj& a, const NumberObj& b)
{
    // Two integers are compared exactly, as large ones lose digits in a double. In a mixed pair
    // the integer is converted, so 1 equals 1.0.
    if (!a.isFloat && !b.isFloat) return a.i == b.i;
    return (a.isFloat ? a.d : static_cast<double>(a.i)) == (b.isFloat ? b.d : static_cast<double>(b.i));
}

// For each byte, XOR comes first and then the multiplication, which wraps at 32 bits. Empty input
// gives the start value.
uint32_t Fnv(const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

}   // namespace

// NULL equals nothing, not even NULL. The same handle is equal to itself as long as it is live,
// even for a NaN number, which would fail the comparison by value.
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    if (cf1 == 0 || cf2 == 0) return false;
    if (cf1 == cf2) return LookupAny(cf1) != nullptr;
    ObjectPtr a = LookupAny(cf1);
    ObjectPtr b = LookupAny(cf2);
    if (!a || !b || a->type != b->type) return false;
    switch (a->type) {
    case kStringType:
        return static_cast<StringObj&>(*a).s == static_cast<StringObj&>(*b).s;
    case kDataType:
        return static_cast<DataObj&>(*a).bytes == static_cast<DataObj&>(*b).bytes;
    case kNumberType:
        return NumbersEqual(static_cast<NumberObj&>(*a), static_cast<NumberObj&>(*b));
    case kDateType:
        return static_cast<DateObj&>(*a).time == static_cast<DateObj&>(*b).time;
    case kURLType: {
        auto& ua = static_cast<URLObj&>(*a);
        auto& ub = static_cast<URLObj&>(*b);
        return ua.path == ub.path && ua.isDirectory == ub.isDirectory;
    }
    case kArrayType: {
        auto& aa = static_cast<ArrayObj&>(*a);
        auto& ab = static_cast<ArrayObj&>(*b);
        if (aa.values.size() != ab.values.size()) return false;
        for (size_t i = 0; i < aa.values.size(); ++i)
            if (!aa.Equal(aa.values[i], ab.values[i])) return false;
        return true;
    }
    case kDictionaryType: {
        auto& da = static_cast<DictionaryObj&>(*a);
        auto& db = static_cast<DictionaryObj&>(*b);
        if (da.entries.size() != db.entries.size()) return false;
        // Each key is searched for in the other dictionary, so the order of entries does not
        // matter. The sizes were compared first, so extra entries in the second cannot go
        // unnoticed.
        for (const auto& [k, v] : da.entries) {
            int64_t j = db.Find(k);
            if (j < 0 || !da.ValueEqual(v, db.entries[static_cast<size_t>(j)].second)) return false;
        }
        return true;
    }
    default:
        return false;   // booleans, null, bundles and images are equal only to themselves
    }
}

// Must agree with CFEqual: when a type's comparison changes, its hash has to change with it, or
// equal keys would land in different places.
CFHashCode CFHash(CFTypeRef cf)
{
    ObjectPtr o = LookupAny(cf);
    if (!o) return 0;
    switch (o->type) {
    case kStringType: {
        const auto& s = static_cast<StringObj&>(*o).s;
        return Fnv(s.data(), s.size() * sizeof(char16_t));
    }
    case kDataType: {
        const auto& b = static_cast<DataObj&>(*o).bytes;
        // Only the first 80 bytes count. Longer data that differs later gets the same hash, and
        // CFEqual has to tell it apart.
        return Fnv(b.data(), std::min<size_t>(b.size(), 80));
    }
    case kNumberType: {
        auto& n = static_cast<NumberObj&>(*o);
        double d = n.isFloat ? n.d : static_cast<double>(n.i);
        // Whole numbers are hashed as int64, so the integer 1 and the double 1.0, which are equal,
        // hash alike. The bound keeps the cast within the int64 range.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) {
            int64_t i = static_cast<int64_t>(d);
            return Fnv(&i, sizeof i);
        }
        return Fnv(&d, sizeof d);
    }
    case kDateType: {
        double t = static_cast<DateObj&>(*o).time;
        return Fnv(&t, sizeof t);
    }
    case kURLType: {
        // isDirectory is left out: two URLs that differ only there share a hash but are not equal.
        const auto& p = static_cast<URLObj&>(*o).path;
        return Fnv(p.data(), p.size());
    }
    case kArrayType:
        // The count alone is enough for the rule, since equal arrays have equal sizes; [1, 2] and
        // [3, 4] both give 2.
        return static_cast<CFHashCode>(static_cast<ArrayObj&>(*o).values.size());
    case kDictionaryType:
        return static_cast<CFHashCode>(static_cast<DictionaryObj&>(*o).entries.size());
    default:
        // Objects of these types are equal only to themselves, so the handle can serve as the
        // hash.
        return cf;
    }
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID)
{
    const char* name = nullptr;
    switch (typeID) {
    case kNullType:
        name = "CFNull";
        break;
    case kBooleanType:
        name = "CFBoolean";
        break;
    case kNumberType:
        name = "CFNumber";
        break;
    case kDateType:
        name = "CFDate";
        break;
    case kDataType:
        name = "CFData";
        break;
    case kStringType:
        name = "CFString";
        break;
    case kArrayType:
        name = "CFArray";
        break;
    case kDictionaryType:
        name = "CFDictionary";
        break;
    case kURLType:
        name = "CFURL";
        break;
    case kBundleType:
        name = "CFBundle";
        break;
    case kDataProviderType:
        name = "CGDataProvider";
        break;
    case kImageType:
        name = "CGImage";
        break;
    default:
        // An unknown type has no name and gives NULL; otherwise the caller owns the string.
        return 0;
    }
    return MakeStringUtf8(name);
}

CFStringRef CFCopyDescription(CFTypeRef cf)
{
    ObjectPtr o = LookupAny(cf);
    if (!o) return 0;
    switch (o->type) {
    case kStringType:
        return MakeString(static_cast<StringObj&>(*o).s);
    case kBooleanType:
        return MakeStringUtf8(static_cast<BooleanObj&>(*o).value ? "true" : "false");
    case kNullType:
        return MakeStringUtf8("<null>");
    case kNumberType: {
        auto& n = static_cast<NumberObj&>(*o);
        // A double gets 17 digits, so 0.1 reads 0.10000000000000001; an integer is printed
        // exactly.
        return MakeStringUtf8(n.isFloat ? QString::number(n.d, 'g', 17).toStdString() : std::to_string(n.i));
    }
    case kDateType:
        return MakeStringUtf8(QString::number(static_cast<DateObj&>(*o).time, 'f', 6).toStdString());
    case kURLType:
        // CFURLGetString does not pass ownership to the caller, while this function must return
        // something the caller can release, hence the copy.
        return CFStringCreateCopy(0, CFURLGetString(cf));
    case kDataType:
        return MakeStringUtf8("<data: " + std::to_string(static_cast<DataObj&>(*o).bytes.size()) + " bytes>");
    case kArrayType:
        return MakeStringUtf8("<array: " + std::to_string(static_cast<ArrayObj&>(*o).values.size()) + " values>");
    case kDictionaryType:
        return MakeStringUtf8("<dictionary: " + std::to_string(static_cast<DictionaryObj&>(*o).entries.size()) +
                              " entries>");
    case kBundleType:
        return MakeStringUtf8("<bundle: " + static_cast<BundleObj&>(*o).bundlePath + ">");
    default: {
        // Reached by data providers and images, giving for example "<CGImage>". The name is an
        // owned string and is released once its text has been taken.
        CFStringRef name = CFCopyTypeIDDescription(o->type);
        std::string text = "<" + StringUtf8(name) + ">";
        CFRelease(name);
        return MakeStringUtf8(text);
    }
    }
}
