#include "app/ToolWindows.h"

#include "info/batch/BatchInfoWND.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
}
