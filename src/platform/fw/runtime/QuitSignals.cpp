/*
 * Turns termination signals and the session manager's save request into quit requests on the GUI
 * thread. The signal handler only writes a byte to a pipe; a socket notifier in the application's
 * event loop drains the pipe and then delivers the quit.
 */
#include "platform/fw/runtime/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/runtime/Application.h"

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
}  // namespace

void DeliverQuit()
{
    Guarded([] {
        if (!AppExists()) {
            QCoreApplication::quit();
            return;
        }
        // A false answer from the delivery falls back to quitting directly.
        if (!App().DeliverAppleEvent(New<AppleEvent>("aevt", "quit"))) App().Quit();
    });
}

void InstallQuitSignals()
{
    if (g_pipe[0] >= 0) return;
    // Nonblocking at both ends: the handler must not stall on a full pipe, and the drain loop ends
    // when the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buf[64];
        // Three signals that arrive before the loop wakes leave three bytes, drained together into
        // one quit.
        bool any = false;
        while (::read(g_pipe[0], buf, sizeof buf) > 0) any = true;
        if (any) DeliverQuit();
    });
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    // The session manager asks the program to save before the session ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { DeliverQuit(); });
}

}  // namespace fw
