// Strings: UTF-16 code units, counted and indexed in units.

#include <algorithm>
#include <cstring>
#include <optional>

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/corefoundation/CFInternal.h"

namespace cfimpl {

// Qt strings also hold UTF-16 units, so the units are copied across as they are, lone surrogates
// included. The size is passed along, so a zero unit inside the text does not end it.
QString ToQString(const std::u16string& s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

std::u16string FromQString(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

// Every string made in this file is built here, and the result is a newly registered object that
// the caller owns. The text is taken by value, so callers can move a decoded buffer in or hand
// over a copy of another string's units.
CFStringRef MakeString(std::u16string s, bool isMutable)
{
    auto o = std::make_shared<StringObj>();
    o->s = std::move(s);
    o->isMutable = isMutable;
    return Register(o);
}

CFStringRef MakeStringUtf8(const std::string& utf8)
{
    return MakeString(FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

// The text goes through Qt's UTF-8 encoder, which puts a replacement character in place of a lone
// surrogate. A handle that is no string gives the same empty result as an empty string, so callers
// that must tell them apart do their own Lookup first.
std::string StringUtf8(CFStringRef s)
{
    auto o = Lookup<StringObj>(s);
    if (!o) return {};
    QByteArray b = ToQString(o->s).toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}   // namespace cfimpl

using namespace cfimpl;

namespace {

// Qt's name for the encodings Qt converts for us; nil for the others.
const char* QtCodecName(CFStringEncoding enc)
{
    switch (enc) {
    case kCFStringEncodingUTF8:
        return "UTF-8";
    case kCFStringEncodingMacRoman:
        return "macintosh";
    case kCFStringEncodingWindowsLatin1:
        return "windows-1252";
    default:
        return nullptr;
    }
}

// Decodes bytes in a CoreFoundation encoding; nothing when the bytes are not valid in it.
std::optional<std::u16string> Decode(const uint8_t* bytes, size_t n, CFStringEncoding enc)
{
    // ASCII, Latin-1 and UTF-16 are handled by hand and the rest goes to Qt. The result is all or
    // nothing: one bad byte discards what was decoded so far.
    std::u16string out;
    switch (enc) {
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < n; ++i) {
            if (bytes[i] > 0x7f) return std::nullopt;
            out.push_back(bytes[i]);
        }
        return out;
    case kCFStringEncodingISOLatin1:
        // Latin-1 byte values equal the first 256 Unicode code points, so each byte widens to one
        // unit and no input can fail.
        for (size_t i = 0; i < n; ++i) out.push_back(bytes[i]);
        return out;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF16BE: {
        // A UTF-16 unit takes two bytes, so an odd count means a cut-off unit.
        if (n % 2 != 0) return std::nullopt;
        bool big = enc == kCFStringEncodingUTF16BE;
        size_t i = 0;
        // Only the encoding without a stated byte order looks for a mark. With the LE and BE
        // encodings a leading 0xFEFF is kept as an ordinary unit.
        if (enc == kCFStringEncodingUnicode && n >= 2) {
            uint16_t first = 0;
            std::memcpy(&first, bytes, 2);
            if (first == 0xFEFF) i = 2;   // a byte-order mark in machine order is dropped
        }
        for (; i + 1 < n; i += 2) {
            char16_t u;
            // The bytes may lie at an odd address, so the unit is copied out instead of being read
            // through a cast pointer. In the fixed orders, the bytes 20 AC give 0x20AC as
            // big-endian and 0xAC20 as little-endian.
            if (enc == kCFStringEncodingUnicode) std::memcpy(&u, bytes + i, 2);
            else u = big ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t(bytes[i] | (bytes[i + 1] << 8));
            out.push_back(u);
        }
        return out;
    }
    default: {
        const char* name = QtCodecName(enc);
        if (!name) return std::nullopt;
        // Stateless makes a sequence cut off at the end count as an error. Without it the decoder
        // would hold the partial bytes back and wait for another call.
        QStringDecoder dec(name, QStringDecoder::Flag::Stateless);
        if (!dec.isValid()) return std::nullopt;
        // decode() returns a lazy object, and the work happens on conversion to QString. Keep the
        // explicit type: with auto, hasError() below would be asked before anything had been
        // decoded.
        QString s = dec.decode(QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)));
        if (dec.hasError()) return std::nullopt;
        return FromQString(s);
    }
    }
}

// Encodes units into a CoreFoundation encoding; nothing when a character has no form in it.
std::optional<std::string> Encode(const std::u16string& s, CFStringEncoding enc)
{
    // This mirrors Decode and is also all or nothing: a character that does not fit fails the
    // whole call instead of being replaced by a substitute. No terminator and no byte-order mark
    // are written here.
    std::string out;
    switch (enc) {
    case kCFStringEncodingASCII:
        for (char16_t u : s) {
            if (u > 0x7f) return std::nullopt;
            out.push_back(static_cast<char>(u));
        }
        return out;
    case kCFStringEncodingISOLatin1:
        for (char16_t u : s) {
            // Both halves of a surrogate pair are above 0xff, so characters outside the basic
            // plane are refused here without a separate test.
            if (u > 0xff) return std::nullopt;
            out.push_back(static_cast<char>(u));
        }
        return out;
    case kCFStringEncodingUnicode:
        out.resize(s.size() * 2);
        if (!s.empty()) std::memcpy(out.data(), s.data(), out.size());
        return out;
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF16BE:
        for (char16_t u : s) {
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xff);
            if (enc == kCFStringEncodingUTF16BE) {
                out.push_back(hi);
                out.push_back(lo);
            } else {
                out.push_back(lo);
                out.push_back(hi);
            }
        }
        return out;
    default: {
        const char* name = QtCodecName(enc);
        if (!name) return std::nullopt;
        QStringEncoder encd(name, QStringEncoder::Flag::Stateless);
        if (!encd.isValid()) return std::nullopt;
        // As in Decode, the conversion to QByteArray is what runs the encoder, so it has to come
        // before hasError().
        QByteArray b = encd.encode(ToQString(s));
        if (encd.hasError()) return std::nullopt;
        return std::string(b.constData(), static_cast<size_t>(b.size()));
    }
    }
}

bool IsSpace(char16_t u) { return QChar(u).isSpace(); }

}   // namespace

CFTypeID CFStringGetTypeID() { return kStringType; }

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (numChars > 0 && !chars)) return 0;
    // A null pointer gets this far only with a count of zero. It is swapped for an empty literal
    // because the std::u16string constructor must not be given null.
    return MakeString(std::u16string(chars ? chars : u"", static_cast<size_t>(numChars)));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (!cStr) return 0;
    // The C string ends at its first zero byte. Text that may contain zero bytes has to come in
    // through CFStringCreateWithBytes, which takes a count.
    auto s = Decode(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding);
    return s ? MakeString(std::move(*s)) : 0;
}

