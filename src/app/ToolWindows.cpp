#include "app/ToolWindows.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    // Each tool window adds its opener here as it is built.
    (void)openers;
}
