#pragma once

// SIGTERM, SIGINT and SIGHUP, and the end of the desktop session, quit the program the way
// its Quit command does: the application object receives the "quit" Apple event on the GUI
// thread. The signal handlers only write to a pipe that the event loop reads.

namespace fw {

// Installs the handlers once; later calls do nothing.
void InstallQuitSignals();

// Delivers "aevt"/"quit" to the application object; when no handler takes it, quits. A modal
// dialog or window that is up is answered as Cancel first, and the quit follows from the
// event loop.
void DeliverQuit();

}   // namespace fw