// The unnamed Boolean has no effect: whether a leading byte-order mark is dropped depends on the
// encoding and the bytes alone.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean)
{
    if (numBytes < 0 || (numBytes > 0 && !bytes)) return 0;
    auto s = Decode(bytes, static_cast<size_t>(numBytes), encoding);
    return s ? MakeString(std::move(*s)) : 0;
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    auto o = Lookup<StringObj>(theString);
    if (!o) return 0;
    if (!o->isMutable) return CFRetain(theString);   // an immutable string is its own copy
    // A mutable source may change later, so its units are copied into a new string. In both
    // branches the caller ends up owning one reference.
    return MakeString(o->s);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    auto o = Lookup<StringObj>(str);
    if (!o) return 0;
    auto [b, n] = ClampRange(range, o->s.size());
    return MakeString(o->s.substr(b, n));
}

// The size argument is ignored, both as a limit and as a hint. The string starts empty and grows
// as needed.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return MakeString({}, true); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString)
{
    auto o = Lookup<StringObj>(theString);
    if (!o) return 0;
    return MakeString(o->s, true);
}

// The count is in UTF-16 units, so a character outside the basic plane, such as an emoji, counts
// as two.
CFIndex CFStringGetLength(CFStringRef theString)
{
    auto o = Lookup<StringObj>(theString);
    return o ? static_cast<CFIndex>(o->s.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    auto o = Lookup<StringObj>(theString);
    // A bad handle or index gives 0, which looks the same as a real U+0000 in the text. Callers
    // that care check the index against CFStringGetLength first.
    if (!o || idx < 0 || idx >= static_cast<CFIndex>(o->s.size())) return 0;
    return o->s[static_cast<size_t>(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    auto o = Lookup<StringObj>(theString);
    if (!o || !buffer) return;
    // Only the part of the range inside the string is copied, and the buffer slots for the rest
    // keep their old contents. With b at 0 and a location of -2 the offset is 2, so buffer[0] and
    // buffer[1] are not written.
    auto [b, n] = ClampRange(range, o->s.size());
    // buffer[0] stands for range.location, which may lie before the string
    std::copy_n(o->s.data() + b, n, buffer + (static_cast<CFIndex>(b) - range.location));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    auto o = Lookup<StringObj>(theString);
    if (!o || !buffer || bufferSize <= 0) return false;
    auto bytes = Encode(o->s, encoding);
    if (!bytes) return false;
    bool wide = encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16LE ||
                encoding == kCFStringEncodingUTF16BE;
    // The UTF-16 encodings need a terminator of two zero bytes. For "abc" the buffer must hold 3 +
    // 1 = 4 bytes in ASCII and 6 + 2 = 8 in UTF-16. If it is too small, nothing is written and no
    // shortened text is returned.
    size_t term = wide ? 2 : 1;
    if (bytes->size() + term > static_cast<size_t>(bufferSize)) return false;
    std::memcpy(buffer, bytes->data(), bytes->size());
    std::memset(buffer + bytes->size(), 0, term);
    return true;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options)
{
    auto sa = Lookup<StringObj>(a);
    auto sb = Lookup<StringObj>(b);
    // A missing string sorts below one that exists, and two missing strings are equal.
    if (!sa || !sb) return sa ? kCFCompareGreaterThan : sb ? kCFCompareLessThan : kCFCompareEqualTo;
    int r;
    // This is the only option bit looked at. The plain comparison goes unit by unit, so a
    // character outside the basic plane, whose units start at 0xD800, sorts before U+E000.
    if (options & kCFCompareCaseInsensitive)
        r = QString::compare(ToQString(sa->s), ToQString(sb->s), Qt::CaseInsensitive);
    else r = sa->s.compare(sb->s);
    return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix)
{
    auto s = Lookup<StringObj>(theString);
    auto p = Lookup<StringObj>(prefix);
    // compare() limits its count to the length of the string, so a prefix longer than the string
    // gives a mismatch and no out-of-range read. An empty prefix matches every string.
    return s && p && s->s.compare(0, p->s.size(), p->s) == 0 && s->s.size() >= p->s.size();
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix)
{
    auto s = Lookup<StringObj>(theString);
    auto p = Lookup<StringObj>(suffix);
    // The size test has to come first: with a longer suffix the subtraction would wrap round to a
    // huge position and compare() would throw.
    return s && p && s->s.size() >= p->s.size() && s->s.compare(s->s.size() - p->s.size(), p->s.size(), p->s) == 0;
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString)
{
    auto s = LookupMutable<StringObj>(theString);
    auto a = Lookup<StringObj>(appendedString);
    if (!s || !a) return;
    std::u16string tail = a->s;   // appending a string to itself is fine
    s->s += tail;
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    auto s = LookupMutable<StringObj>(theString);
    if (!s || !cStr) return;
    // If the bytes do not decode, the string is left as it was, and the caller is not told.
    if (auto d = Decode(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding)) s->s += *d;
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr)
{
    auto s = LookupMutable<StringObj>(str);
    auto a = Lookup<StringObj>(insertedStr);
    // An index equal to the length is allowed and appends. Beyond that, insert() would throw, so
    // the call does nothing.
    if (!s || !a || idx < 0 || idx > static_cast<CFIndex>(s->s.size())) return;
    std::u16string ins = a->s;
    s->s.insert(static_cast<size_t>(idx), ins);
}

void CFStringDelete(CFMutableStringRef theString, CFRange range)
{
    auto s = LookupMutable<StringObj>(theString);
    if (!s) return;
    auto [b, n] = ClampRange(range, s->s.size());
    s->s.erase(b, n);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    auto s = LookupMutable<StringObj>(theString);
    auto r = Lookup<StringObj>(replacement);
    if (!s || !r) return;
    s->s = std::u16string(r->s);
}

void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef)
{
    if (auto s = LookupMutable<StringObj>(theString)) s->s = FromQString(ToQString(s->s).toLower());
}

// The length can change, because Qt applies the full case mappings: "straße" has 6 units and
// becomes "STRASSE" with 7. Indexes taken before the call may no longer fit. The locale is
// ignored.
void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef)
{
    if (auto s = LookupMutable<StringObj>(theString)) s->s = FromQString(ToQString(s->s).toUpper());
}

void CFStringCapitalize(CFMutableStringRef theString, CFLocaleRef)
{
    auto s = LookupMutable<StringObj>(theString);
    if (!s) return;
    // The first letter of each word in title case, the others in lower case.
    QString in = ToQString(s->s);
    QString out;
    bool inWord = false;
    for (qsizetype i = 0; i < in.size();) {
        // The walk goes by whole characters, so a surrogate pair is taken as one step of two
        // units. A lone surrogate is a step of one and is copied through unchanged.
        qsizetype len = (in[i].isHighSurrogate() && i + 1 < in.size() && in[i + 1].isLowSurrogate()) ? 2 : 1;
        QString ch = in.mid(i, len);
        char32_t cp = len == 2 ? QChar::surrogateToUcs4(in[i], in[i + 1]) : in[i].unicode();
        // Digits and combining marks count as part of a word, so "3RD" becomes "3rd" and a letter
        // after an accent mark is not capitalised again.
        bool letter = QChar::isLetterOrNumber(cp) || QChar::category(cp) == QChar::Mark_NonSpacing;
        if (letter && !inWord) {
            char32_t t = QChar::toTitleCase(cp);
            out += QString::fromUcs4(&t, 1);
        } else {
            out += letter ? ch.toLower() : ch;
        }
        // An apostrophe continues a word but cannot start one: "don't STOP" becomes "Don't Stop",
        // and "'tis" becomes "'Tis".
        inWord = letter || (inWord && (cp == U'\'' || cp == U'\u2019'));
        i += len;
    }
    s->s = FromQString(out);
}

void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad)
{
    auto s = LookupMutable<StringObj>(theString);
    if (!s || length < 0) return;
    size_t want = static_cast<size_t>(length);
    // Shortening is handled before the pad string is looked up, so a caller that only wants to cut
    // the text can pass no pad string.
    if (want <= s->s.size()) {
        s->s.resize(want);
        return;
    }
    auto p = Lookup<StringObj>(padString);
    if (!p || p->s.empty()) return;
    std::u16string pad = p->s;
    // The pad is known to be non-empty here, which both this clamp and the modulo below depend on.
    // Padding "ab" to 6 with "xyz" from index 1 adds y, z, x, y and gives "abyzxy".
    size_t k = static_cast<size_t>(std::clamp<CFIndex>(indexIntoPad, 0, static_cast<CFIndex>(pad.size()) - 1));
    while (s->s.size() < want) {
        s->s.push_back(pad[k]);
        k = (k + 1) % pad.size();
    }
}

