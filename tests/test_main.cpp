#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/MakerSite.h"
#include "core/MGlobals.h"
#include "platform/fw/gui/KeptLooks.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/LocalWebServer.h"

namespace {

// A window a test leaves open lives on, out of a leak checker's sight, and shows in the tests
// after it: each test closes what it opened, and one that does not fails the run by name.
class WindowsLeftOpen : public ::testing::EmptyTestEventListener {
public:
    std::vector<std::string> tests;

private:
    int32_t before_ = 0;
    void OnTestStart(const ::testing::TestInfo&) override { before_ = fw::WindowCount(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (fw::WindowCount() > before_) tests.push_back(std::string(test.test_suite_name()) + "." + test.name());
    }
};

}   // namespace

// Every suite runs with a real QApplication on the offscreen platform, so widgets,
// fonts and pictures behave as in the program without a display.
int main(int argc, char** argv)
{
    // As the program does: a test of the quit signals finds every thread blocking them.
    fw::BlockQuitSignals();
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
    // No test reaches the maker's real host: an update check left on the default address asks
    // a loopback port where nothing listens, and fails at once.
    MakerSite::SetDefaultVersionDocumentURLForTesting(testsupport::kUnreachableVersionDocumentURL);
    // A window is made on its folder whatever the machine's load: the tests of a folder whose
    // disk does not answer ask for the window that looks for it themselves.
    MGlobals::StartPatienceMs = -1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovex"));
    QApplication::setOrganizationDomain(QStringLiteral("quenbrook.com"));
    // The program's style over Qt's, as the program puts it.
    fw::gui::InstallWindowsStyle();
    ::testing::InitGoogleTest(&argc, argv);
    auto* leftOpen = new WindowsLeftOpen;   // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(leftOpen);
    int result = RUN_ALL_TESTS();
    for (const std::string& test : leftOpen->tests) {
        std::fprintf(stderr, "%s left a window open\n", test.c_str());
        result = 1;
    }
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
        if (fw::Ref<fw::Window> w = fw::WindowAt(i)) w->Close();
    // Releases that tests left queued (closed windows, finished threads) run now, while the
    // application is whole, instead of inside its teardown.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    fw::ReleaseClosedWindows();
    // No worker runs on, or ends, while the statics go: the work left ends, and the workers
    // that the tests' application objects left waiting end now.
    fw::AwaitWorkerThreads(std::chrono::seconds(5));
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
    return result;
}
