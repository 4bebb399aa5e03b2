#include "platform/fw/gui/QuitSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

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
int g_signals = -1;   // the signalfd the GUI thread reads
pthread_t g_guiThread;

sigset_t QuitSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
    return set;
}

volatile sig_atomic_t g_caughtOnGuiThread = 0;

// Only a thread started before BlockQuitSignals takes a quit signal itself: it hands it on to
// the GUI thread, which keeps it pending for its signalfd. The GUI thread takes one itself only
// while it lets its children take them (QuitSignalsOpenForChildren), which delivers it after.
// Async-signal-safe.
void HandOnToGuiThread(int sig)
{
    if (g_signals >= 0 && ::pthread_equal(::pthread_self(), g_guiThread)) g_caughtOnGuiThread = sig;
    else ::pthread_kill(g_guiThread, sig);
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

void BlockQuitSignals()
{
    const sigset_t set = QuitSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalsOpenForChildren::QuitSignalsOpenForChildren()
{
    const sigset_t set = QuitSignalSet();
    sigset_t old;
    ::pthread_sigmask(SIG_UNBLOCK, &set, &old);
    wasBlocked_ = sigismember(&old, SIGTERM) == 1;
}

QuitSignalsOpenForChildren::~QuitSignalsOpenForChildren()
{
    if (!wasBlocked_) return;
    BlockQuitSignals();
    if (g_caughtOnGuiThread) {
        g_caughtOnGuiThread = 0;
        PostToMainThread([] { DeliverQuit(); });
    }
}

void InstallQuitSignals()
{
    if (g_signals >= 0) return;
    BlockQuitSignals();
    const sigset_t set = QuitSignalSet();
    g_signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (g_signals < 0) return;
    g_guiThread = ::pthread_self();
    auto* notifier = new QSocketNotifier(g_signals, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        signalfd_siginfo info[8];
        bool any = false;
        while (::read(g_signals, info, sizeof info) > 0) any = true;
        if (any) DeliverQuit();
    });
    struct sigaction sa {};
    sa.sa_handler = HandOnToGuiThread;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    // The session manager asks the program to save before the session ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { DeliverQuit(); });
}

}   // namespace fw
