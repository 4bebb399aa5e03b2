#include "app/ToolWindows.h"

#include "info/batch/BatchInfoWND.h"
#include "tools/search/SearchThread.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.searchTask = [] { return fw::Ref<SearchTask>(fw::New<SearchThread>()); };
}
