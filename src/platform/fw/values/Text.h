#pragma once

// The framework's text helpers. Text is a std::string holding UTF-8. Positions and
// lengths count characters (code points) from 1; the ...B forms count bytes.
// A byte that is not part of valid UTF-8 counts as one character of its own, so
// text that is not valid UTF-8 (a raw file name) is never cut short or altered.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/fw/values/Array.h"

namespace fw {

// ---- Lengths and pieces ----------------------------------------------------------
int64_t Len(const std::string& s);
inline int64_t LenB(const std::string& s) { return static_cast<int64_t>(s.size()); }

// From character `start` (1-based) to the end, or for `length` characters. A start
// below 1 counts as 1; a start past the end or a negative length gives "".
std::string Mid(const std::string& s, int64_t start);
std::string Mid(const std::string& s, int64_t start, int64_t length);
std::string MidB(const std::string& s, int64_t start);
std::string MidB(const std::string& s, int64_t start, int64_t length);
std::string Left(const std::string& s, int64_t count);
std::string Right(const std::string& s, int64_t count);
std::string LeftB(const std::string& s, int64_t count);
std::string RightB(const std::string& s, int64_t count);

// ---- Searching and comparing -------------------------------------------------------
// Character position of the first occurrence at or after `start`, ignoring case; 0 when
// not found or when `find` is empty.
int64_t InStr(const std::string& s, const std::string& find);
int64_t InStr(int64_t start, const std::string& s, const std::string& find);
// Byte position, case-sensitive.
int64_t InStrB(const std::string& s, const std::string& find);
int64_t InStrB(int64_t start, const std::string& s, const std::string& find);

// -1, 0 or 1. Mode 0 compares bytes; mode 1 (any other mode) compares characters
// without regard to case.
int32_t StrComp(const std::string& a, const std::string& b, int32_t mode);
// The text `=` and `<` of the program: case-insensitive.
bool EqualsCI(const std::string& a, const std::string& b);
int32_t CompareCI(const std::string& a, const std::string& b);
// A sort key for text without regard to case: two keys compared byte by byte order as
// CompareCI orders their texts, so a list can fold each text once before sorting.
std::string FoldedKey(const std::string& s);
// Puts names in the order the file view sorts names: without regard to case, then by their
// bytes, so the order is the same every time. Each name is folded once.
void SortNames(std::vector<std::string>& names);
// Functor for ordered containers keyed by text without regard to case.
struct LessCI {
    bool operator()(const std::string& a, const std::string& b) const { return CompareCI(a, b) < 0; }
};

// ---- Case and white space ----------------------------------------------------------
std::string Uppercase(const std::string& s);
std::string Lowercase(const std::string& s);
std::string Titlecase(const std::string& s);   // first letter of each word upper, the rest lower
std::string Trim(const std::string& s);        // white space (blank, tab, line ends, ...) from both ends
std::string LTrim(const std::string& s);
std::string RTrim(const std::string& s);

// ---- Fields, replacing, splitting ----------------------------------------------------
// Fields are separated by `sep`, matched without regard to case (the ...B forms match
// bytes exactly). "" has no fields; an empty separator makes the whole text one field.
// NthField with n outside 1..CountFields gives "".
std::string NthField(const std::string& s, const std::string& sep, int64_t n);
int64_t CountFields(const std::string& s, const std::string& sep);
std::string NthFieldB(const std::string& s, const std::string& sep, int64_t n);
int64_t CountFieldsB(const std::string& s, const std::string& sep);

// Replace: the first occurrence only; ReplaceAll: every one, left to right, without
// rescanning replaced text. Case is ignored; the ...B forms match bytes exactly.
// An empty `find` leaves the text unchanged.
std::string Replace(const std::string& s, const std::string& find, const std::string& replacement);
std::string ReplaceAll(const std::string& s, const std::string& find, const std::string& replacement);
std::string ReplaceB(const std::string& s, const std::string& find, const std::string& replacement);
std::string ReplaceAllB(const std::string& s, const std::string& find, const std::string& replacement);
// Every CR LF, CR and LF becomes `eol`.
std::string ReplaceLineEndings(const std::string& s, const std::string& eol);

// Split at every occurrence of `sep` (case ignored; SplitB: bytes). "" gives an empty
// array; an empty separator gives one element per character.
Array<std::string> Split(const std::string& s, const std::string& sep = " ");
Array<std::string> SplitB(const std::string& s, const std::string& sep = " ");
std::string Join(const Array<std::string>& parts, const std::string& sep = " ");

// ---- Characters ------------------------------------------------------------------
// Code point of the first character (0 for ""); a first byte that is not valid UTF-8
// gives that byte's value.
int32_t Asc(const std::string& s);
int32_t AscB(const std::string& s);
// UTF-8 for a code point; "" for a value that is no Unicode scalar (negative,
// a surrogate, above 0x10FFFF).
std::string Chr(int64_t codePoint);
std::string ChrB(int32_t byte);   // one byte, the low 8 bits of `byte`

// ---- Numbers as text -------------------------------------------------------------
namespace detail {
std::string RadixDigits(uint64_t v, unsigned bitsPerDigit);
std::string IntegerText(int64_t v);
std::string UnsignedText(uint64_t v);
}

// Upper-case digits without leading zeros; a negative number is written as the two's
// complement of its own type (Hex(int32_t(-1)) = "FFFFFFFF").
template <std::integral I>
std::string Hex(I v)
{
    return detail::RadixDigits(static_cast<std::make_unsigned_t<I>>(v), 4);
}
template <std::integral I>
std::string Oct(I v)
{
    return detail::RadixDigits(static_cast<std::make_unsigned_t<I>>(v), 3);
}
template <std::integral I>
std::string Bin(I v)
{
    return detail::RadixDigits(static_cast<std::make_unsigned_t<I>>(v), 1);
}
// Doubles are truncated to a 64-bit integer first.
std::string Hex(double v);

// Decimal text of a number. Integers: their digits with "-" before a negative number.
// Doubles: whole numbers without a point (up to 1e15), others with at most 7 significant
// digits, very large or small ones in exponent form ("1.234568e+20"); "NAN", "INF", "-INF".
template <std::integral I>
std::string Str(I v)
{
    if constexpr (std::is_signed_v<I>) return detail::IntegerText(static_cast<int64_t>(v));
    else return detail::UnsignedText(static_cast<uint64_t>(v));
}
std::string Str(double v);
template <std::integral I>
std::string CStr(I v)
{
    return Str(v);
}
std::string CStr(double v);
inline std::string CStr(bool v) { return v ? "True" : "False"; }

// The number that the text starts with: leading white space is skipped, then an
// optional sign, digits, a decimal point and an exponent; "&h" (hex), "&o" (octal) and
// "&b" (binary) prefixes read an unsigned 64-bit pattern. Reading stops at the first
// character that does not fit; a text without a number gives 0. Never raises.
double Val(const std::string& s);
// As Val, but also ignores "," thousands separators in the integer part.
double CDbl(const std::string& s);

// Number formatting with a pattern: "#" (digit if needed), "0" (digit always), "."
// (decimal point), "," (thousands grouping), "%" (times 100), "-" and "+" (sign),
// "\c" (the character c), any other character copied as it is. Up to three sections
// separated by ";" give the positive, negative and zero formats.
std::string Format(double number, const std::string& pattern);

// ---- Line ends ---------------------------------------------------------------------
// The platform line end of the program's texts is a carriage return (code 13).
inline std::string EndOfLine() { return "\r"; }
inline std::string EndOfLineUnix() { return "\n"; }
inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';

// ---- UTF-8 ---------------------------------------------------------------------
bool IsValidUTF8(const std::string& s);
// The length in bytes of the character that begins at byte `pos` of `s` (pos < size): 1 for
// a byte that begins no valid UTF-8 character.
size_t CharBytesAt(const std::string& s, size_t pos);

}   // namespace fw
