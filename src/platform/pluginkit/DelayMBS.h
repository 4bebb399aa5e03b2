#pragma once

// The plug-in kit's pause. The GUI thread never sleeps: it keeps processing events (paints,
// timers, cooperative threads) until the time is up, holding the user's input back until
// it returns, so no click or key re-enters the code that paused; the input then arrives
// in its order. Called on a cooperative thread, it sleeps that thread instead.

namespace pluginkit {

// Returns after `seconds`; zero, negative or not-a-number seconds return at once.
void DelayMBS(double seconds);

}   // namespace pluginkit
