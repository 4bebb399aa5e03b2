#pragma once

// The keys a Linux desktop's users expect of a file browser, beside the menus' own shortcuts:
// each names the command it stands for (a menu item, or a command no menu shows). The list
// is in docs/architecture.md.

#include <vector>

#include "platform/fw/gui/CommandKeys.h"

std::vector<fw::CommandKey> DesktopKeys();
