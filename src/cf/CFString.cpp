/*
 * Wraps CoreFoundation strings and converts between the program's UTF-8 text and their UTF-16
 * units. Text enters through ToUnits and BuildFromText and leaves through Value, on which the
 * encoding, comparison and character methods build. Converting new text into an existing object
 * releases the old reference before a new one is adopted. The mutable class edits the held string
 * in place, and its range checks run before CoreFoundation is called.
 */
#include "cf/CFString.h"

#include <vector>

#include <QString>

#include "platform/corefoundation/CFCore.h"
#include "platform/fw/values/Text.h"

namespace {

// Returns a copy because the QString's buffer ends with this function. The size counts units, not
// characters: a character outside the Basic Multilingual Plane takes 4 bytes in UTF-8 and gives 2
// units.
std::u16string ToUnits(const std::string& utf8)
{
    QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

std::u16string Units(uint32_t ref)
{
    CFIndex n = CFStringGetLength(ref);
    std::u16string s(static_cast<size_t>(n), u'\0');
    if (n > 0) CFStringGetCharacters(ref, CFRangeMake(0, n), s.data());
    return s;
}

// The 64-bit parameters keep the sum of two large Int32 values from wrapping. A range that ends
// exactly at size is accepted, so an empty range at the end is valid.
void CheckRange(int64_t start, int64_t length, int64_t size)
{
    if (start < 0 || length < 0 || start + length > size) throw fw::OutOfBoundsException();
}

}   // namespace

// ---- CFString ------------------------------------------------------------------------------

CFString::CFString() { MakeEmpty(); }

// During the CFString constructor a virtual call reaches this version even for a derived object.
// CFMutableString therefore starts from Unset and calls MakeEmpty in its own constructor, where
// its override applies.
void CFString::MakeEmpty()
{
    Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, nullptr, 0));
    AssertValidObject("Constructor", "CFString");
}

void CFString::BuildFromText(const std::string& text)
{
    // The count handed over is the number of UTF-16 units, so text beyond the Basic
    // Multilingual Plane keeps its tail.
    std::u16string units = ToUnits(text);
    // Empty text goes through the virtual MakeEmpty, so the object's class decides which kind of
    // empty string it gets.
    if (units.empty()) {
        MakeEmpty();
        return;
    }
    Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size())));
    AssertValidObject("Constructor", "CFString");
}

CFString::CFString(const std::string& text) { BuildFromText(text); }

CFString::CFString(const fw::Ref<CFString>& other)
{
    Adopt(CFStringCreateCopy(kCFAllocatorDefault, other->GetReference()));
    AssertValidObject("Constructor", "CFString");
}

CFString::CFString(const fw::Ref<CFString>& other, int32_t start, int32_t length)
{
    uint32_t ref = other->GetReference();
    // Start and length count UTF-16 units of the other string. For a string of 5 units, start 3
    // with length 2 passes, while length 3 raises.
    CheckRange(start, length, CFStringGetLength(ref));
    Adopt(CFStringCreateWithSubstring(kCFAllocatorDefault, ref, CFRangeMake(start, length)));
    AssertValidObject("Constructor", "CFString");
}

fw::Ref<CFString> CFString::FromString(const std::string& text)
{
    // The Unset constructor is protected, so the object is created here directly. It holds no
    // reference until the conversion below installs one.
    auto s = fw::Ref<CFString>(std::shared_ptr<CFString>(new CFString(Unset{})));
    s->Operator_Convert(text);
    return s;
}

int32_t CFString::Length() const
{
    AssertValidObject("Length", "CFString");
    return static_cast<int32_t>(CFStringGetLength(pCFObjectRef));
}

std::string CFString::Value() const
{
    int32_t n = Length();
    if (n == 0) return {};
    // Two bytes for each unit plus two for the terminator: "abc" has 3 units and needs 8 bytes.
    std::vector<char> block(static_cast<size_t>(n) * 2 + 2);
    if (!CFStringGetCString(pCFObjectRef, block.data(), static_cast<CFIndex>(block.size()), kCFStringEncodingUnicode))
        return {};
    // The length is passed explicitly, so a U+0000 inside the text doesn't cut it short.
    QString q(reinterpret_cast<const QChar*>(block.data()), n);
    QByteArray utf8 = q.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::string CFString::Value(const fw::TextEncoding& encoding) const
{
    if (encoding.IsNil()) {
        // Length also checks the reference, so it must run before Units uses the field directly.
        // The result has two bytes per unit, 6 for "abc".
        int32_t n = Length();
        std::u16string u = Units(pCFObjectRef);
        return std::string(reinterpret_cast<const char*>(u.data()), static_cast<size_t>(n) * 2);
    }
    return fw::ConvertEncoding(Value(), encoding);
}

std::string CFString::ASCIIString() const { return Value(fw::Encodings::ASCII); }

std::string CFString::UTF8String() const { return Value(fw::Encodings::UTF8); }

void CFString::Operator_Convert(const std::string& text)
{
    // The old string is released before the new one is built, because Adopt would overwrite its
    // reference and leak it. If creation then fails, the object holds none.
    ReleaseHeld();
    BuildFromText(text);
}

int32_t CFString::Operator_Compare(const std::string& text) const { return fw::StrComp(Value(), text, 1); }

int32_t CFString::Operator_Compare(const fw::Ref<CFString>& other) const
{
    if (!other) return -1;
    return fw::StrComp(Value(), other->Value(), 1);
}

fw::Ref<CFMutableString> CFString::GetMutableCopy() const
{
    AssertValidObject("GetMutableCopy", "CFString");
    uint32_t copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, pCFObjectRef);
    // A failed copy gives nil here, whereas Copy passes its result straight to the constructor,
    // which raises for 0.
    if (copy == 0) return nullptr;
    return fw::New<CFMutableString>(copy, false);
}

