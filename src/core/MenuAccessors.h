#pragma once

// The application shell's accessors of two menu items, by name in the application's
// menu bar (nil when the bar has no such item).

#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Ref.h"

// Window menu: "Bring All To Front".
fw::Ref<fw::MenuItem> WindowBringAlltoFront();
// Edit menu: the preferences item; nil as well when the item of that name is not a
// preferences item.
fw::Ref<fw::PrefsMenuItem> EditPreferences();
