/*
 * Fills the browser host's table of openers, so that the browser side reaches the tool windows
 * through callbacks. Each entry forwards to the window class's own way of opening, which is a
 * shared instance, a call that takes the browser window, or a new object. Get Info alone needs
 * more, since its mode decides between one shared window and one window per item.
 */
#include "app/ToolWindows.h"

#include "extras/delete/DeleteWND.h"
#include "info/GetInfoWND.h"
#include "extras/puzzle/WNDGame.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefswindow/PrefsWND.h"
#include "tools/filelist/SaveListWND.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/search/SearchThread.h"
#include "tools/stacks/StacksDRW.h"

namespace {

// One new window per item, yielding between them; or the one shared window for the item.
void OpenGetInfo(const BrowserHost::Items& items, BrowserHost::GetInfoMode mode)
{
    if (mode == BrowserHost::GetInfoMode::SharedWindow) {
        // Checked before Instance(), so an empty list neither reads items[0] nor asks for the
        // shared window.
        if (items.Empty()) return;
        fw::Ref<GetInfoWND> w = GetInfoWND::Instance();
        w->GetFileInfo(items[0]);
        w->Show();
        return;
    }
    // Ubound is the last index: three items give windows 0, 1 and 2, with a yield after 0 and 1
    // only.
    for (int64_t i = 0; i <= items.Ubound(); ++i) {
        auto w = fw::New<GetInfoWND>();
        w->GetFileInfo(items[i]);
        w->Show();
        if (i < items.Ubound()) fw::YieldToEventLoop();
    }
}

}   // namespace

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.getInfo = OpenGetInfo;
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
    openers.filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
    openers.deleteWindow = [](const BrowserHost::Items& items, fw::Window& window) {
        DeleteWND::OpenFor(items, window);
    };
    openers.saveFileList = [](fw::Window& window) { SaveListWND::OpenFor(window); };
    openers.stacksDrawer = [](fw::Window& window, bool show) { StacksDRW::ShowFor(window, show); };
    openers.preferences = [](int32_t page) { PrefsWND::OpenOnPage(page); };
    openers.puzzle = [] { WNDGame::Instance()->Show(); };
    openers.searchTask = [] { return fw::Ref<SearchTask>(fw::New<SearchThread>()); };
}