std::string CFString::Characters(int32_t start, int32_t length) const { return fw::Mid(Value(), start, length); }

fw::Ref<CFString> CFString::Copy() const
{
    AssertValidObject("Copy", "CFString");
    return fw::New<CFString>(CFStringCreateCopy(kCFAllocatorDefault, pCFObjectRef), false);
}

int32_t CFString::Compare(const fw::Ref<CFString>& other, int32_t flags) const
{
    AssertValidObject("Compare", "CFString");
    if (!other) throw fw::NilObjectException();
    // Both references are checked up front, since CFStringCompare needs two existing strings.
    other->AssertValidObject("Compare", "CFString");
    return CFStringCompare(pCFObjectRef, other->GetReference(), static_cast<CFOptionFlags>(flags));
}

// ---- CFMutableString ---------------------------------------------------------------------------

CFMutableString::CFMutableString() : CFString(Unset{}) { MakeEmpty(); }

CFMutableString::CFMutableString(const std::string& text) : CFString(Unset{})
{
    if (ToUnits(text).empty()) MakeEmpty();
    else BuildFromText(text);
}

// The override that keeps an empty CFMutableString editable. Capacity 0 sets no limit on its
// length.
void CFMutableString::MakeEmpty()
{
    Adopt(CFStringCreateMutable(kCFAllocatorDefault, 0));
    AssertValidObject("Constructor", "CFMutableString");
}

fw::Ref<CFMutableString> CFMutableString::FromString(const std::string& text)
{
    auto s = fw::Ref<CFMutableString>(std::shared_ptr<CFMutableString>(new CFMutableString(Unset{})));
    s->Operator_Convert(text);
    return s;
}

// Unlike the base version, this starts from an empty mutable string and appends the text to it, so
// the object can still be edited after the conversion.
void CFMutableString::Operator_Convert(const std::string& text)
{
    ReleaseHeld();
    MakeEmpty();
    Append(fw::New<CFString>(text));
}

void CFMutableString::Append(const fw::Ref<CFString>& text)
{
    AssertValidObject("Append", "CFMutableString");
    CFStringAppend(pCFObjectRef, text->GetReference());
}

void CFMutableString::Capitalize()
{
    AssertValidObject("Capitalize", "CFMutableString");
    // A locale of 0 means that no particular locale's case rules are applied; the two case methods
    // below do the same.
    CFStringCapitalize(pCFObjectRef, 0);
}

void CFMutableString::Delete(int32_t start, int32_t length)
{
    AssertValidObject("Delete", "CFMutableString");
    // CoreFoundation doesn't report a bad range as an exception, so it is tested here. Deleting 0
    // units at the very end is allowed.
    CheckRange(start, length, CFStringGetLength(pCFObjectRef));
    CFStringDelete(pCFObjectRef, CFRangeMake(start, length));
}

void CFMutableString::Insert(int32_t index, const fw::Ref<CFString>& text)
{
    AssertValidObject("Insert", "CFMutableString");
    if (!text) throw fw::NilObjectException();
    text->AssertValidObject("Insert", "CFMutableString");
    // With length 0 the check accepts an index from 0 up to the string's length, and the length
    // itself inserts at the end.
    CheckRange(index, 0, CFStringGetLength(pCFObjectRef));
    CFStringInsert(pCFObjectRef, index, text->GetReference());
}

void CFMutableString::ToLowercase()
{
    AssertValidObject("ToLowercase", "CFMutableString");
    CFStringLowercase(pCFObjectRef, 0);
}

void CFMutableString::ToUppercase()
{
    AssertValidObject("ToUppercase", "CFMutableString");
    CFStringUppercase(pCFObjectRef, 0);
}

void CFMutableString::Pad(int32_t length, const fw::Ref<CFString>& pad, int32_t padIndex)
{
    AssertValidObject("Pad", "CFMutableString");
    if (!pad) throw fw::NilObjectException();
    pad->AssertValidObject("Pad", "CFMutableString");
    if (length < 0) throw fw::OutOfBoundsException();
    CFIndex padLength = CFStringGetLength(pad->GetReference());
    // The pad index matters when the string grows, so it is not checked when the string is being
    // cut. Growing with an empty pad raises, as no index lies inside it.
    if (length > Length() && (padIndex < 0 || padIndex >= padLength)) throw fw::OutOfBoundsException();
    // The length is the new total, and padIndex is the pad unit to start from. Padding "abc" to 5
    // with "xy" from index 1 gives "abcyx".
    CFStringPad(pCFObjectRef, pad->GetReference(), length, padIndex);
}

void CFMutableString::Trim(const fw::Ref<CFString>& trimText)
{
    AssertValidObject("Trim(CFString)", "CFMutableString");
    if (!trimText) throw fw::NilObjectException();
    trimText->AssertValidObject("Trim(CFString)", "CFMutableString");
    // Removes the text as a whole from both ends; it is not treated as a set of characters.
    CFStringTrim(pCFObjectRef, trimText->GetReference());
}

void CFMutableString::Trim()
{
    AssertValidObject("Trim", "CFMutableString");
    CFStringTrimWhitespace(pCFObjectRef);
}

// Shortens but never extends: a length above the current one raises. Cutting "abcdef" to 4 deletes
// 2 units from index 4, and giving the current length deletes an empty range.
void CFMutableString::Truncate(int32_t length)
{
    int32_t n = Length();
    if (length < 0 || length > n) throw fw::OutOfBoundsException();
    Delete(length, n - length);
}
