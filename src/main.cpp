#include <QApplication>

#include "platform/fw/runtime/Application.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    // The program decides when to quit (its Quit item, the last window is no reason).
    QApplication::setQuitOnLastWindowClosed(false);
    fw::Application app;
    return app.Run();
}
