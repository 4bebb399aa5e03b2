#pragma once

// The 20-byte record of a colour theme as "ThemeSet" stores it: five colours of four bytes
// each (0, red, green, blue), in the order text, even rows, odd rows, highlight, selected
// text. The preferences window writes it and the browser window applies it.

#include <array>
#include <string>

#include "platform/fw/values/Color.h"

namespace ThemeRecord {

inline constexpr size_t kSize = 20;
using Colours = std::array<fw::Color, 5>;

std::string Encode(const Colours& colours);
// False (colours untouched) for a record shorter than kSize; bytes past it are ignored.
bool Decode(const std::string& record, Colours& colours);

}   // namespace ThemeRecord
