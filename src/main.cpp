#include <QApplication>

#include "app/Startup.h"
#include "platform/fw/gui/KeptLooks.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/runtime/HeapPages.h"

int main(int argc, char** argv)
{
    fw::HeapPages::UseHugePages();
    fw::BlockQuitSignals();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    // The program decides when to quit (its Quit item, the last window is no reason).
    QApplication::setQuitOnLastWindowClosed(false);
    fw::gui::InstallWindowsStyle();
    return RunTrovex();
}