void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString)
{
    auto s = LookupMutable<StringObj>(theString);
    auto t = Lookup<StringObj>(trimString);
    // An empty trim string has to stop here, since the loops below would match it forever without
    // moving.
    if (!s || !t || t->s.empty()) return;
    const std::u16string trim = t->s;
    std::u16string& v = s->s;
    // Whole copies of the trim string are removed, not single characters from it: "ababxab"
    // trimmed by "ab" leaves "x". The e - b test stops the two ends from overlapping, so "aaa"
    // trimmed by "aa" leaves "a".
    size_t b = 0, e = v.size();
    while (e - b >= trim.size() && v.compare(b, trim.size(), trim) == 0) b += trim.size();
    while (e - b >= trim.size() && v.compare(e - trim.size(), trim.size(), trim) == 0) e -= trim.size();
    v = v.substr(b, e - b);
}

void CFStringTrimWhitespace(CFMutableStringRef theString)
{
    auto s = LookupMutable<StringObj>(theString);
    if (!s) return;
    std::u16string& v = s->s;
    // For a string of nothing but spaces the first loop runs b up to e, the second does not start,
    // and the result is empty.
    size_t b = 0, e = v.size();
    while (b < e && IsSpace(v[b])) ++b;
    while (e > b && IsSpace(v[e - 1])) --e;
    v = v.substr(b, e - b);
}
