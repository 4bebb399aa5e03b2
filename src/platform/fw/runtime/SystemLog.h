#pragma once

// Diagnostic lines for the system log, at the framework's levels; they go to Qt's message
// log (stderr or the journal), as critical, warning, info or debug lines.

#include <cstdint>
#include <string>

namespace fw {

namespace LogLevel {
inline constexpr int32_t Emergency = 1000;
inline constexpr int32_t Alert = 1001;
inline constexpr int32_t Critical = 1002;
inline constexpr int32_t Error = 1003;
inline constexpr int32_t Warning = 1004;
inline constexpr int32_t Notice = 1005;
inline constexpr int32_t Information = 1006;
inline constexpr int32_t Debug = 1007;
}   // namespace LogLevel

// An unknown level is logged as information.
void SystemLog(int32_t level, const std::string& text);

}   // namespace fw
