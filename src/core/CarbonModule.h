#pragma once

// Whether the Aqua interface is present, decided once at start-up, and the system version
// test. The two menu items that depend on the interface are adapted by SetMenus.
namespace CarbonModule {

inline bool IsOSX = false;   // written only by SetAquaVar

bool IsAquaPresent();
// Reads the Menu Manager's attributes; leaves IsOSX as it is when the system has no answer.
void SetAquaVar();
// The preferences item is enabled and shown only without Aqua; Bring All To Front shows
// only with Aqua. Both items must be in the application's menu bar.
void SetMenus();
// True for system version 10.2 or later.
bool IsTenTwo();

}   // namespace CarbonModule
