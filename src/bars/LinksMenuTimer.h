#pragma once

// The shelf's press-and-hold timer: the browser window starts it (fire once, one second)
// when a link to a folder is pressed and stops it on release. When it fires, it pops up a
// menu of the folder's visible items and opens the chosen one through the link.

#include "bars/ShelfLink.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Ref.h"

class LinksMenuTimer : public fw::Timer {
public:
    fw::Ref<NavLink> Link;   // the link that was pressed

protected:
    // The chosen item is opened only while the entry at its path is still the one the menu
    // showed (same device and inode); a replaced or removed entry opens nothing.
    void Event_Action() override;
};
