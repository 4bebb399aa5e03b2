// Building a browser window: toolbar, drop types, window list, list settings, start folder and,
// for a new window, theme, shelf and first tab; the window's Open event and InitWindow.

#include "browser/TrovexWND.h"

void TrovexWND::ConstructNew(bool newWindow) {}
void TrovexWND::Event_Open() {}
