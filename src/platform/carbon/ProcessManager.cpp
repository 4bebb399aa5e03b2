#include "platform/carbon/ProcessManager.h"

#include <unistd.h>

#include <QApplication>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/MemoryBlock.h"

namespace carbon {

namespace {

bool IsThisProcess(const ProcessSerialNumber& psn)
{
    if (psn.highLongOfPSN != 0) return false;
    return psn.lowLongOfPSN == kCurrentProcess || psn.lowLongOfPSN == CurrentProcessSerialNumber().lowLongOfPSN;
}

bool IsShownWindow(const QWidget* w)
{
    return w && w->isWindow() && w->isVisible() && !w->isMinimized() &&
           (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool);
}

}   // namespace

ProcessSerialNumber CurrentProcessSerialNumber() { return {0, static_cast<uint32_t>(::getpid())}; }

OSErr GetFrontProcess(ProcessSerialNumber* psn)
{
    if (!psn) return kParamErr;
    // One of our windows has the focus exactly while the program is the active application
    // (a hidden window may keep it on some platforms, but is not in front of anything).
    const QWindow* focus = qApp ? QGuiApplication::focusWindow() : nullptr;
    if (focus && focus->isVisible()) {
        *psn = CurrentProcessSerialNumber();
        return kNoErr;
    }
    *psn = {0, kNoProcess};
    return procNotFound;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn)
{
    if (!psn) return kParamErr;
    if (!IsThisProcess(*psn) || !qApp) return procNotFound;

    // The framework's windows, back to front, go over the program's other top-level windows
    // (tool windows, message boxes); the front one is raised last and activated. A drawer
    // lives in its parent's top-level window, which then counts where the drawer stands.
    std::vector<QWidget*> hosts;
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (!w || !w->IsOpen() || !w->content()) continue;
        QWidget* host = w->content()->window();
        if (!IsShownWindow(host)) continue;
        std::erase(hosts, host);
        hosts.push_back(host);
    }
    std::vector<QWidget*> order;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsShownWindow(w) && std::find(hosts.begin(), hosts.end(), w) == hosts.end()) order.push_back(w);
    order.insert(order.end(), hosts.begin(), hosts.end());
    for (QWidget* w : order) w->raise();
    if (!order.empty()) order.back()->activateWindow();
    return kNoErr;
}

OSErr GetFrontProcess(fw::MemoryBlock& buffer)
{
    if (buffer.Size() < static_cast<int64_t>(sizeof(ProcessSerialNumber))) return kParamErr;
    ProcessSerialNumber psn{};
    OSErr err = GetFrontProcess(&psn);
    std::memcpy(buffer.Data(), &psn, sizeof psn);
    return err;
}

OSErr SetFrontProcess(const fw::MemoryBlock& buffer)
{
    if (buffer.Size() < static_cast<int64_t>(sizeof(ProcessSerialNumber))) return kParamErr;
    ProcessSerialNumber psn{};
    std::memcpy(&psn, buffer.Data(), sizeof psn);
    return SetFrontProcess(&psn);
}

}   // namespace carbon
