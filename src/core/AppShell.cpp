/*
 * Casts the application object to AppShell after checking that one exists.
 */
#include "core/AppShell.h"

#include "platform/fw/gui/Application.h"

AppShell* TheAppShell() { return fw::AppExists() ? dynamic_cast<AppShell*>(&fw::App()) : nullptr; }
