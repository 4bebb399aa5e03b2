#pragma once

// Inside of the CoreFoundation stand-in: the handle table and the object kinds.
// Not for use outside src/platform/corefoundation.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CoreGraphics.h"

namespace cfimpl {

enum TypeID : CFTypeID {
    kNullType = 1,
    kBooleanType,
    kNumberType,
    kDateType,
    kDataType,
    kStringType,
    kArrayType,
    kDictionaryType,
    kURLType,
    kBundleType,
    kDataProviderType,
    kImageType,
};

struct Object {
    explicit Object(CFTypeID t) : type(t) {}
    virtual ~Object() = default;
    CFTypeID type;
    int64_t retainCount = 1;
    bool isMutable = false;
    bool immortal = false;   // built-in constants are never freed
};

using ObjectPtr = std::shared_ptr<Object>;

// Puts a new object (count 1) into the table and answers its handle.
CFTypeRef Register(ObjectPtr obj);

// The object behind a handle, kept alive while the caller holds the pointer; nullptr
// for NULL, unknown handles and objects of another type (type 0 accepts any).
ObjectPtr LookupAny(CFTypeRef cf);

template <class T>
std::shared_ptr<T> Lookup(CFTypeRef cf)
{
    ObjectPtr o = LookupAny(cf);
    if (!o || o->type != T::kType) return nullptr;
    return std::static_pointer_cast<T>(o);
}

template <class T>
std::shared_ptr<T> LookupMutable(CFTypeRef cf)
{
    auto o = Lookup<T>(cf);
    if (!o || !o->isMutable) return nullptr;
    return o;
}

// ---- object kinds -------------------------------------------------------------------

struct NullObj : Object {
    static constexpr CFTypeID kType = kNullType;
    NullObj() : Object(kType) {}
};

struct BooleanObj : Object {
    static constexpr CFTypeID kType = kBooleanType;
    explicit BooleanObj(bool v) : Object(kType), value(v) {}
    bool value;
};

struct NumberObj : Object {
    static constexpr CFTypeID kType = kNumberType;
    NumberObj() : Object(kType) {}
    CFNumberType storedType = kCFNumberSInt32Type;
    bool isFloat = false;
    int64_t i = 0;
    double d = 0.0;
};

struct DateObj : Object {
    static constexpr CFTypeID kType = kDateType;
    explicit DateObj(double t) : Object(kType), time(t) {}
    double time;
};

struct DataObj : Object {
    static constexpr CFTypeID kType = kDataType;
    DataObj() : Object(kType) {}
    std::vector<uint8_t> bytes;
};

struct StringObj : Object {
    static constexpr CFTypeID kType = kStringType;
    StringObj() : Object(kType) {}
    std::u16string s;
};

struct ArrayObj : Object {
    static constexpr CFTypeID kType = kArrayType;
    ArrayObj() : Object(kType) {}
    ~ArrayObj() override;
    std::vector<CFTypeRef> values;
    bool hasCallBacks = false;
    CFArrayCallBacks cb{};
    CFTypeRef RetainValue(CFTypeRef v) const;
    void ReleaseValue(CFTypeRef v) const;
    bool Equal(CFTypeRef a, CFTypeRef b) const;
};

struct DictionaryObj : Object {
    static constexpr CFTypeID kType = kDictionaryType;
    DictionaryObj() : Object(kType) {}
    ~DictionaryObj() override;
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
    bool hasKeyCallBacks = false;
    bool hasValueCallBacks = false;
    CFDictionaryKeyCallBacks keyCb{};
    CFDictionaryValueCallBacks valueCb{};
    int64_t Find(CFTypeRef key) const;   // index or -1
    CFTypeRef RetainKey(CFTypeRef k) const;
    void ReleaseKey(CFTypeRef k) const;
    CFTypeRef RetainValue(CFTypeRef v) const;
    void ReleaseValue(CFTypeRef v) const;
    bool ValueEqual(CFTypeRef a, CFTypeRef b) const;
};

struct URLObj : Object {
    static constexpr CFTypeID kType = kURLType;
    URLObj() : Object(kType) {}
    ~URLObj() override;
    std::string path;   // absolute, raw bytes, no trailing "/" except for the root
    bool isDirectory = false;
    CFStringRef stringForm = 0;   // made on first request, owned
};

struct BundleObj : Object {
    static constexpr CFTypeID kType = kBundleType;
    BundleObj() : Object(kType) {}
    ~BundleObj() override;
    std::string bundlePath;     // the folder the bundle URL names
    std::string contentsPath;   // where Info.plist, Resources, ... live
    bool isMain = false;
    CFDictionaryRef info = 0;   // owned; read on first request
    bool infoLoaded = false;
};

struct DataProviderObj : Object {
    static constexpr CFTypeID kType = kDataProviderType;
    DataProviderObj() : Object(kType) {}
    ~DataProviderObj() override;
    CFDataRef data = 0;   // retained
};

struct ImageObj : Object {
    static constexpr CFTypeID kType = kImageType;
    ImageObj() : Object(kType) {}
    ~ImageObj() override;
    QImage image;
    CGDataProviderRef provider = 0;   // retained
    bool interpolate = false;
    int32_t intent = 0;
};

// ---- helpers shared between the files --------------------------------------------------

// The part of a range that lies inside [0, size): first index and count.
inline std::pair<size_t, size_t> ClampRange(CFRange r, size_t size)
{
    int64_t n = static_cast<int64_t>(size);
    int64_t b = r.location < 0 ? 0 : (r.location > n ? n : r.location);
    int64_t end = r.length > 0 ? r.location + r.length : b;
    int64_t e = end < b ? b : (end > n ? n : end);
    return {static_cast<size_t>(b), static_cast<size_t>(e - b)};
}

CFStringRef MakeString(std::u16string s, bool isMutable = false);
CFStringRef MakeStringUtf8(const std::string& utf8);
QString ToQString(const std::u16string& s);
std::u16string FromQString(const QString& s);
std::string StringUtf8(CFStringRef s);   // empty for NULL or non-strings
CFURLRef MakeURL(std::string absolutePath, bool isDirectory);
CFNumberRef MakeInt64(int64_t v);
CFNumberRef MakeDouble(double v);
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
std::string CurrentDirectory();

}   // namespace cfimpl
