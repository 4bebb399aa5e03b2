/*
 * Converts a Variant between its kinds, compares two of them and hashes one. Each conversion tests
 * the held alternative in turn, and kinds without their own rule mostly fall through to
 * Int64Value, which also raises the mismatch for objects. Type, operator== and Hash switch on the
 * alternative's index, so their case numbers follow the order in which v_ lists its types.
 * Equality and Hash share FoldKey and the same whole-number test, and must change together so that
 * equal values keep equal hashes.
 */
#include "platform/fw/values/Variant.h"

#include <cmath>
#include <functional>

#include <QList>
#include <QString>

#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Text.h"

namespace fw {

namespace {

// The loop variable is unsigned because a plain char may be signed, and bytes from 0x80 up would
// then compare as negative. An empty text counts as ASCII.
bool IsAscii(const std::string& s)
{
    for (unsigned char b : s)
        if (b >= 0x80) return false;
    return true;
}

// The text with case folded, as code points; equal texts under the framework's
// case-insensitive = give equal results, and hashing this keeps Hash consistent with ==.
std::u32string FoldKey(const std::string& s)
{
    std::u32string out;
    // This shortcut must fold exactly as the loop below does, since an ASCII text can equal one
    // that is not: the Kelvin sign U+212A folds to "k".
    if (IsAscii(s)) {
        out.reserve(s.size());
        for (unsigned char c : s) out.push_back((c >= 'A' && c <= 'Z') ? c + 32 : c);
        return out;
    }
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    for (const uint c32 : q.toUcs4()) {
        const char32_t c = c32;
        if (c < 0x80) out.push_back((c >= 'A' && c <= 'Z') ? c + 32 : c);
        else out.push_back(QChar::toCaseFolded(c));
    }
    return out;
}

bool TextEquals(const std::string& a, const std::string& b)
{
    if (a.size() == b.size() && a == b) return true;
    // Comparing lengths is valid only when both texts are ASCII. Folding can match texts of
    // different byte lengths, such as the three-byte Kelvin sign and the one-byte "k".
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return false;
        }
        return true;
    }
    return FoldKey(a) == FoldKey(b);
}

// The seed is a small number for the kind, so unequal values such as True and the integer 1 do not
// share a hash merely because their contents match.
size_t Mix(size_t seed, size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}   // namespace

int32_t Variant::Type() const
{
    switch (v_.index()) {
    case 0:
        return TypeNil;
    case 1:
        return TypeBoolean;
    case 2:
        return TypeInteger;
    case 3:
        return TypeLong;
    case 4:
        return TypeDouble;
    case 5:
        return TypeString;
    case 6:
        return TypeColor;
    case 7:
        return TypeDate;
    // Index 8, the object, lands here; an alternative added to v_ without its own case would also
    // be reported as an object.
    default:
        return TypeObject;
    }
}

bool Variant::IsNumeric() const
{
    return std::holds_alternative<int32_t>(v_) || std::holds_alternative<int64_t>(v_) ||
           std::holds_alternative<double>(v_);
}

int64_t Variant::Int64Value() const
{
    if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
    if (auto p = std::get_if<int32_t>(&v_)) return *p;
    if (auto p = std::get_if<int64_t>(&v_)) return *p;
    if (auto p = std::get_if<double>(&v_)) return ToInt64(*p);
    if (auto p = std::get_if<std::string>(&v_)) return ToInt64(Val(*p));
    if (auto p = std::get_if<Color>(&v_)) return p->Value();
    if (auto p = std::get_if<Date>(&v_)) return ToInt64(p->TotalSeconds());
    if (IsObject()) throw TypeMismatchException("An object cannot be used as a number");
    return 0;
}

int32_t Variant::IntegerValue() const
{
    // Doubles, texts and dates are narrowed straight to 32 bits by ToInt32. The cast at the end
    // serves the other kinds and keeps the low 32 bits, so an Int64 of 4294967297 gives 1.
    if (auto p = std::get_if<double>(&v_)) return ToInt32(*p);
    if (auto p = std::get_if<std::string>(&v_)) return ToInt32(Val(*p));
    if (auto p = std::get_if<Date>(&v_)) return ToInt32(p->TotalSeconds());
    return static_cast<int32_t>(Int64Value());
}

double Variant::DoubleValue() const
{
    if (auto p = std::get_if<double>(&v_)) return *p;
    if (auto p = std::get_if<std::string>(&v_)) return Val(*p);
    if (auto p = std::get_if<Date>(&v_)) return p->TotalSeconds();
    return static_cast<double>(Int64Value());
}

