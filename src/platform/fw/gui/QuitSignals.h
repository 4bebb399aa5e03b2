#pragma once

// SIGTERM, SIGINT and SIGHUP, and the end of the desktop session, quit the program the way
// its Quit command does: the application object receives the "quit" Apple event on the GUI
// thread. Every thread blocks the signals, so none of them takes one: it stays pending for the
// process until the GUI thread's event loop reads it, whichever threads run or wait.

namespace fw {

// Blocks the quit signals in the calling thread and so in every thread it starts from now on.
// main calls it first, before any thread (Qt's included) starts.
void BlockQuitSignals();

// While it lives, the programs the calling thread starts take the quit signals as usual: a
// program started from a thread inherits that thread's blocked signals, and a browser or mail
// program opened for the user must still end on SIGTERM. A quit signal that comes meanwhile is
// kept and delivered once the block is back.
class QuitSignalsOpenForChildren {
public:
    QuitSignalsOpenForChildren();
    ~QuitSignalsOpenForChildren();
    QuitSignalsOpenForChildren(const QuitSignalsOpenForChildren&) = delete;
    QuitSignalsOpenForChildren& operator=(const QuitSignalsOpenForChildren&) = delete;

private:
    bool wasBlocked_ = false;
};

// Starts receiving the quit signals on the GUI thread once; later calls do nothing.
void InstallQuitSignals();

// Delivers "aevt"/"quit" to the application object; when no handler takes it, quits. A modal
// dialog or window that is up is answered as Cancel first, and the quit follows from the
// event loop.
void DeliverQuit();

}   // namespace fw
