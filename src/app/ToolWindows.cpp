#include "app/ToolWindows.h"

#include "info/GetInfoWND.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/runtime/EventLoop.h"

namespace {

// One new window per item, yielding between them; or the one shared window for the item.
void OpenGetInfo(const BrowserHost::Items& items, BrowserHost::GetInfoMode mode)
{
    if (mode == BrowserHost::GetInfoMode::SharedWindow) {
        if (items.Empty()) return;
        fw::Ref<GetInfoWND> w = GetInfoWND::Instance();
        w->GetFileInfo(items[0]);
        w->Show();
        return;
    }
    for (int64_t i = 0; i <= items.Ubound(); ++i) {
        auto w = fw::New<GetInfoWND>();
        w->GetFileInfo(items[i]);
        w->Show();
        if (i < items.Ubound()) fw::YieldToEventLoop();
    }
}

}  // namespace

void InstallToolWindowOpeners(BrowserHost::Openers& openers)
{
    openers.getInfo = OpenGetInfo;
    openers.batchInfoChanger = [] { BatchInfoWND::Instance()->Show(); };
}
