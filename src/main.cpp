#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}
