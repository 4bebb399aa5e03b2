#include "app/ToolWindows.h"

#include "info/batch/BatchInfoWND.h"
#include "tools/filters/FilterFolderDRW.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
}
