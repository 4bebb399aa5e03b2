#pragma once

#include <cstdint>
#include <string>

namespace fw {

// Base64 of arbitrary bytes in lines of at most `lineWidth` characters separated by
// CR LF (no separator after the last line); a width of 0 or less writes one line.
std::string EncodeBase64(const std::string& bytes, int32_t lineWidth = 76);

// Decodes Base64, skipping line breaks, white space and any other character outside
// the alphabet; decoding stops at the first "=". Incomplete trailing groups yield the
// bytes they hold. Never raises.
std::string DecodeBase64(const std::string& text);

}   // namespace fw
