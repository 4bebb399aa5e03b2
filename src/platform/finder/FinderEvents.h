#pragma once

// Requests the program once sent to the Finder, carried out by this desktop's services:
// "fndr"/"empt" empties the Trash, "FNDR" "rest"/"shut"/"slep" go to login1, "aevt"/"odoc"
// and "misc"/"mvis" show a folder or an item ("aevt"/"odoc" with "prop" "iwnd" the item's
// information window; "want" names its class, "cfol" or "file"), "misc"/"actv" brings the file manager forward,
// "core"/"clon" and "core"/"move" copy and move with the program's own code (never replacing
// an existing item). Parameters are raw POSIX paths under "----" and "insh".

#include "platform/fw/runtime/AppleEvent.h"

namespace finder {

// True when the request was carried out (for copy and move: the item is at the target).
bool SendFinderEvent(const fw::AppleEvent& event);

}   // namespace finder
