#pragma once

#include <cstdint>
#include <string>

#include "cf/CFObject.h"
#include "platform/fw/values/Encodings.h"

class CFMutableString;

// A CoreFoundation string. Program text is UTF-8 in std::string; the CoreFoundation
// string holds UTF-16 code units, and lengths, indices and ranges count those units
// from 0. Ranges and indices outside the string raise fw::OutOfBoundsException.
class CFString : public CFObject, public CFPropertyList {
public:
    CFString();                                   // an empty string
    explicit CFString(const std::string& text);   // UTF-8 text (invalid bytes become U+FFFD)
    explicit CFString(const fw::Ref<CFString>& other);
    CFString(const fw::Ref<CFString>& other, int32_t start, int32_t length);
    CFString(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    // The conversion from a String on a new object.
    static fw::Ref<CFString> FromString(const std::string& text);

    virtual int32_t Length() const;
    // The text as UTF-8 (the program's own text form).
    virtual std::string Value() const;
    // Converted to `encoding`; for the nil encoding the UTF-16 units as bytes in machine order.
    virtual std::string Value(const fw::TextEncoding& encoding) const;
    virtual std::string FrameworkString() const { return Value(); }
    virtual std::string FrameworkString(const fw::TextEncoding& encoding) const { return Value(encoding); }
    virtual std::string ASCIIString() const;
    virtual std::string UTF8String() const;

    // Replaces the held reference (releasing it once) with a string of the text.
    virtual void Operator_Convert(const std::string& text);
    virtual std::string Operator_Convert() const { return Value(); }
    virtual std::string Operator_Add(const std::string& text) const { return Value() + text; }
    virtual std::string Operator_AddRight(const std::string& text) const { return text + Value(); }
    virtual int32_t Operator_Compare(const std::string& text) const;
    virtual int32_t Operator_Compare(const fw::Ref<CFString>& other) const;   // -1 for nil

    virtual fw::Ref<CFMutableString> GetMutableCopy() const;
    // 1-based characters, through the framework's Mid.
    virtual std::string Characters(int32_t start, int32_t length) const;
    virtual fw::Ref<CFString> Copy() const;
    // CoreFoundation's comparison with its option flags (0: literal, case counts).
    virtual int32_t Compare(const fw::Ref<CFString>& other, int32_t flags) const;

protected:
    struct Unset {};
    explicit CFString(Unset) {}
    // The parameterless constructor's work, overridden by the mutable class.
    virtual void MakeEmpty();
    void BuildFromText(const std::string& text);
};

// A mutable CoreFoundation string, edited in place. Editing an object that holds an
// immutable string changes nothing.
class CFMutableString : public CFString {
public:
    CFMutableString();
    explicit CFMutableString(const std::string& text);   // empty text gives a mutable string
    explicit CFMutableString(const fw::Ref<CFString>& other) : CFString(other) {}
    CFMutableString(const fw::Ref<CFString>& other, int32_t start, int32_t length) : CFString(other, start, length) {}
    CFMutableString(uint32_t reference, bool retain) : CFString(reference, retain) {}

    static fw::Ref<CFMutableString> FromString(const std::string& text);

    void Operator_Convert(const std::string& text) override;
    virtual void Append(const fw::Ref<CFString>& text);
    virtual void Capitalize();
    virtual void Delete(int32_t start, int32_t length);
    virtual void Insert(int32_t index, const fw::Ref<CFString>& text);
    virtual void ToLowercase();
    virtual void ToUppercase();
    virtual void Pad(int32_t length, const fw::Ref<CFString>& pad, int32_t padIndex);
    virtual void Trim(const fw::Ref<CFString>& trimText);
    virtual void Trim();
    virtual void Truncate(int32_t length);

protected:
    explicit CFMutableString(Unset u) : CFString(u) {}
    void MakeEmpty() override;
};
