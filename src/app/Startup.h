#pragma once

// The program from its entry to its end: the file types, the application object and its
// menu handlers, the single instance, the quit signals, the project pictures and the browser
// windows, then the event loop and the releases after it. main() makes the QApplication and
// calls RunTrovex; tests drive the same chain in their own process.

#include "host/BrowserHost.h"

// Everything after the QApplication exists. `host` is registered as the BrowserHost for the
// run (nil: the browser layer's, with the openers of the tool windows built in). A launch that hands its
// reopen request to a running instance ends at once with 0. Answers the exit code.
int RunTrovex(BrowserHost* host = nullptr);
