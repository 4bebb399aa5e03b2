#include "core/MenuAccessors.h"

fw::Ref<fw::MenuItem> WindowBringAlltoFront() { return fw::FindMenuItem("WindowBringAlltoFront"); }

fw::Ref<fw::PrefsMenuItem> EditPreferences() { return fw::FindMenuItem("EditPreferences").As<fw::PrefsMenuItem>(); }
