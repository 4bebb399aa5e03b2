#include "app/ToolWindows.h"

#include "extras/delete/DeleteWND.h"
#include "info/batch/BatchInfoWND.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/filelist/SaveListWND.h"
#include "tools/stacks/StacksDRW.h"
#include "prefswindow/PrefsWND.h"

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
    openers.deleteWindow = [](const BrowserHost::Items& items, fw::Window& window) {
        DeleteWND::OpenFor(items, window);
    };
    openers.saveFileList = [](fw::Window& window) { SaveListWND::OpenFor(window); };
    openers.stacksDrawer = [](fw::Window& window, bool show) { StacksDRW::ShowFor(window, show); };
    openers.preferences = [](int32_t page) { PrefsWND::OpenOnPage(page); };
}
