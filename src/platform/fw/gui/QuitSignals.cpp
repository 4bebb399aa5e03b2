#include "platform/fw/gui/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Window.h"

namespace fw {

namespace {
int g_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept. A full pipe already holds a pending quit.
void OnSignal(int)
{
    const int saved = errno;
    const char byte = 'q';
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Answers the modal dialogs and windows that are up, the innermost first, as Cancel (what
// closing them does); true when it closed one. One that refuses to close stays up.
bool CancelModals()
{
    bool any = false;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->close();
        } else if (Window* w = Window::FromWidget(modal)) {
            Guarded([w] { w->Close(); });
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget() == modal) break;
        any = true;
    }
    return any;
}
}   // namespace

void DeliverQuit()
{
    // Quitting inside a modal loop would close the windows under the code that waits for its
    // answer: the modal answers Cancel first, and the quit comes once that code has run on.
    if (CancelModals()) {
        PostToMainThread([] { DeliverQuit(); });
        return;
    }
    Guarded([] {
        if (!AppExists()) {
            QCoreApplication::quit();
            return;
        }
        if (!App().DeliverAppleEvent(New<AppleEvent>("aevt", "quit"))) App().Quit();
    });
}

void InstallQuitSignals()
{
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buf[64];
        bool any = false;
        while (::read(g_pipe[0], buf, sizeof buf) > 0) any = true;
        if (any) DeliverQuit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    // The session manager asks the program to save before the session ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { DeliverQuit(); });
}

}   // namespace fw
