#include "app/ToolWindows.h"

#include "info/batch/BatchInfoWND.h"
#include "prefswindow/PrefsWND.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.preferences = [](int32_t page) { PrefsWND::OpenOnPage(page); };
}
