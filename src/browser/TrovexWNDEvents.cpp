// The browser window's own events: keys, painting, closing, activation, moving, resizing,
// clicks and drops on its background.

#include "browser/TrovexWND.h"

void TrovexWND::Event_Minimize() {}
void TrovexWND::Event_Maximize() {}
bool TrovexWND::Event_KeyDown(const std::string& key) { return false; }
void TrovexWND::Event_Paint(fw::Ref<fw::Graphics> g) {}
void TrovexWND::Event_Close() {}
void TrovexWND::Event_Deactivate() {}
void TrovexWND::Event_EnableMenuItems() {}
bool TrovexWND::Event_MouseDown(int32_t x, int32_t y) { return false; }
void TrovexWND::Event_Activate() {}
void TrovexWND::Event_Moved() {}
void TrovexWND::Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t action) {}
void TrovexWND::Event_Resizing() {}
void TrovexWND::Event_Resized() {}
