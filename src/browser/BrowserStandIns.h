#pragma once

// Handlers of the browser window whose behaviour comes with later work record here that they
// were reached: a command the user asked for also beeps, a notification stays silent. Tests
// read the record to see that an event or a menu item reached the right handler.

#include <string>
#include <vector>

namespace BrowserStandIns {

// Notes the handler; `userCommand` beeps (nothing was done for the user).
void Note(const std::string& handler, bool userCommand);
// The handlers noted since the last reset, oldest first.
const std::vector<std::string>& Noted();
void ResetForTesting();

}  // namespace BrowserStandIns
