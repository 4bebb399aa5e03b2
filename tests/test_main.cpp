#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// Every suite runs with a real QApplication on the offscreen platform, so widgets,
// fonts and pictures behave as in the program without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
