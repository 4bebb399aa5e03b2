#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fw/gui/Window.h"

// Every suite runs with a real QApplication on the offscreen platform, so widgets,
// fonts and pictures behave as in the program without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sound output keeps its runtime files under XDG_RUNTIME_DIR; without one every test
    // process would leave a folder of its own in /tmp.
    std::string runtimeDir;
    if (!::getenv("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/trovex-run-XXXXXX";
        if (::mkdtemp(dir)) {
            runtimeDir = dir;
            ::setenv("XDG_RUNTIME_DIR", dir, 1);
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Releases that tests left queued (closed windows, finished threads) run now, while the
    // application is whole, instead of inside its teardown.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    fw::ReleaseClosedWindows();
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
    return result;
}
