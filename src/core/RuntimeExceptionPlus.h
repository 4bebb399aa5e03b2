#pragma once

#include <string>

#include "platform/fw/values/Exceptions.h"

// The trail an error report shows: each catch site that an exception passes adds one
// line naming itself to the exception's own trail and lets the same object go on.
namespace RuntimeExceptionPlus {

// Appends "\r" + location to the trail of `exc` and rethrows it with `throw;`, so the
// very object that was caught continues up the call chain. Call it only inside the
// catch block that caught `exc`:
//     catch (fw::RuntimeException& e) { RuntimeExceptionPlus::Cascade(e, "DragCanvas.SetView"); }
[[noreturn]] void Cascade(fw::RuntimeException& exc, const std::string& location);

// The trail recorded for `exc`: empty, or lines each preceded by a carriage return,
// innermost location first.
std::string StackTrace(const fw::RuntimeException& exc);
// Replaces the trail of `exc`.
void StackTrace(fw::RuntimeException& exc, const std::string& text);

// The name of the framework class `exc` is an instance of, for the issue report;
// "Unknown exception type (possibly from a plugin)" for any other class.
std::string Type(const fw::RuntimeException& exc);

}   // namespace RuntimeExceptionPlus
