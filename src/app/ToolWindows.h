#pragma once

// The tool windows this program has, installed as the browser host's openers at start-up.

#include "host/BrowserHost.h"

// Installs the opener of every tool window built into the program; an opener left empty
// keeps its commands disabled.
void InstallToolWindowOpeners(BrowserHost::Openers& openers);