std::string Variant::StringValue() const
{
    if (auto p = std::get_if<bool>(&v_)) return *p ? "True" : "False";
    if (auto p = std::get_if<int32_t>(&v_)) return Str(*p);
    if (auto p = std::get_if<int64_t>(&v_)) return Str(*p);
    if (auto p = std::get_if<double>(&v_)) return Str(*p);
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    // Hex drops leading zeros, so the digits are padded and cut to six: a value of 255 gives "FF",
    // then "000000FF", then "&c0000FF".
    if (auto p = std::get_if<Color>(&v_)) return "&c" + Right("000000" + Hex(p->Value()), 6);
    if (auto p = std::get_if<Date>(&v_)) return p->SQLDateTime();
    if (IsObject()) throw TypeMismatchException("An object cannot be used as a String");
    return "";
}

bool Variant::BooleanValue() const
{
    if (auto p = std::get_if<bool>(&v_)) return *p;
    if (auto p = std::get_if<std::string>(&v_)) return EqualsCI(Trim(*p), "True") || Val(*p) != 0.0;
    // Tested before any integer conversion, which would truncate 0.5 to 0 and make it False.
    if (auto p = std::get_if<double>(&v_)) return *p != 0.0;
    // Must come before the last line, because Int64Value raises for an object.
    if (IsObject()) return true;
    if (IsNil()) return false;
    return Int64Value() != 0;
}

Color Variant::ColorValue() const
{
    if (auto p = std::get_if<Color>(&v_)) return *p;
    if (IsNumeric()) return Color::FromValue(static_cast<uint32_t>(Int64Value()));
    return Color();
}

Date Variant::DateValue() const
{
    if (auto p = std::get_if<Date>(&v_)) return *p;
    if (IsNumeric()) return Date(DoubleValue());
    throw TypeMismatchException("The value is not a Date");
}

const void* Variant::ObjectIdentity() const
{
    if (auto o = std::get_if<Obj>(&v_)) return o->identity;
    return nullptr;
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.IsNumeric() && b.IsNumeric()) {
        const bool aInt = !std::holds_alternative<double>(a.v_);
        const bool bInt = !std::holds_alternative<double>(b.v_);
        if (aInt && bInt) return a.Int64Value() == b.Int64Value();
        if (!aInt && !bInt) return std::get<double>(a.v_) == std::get<double>(b.v_);
        // An integer equals a Double only when the Double is exactly that whole number.
        const double d = aInt ? std::get<double>(b.v_) : std::get<double>(a.v_);
        const int64_t i = aInt ? a.Int64Value() : b.Int64Value();
        // The comparison is made on integers because converting i to double could round it:
        // 9007199254740993 would become 9007199254740992. The 9.2e18 bound keeps the cast inside
        // the int64_t range and rejects infinities; NaN already fails the first test.
        return d == std::trunc(d) && std::fabs(d) < 9.2e18 && static_cast<int64_t>(d) == i;
    }
    if (a.v_.index() != b.v_.index()) return false;
    switch (a.v_.index()) {
    case 0:
        return true;
    case 1:
        return std::get<bool>(a.v_) == std::get<bool>(b.v_);
    case 5:
        return TextEquals(std::get<std::string>(a.v_), std::get<std::string>(b.v_));
    case 6:
        return std::get<Color>(a.v_) == std::get<Color>(b.v_);
    case 7:
        return std::get<Date>(a.v_) == std::get<Date>(b.v_);
    // Only objects get here, since numbers of every kind returned above.
    default:
        return std::get<Variant::Obj>(a.v_).identity == std::get<Variant::Obj>(b.v_).identity;
    }
}

size_t Variant::Hash() const
{
    if (IsNumeric()) {
        // Integral doubles hash like the integer they equal.
        if (auto p = std::get_if<double>(&v_)) {
            const double d = *p;
            // The same test as in operator==, so Int32 5, Int64 5 and Double 5.0 share one hash,
            // and -0.0 hashes like 0. Other doubles equal no integer and can take a different
            // seed.
            if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
                return Mix(1, std::hash<int64_t>()(static_cast<int64_t>(d)));
            return Mix(2, std::hash<double>()(d));
        }
        return Mix(1, std::hash<int64_t>()(Int64Value()));
    }
    switch (v_.index()) {
    case 0:
        return 0;
    case 1:
        return Mix(3, std::get<bool>(v_) ? 1 : 0);
    case 5: {
        const std::u32string f = FoldKey(std::get<std::string>(v_));
        return Mix(4, std::hash<std::u32string>()(f));
    }
    case 6:
        return Mix(5, std::get<Color>(v_).Value());
    case 7:
        return Mix(6, std::hash<double>()(std::get<Date>(v_).TotalSeconds()));
    default:
        return Mix(7, std::hash<const void*>()(std::get<Obj>(v_).identity));
    }
}

}   // namespace fw
