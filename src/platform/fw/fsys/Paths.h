#pragma once

#include <string>

namespace fw::fsys {

// A name typed by a user must be exactly one path component.
bool IsValidName(const std::string& name);
std::string CleanPath(const std::string& path);    // absolute, no "//", "/./" or trailing "/"
std::string ParentPath(const std::string& path);   // "/" for "/" and for "/x"
std::string BaseName(const std::string& path);     // "/" for "/"
std::string JoinPath(const std::string& folder, const std::string& name);

// UTF-16 of a raw name: valid UTF-8 is converted, each byte that is not part of valid
// UTF-8 becomes the lone surrogate U+DC00+byte, so the way back gives the same bytes.
std::u16string NameToUTF16(const std::string& name);
std::string UTF16ToName(const std::u16string& units);
// Text for people: valid UTF-8 as is, other bytes as U+FFFD.
std::string DisplayText(const std::string& bytes);

}   // namespace fw::fsys
