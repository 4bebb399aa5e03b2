#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/FileFixture.h"
#include "support/RealDisplay.h"

// The real program as a child process on a real X display with a window manager, which places
// windows as the offscreen platform never does. What it saved is read from its settings document.
namespace {

using testsupport::RealDisplay;
using Place = RealDisplay::Place;

constexpr int kScreenWidth = 1280, kScreenHeight = 900;
constexpr auto kPatience = std::chrono::seconds(30);

// Waits until `done` answers true, at most `patience`; answers whether it did.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds patience = kPatience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class RestoredPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CI installs what scripts/deps.sh names, so there a missing tool is a fault of the setup.
        if (const std::string missing = RealDisplay::MissingTools(); !missing.empty()) {
            if (const char* ci = std::getenv("CI"); ci && *ci)
                FAIL() << "needs " << missing << ", which scripts/deps.sh installs";
            GTEST_SKIP() << "needs " << missing;
        }
        binary_ = QCoreApplication::applicationDirPath().toStdString() + "/trovex";
        ASSERT_TRUE(testfs::Exists(binary_)) << binary_;
        display_.emplace(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(display_->Ready()) << display_->Why();
    }
    void TearDown() override
    {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the program on the display with the folders of `dir`, and answers the browser
    // window once the window manager shows it.
    std::optional<std::string> Start(const testfs::TempDir& dir)
    {
        for (const char* sub : {"home", "config", "data"})
            if (!dir.Exists(sub)) dir.Dir(sub);
        if (!dir.Exists("runtime")) dir.Dir("runtime", 0700);
        pid_ = testfs::StartProgram({"env", "-u", "WAYLAND_DISPLAY", "HOME=" + dir / "home",
                                     "XDG_CONFIG_HOME=" + dir / "config", "XDG_DATA_HOME=" + dir / "data",
                                     "XDG_RUNTIME_DIR=" + dir / "runtime", "DISPLAY=" + display_->Name(),
                                     "QT_QPA_PLATFORM=xcb", binary_});
        std::optional<std::string> window;
        WaitFor([&] {
            window = display_->ShownWindowOf(pid_);
            return window || ::waitpid(pid_, nullptr, WNOHANG) != 0;
        });
        return window;
    }

    // Quits the program as the session's end does; answers its exit status (-1: still running).
    int Quit()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The window's place once it lies at `left`, `top`, or as it lies when it does not get there.
    std::optional<Place> PlaceOnceAt(const std::string& window, int left, int top)
    {
        std::optional<Place> place;
        WaitFor(
            [&] {
                place = display_->PlaceOf(window);
                return place && place->left == left && place->top == top;
            },
            std::chrono::seconds(10));
        return place;
    }

    // The bounds the settings document of `dir` keeps for its one browser window: left, top,
    // width, height; empty when it keeps none.
    static std::vector<int> SavedBounds(const testfs::TempDir& dir)
    {
        const std::string doc = dir.Read("config/com.quenbrook.trovex.xml");
        std::vector<int> bounds;
        for (const std::string name : {"left", "top", "width", "height"}) {
            const size_t at = doc.find("<" + name + ">");
            if (at == std::string::npos) return {};
            bounds.push_back(std::atoi(doc.c_str() + at + name.size() + 2));
        }
        return bounds;
    }

    std::optional<RealDisplay> display_;

private:
    std::string binary_;
    pid_t pid_ = -1;
};

// A window the user put anywhere on the screen comes back exactly there, restart after restart,
// and the settings keep the same bounds: its client area at the screen's top left corner (the
// left edge, and the top of the available area, with the title bar above it), its frame at
// that corner, a place in the middle, and its frame at the bottom right corner.
TEST_F(RestoredPlaceTest, AWindowComesBackWhereItWasAfterEachRestart)
{
    struct Case {
        const char* name;
        std::function<std::pair<int, int>(const Place&)> where;   // the client area's top left
    } cases[] = {
        {"client area at the top left", [](const Place&) { return std::pair(0, 0); }},
        {"frame at the top left", [](const Place& p) { return std::pair(p.frameLeft, p.frameTop); }},
        {"in the middle", [](const Place&) { return std::pair(150, 150); }},
        {"frame at the bottom right",
         [](const Place& p) {
             return std::pair(kScreenWidth - p.width - p.frameRight, kScreenHeight - p.height - p.frameBottom);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfs::TempDir dir;
        const std::optional<std::string> first = Start(dir);
        ASSERT_TRUE(first) << "no window shown";
        const std::optional<Place> shown = display_->PlaceOf(*first);
        ASSERT_TRUE(shown);
        const auto [left, top] = c.where(*shown);
        ASSERT_TRUE(display_->Move(*first, left, top));
        const std::optional<Place> moved = PlaceOnceAt(*first, left, top);
        ASSERT_TRUE(moved && moved->left == left && moved->top == top) << "the window manager did not move it";
        ASSERT_EQ(Quit(), 0);
        const std::vector<int> saved = SavedBounds(dir);
        ASSERT_EQ(saved.size(), 4u);
        EXPECT_EQ(saved[0], left);

        for (int restart = 1; restart <= 3; ++restart) {
            SCOPED_TRACE(testing::Message() << "restart " << restart);
            const std::optional<std::string> window = Start(dir);
            ASSERT_TRUE(window) << "no window shown";
            const std::optional<Place> place = PlaceOnceAt(*window, left, top);
            ASSERT_TRUE(place);
            EXPECT_EQ(place->left, left);
            EXPECT_EQ(place->top, top);
            EXPECT_EQ(place->width, moved->width);
            EXPECT_EQ(place->height, moved->height);
            ASSERT_EQ(Quit(), 0);
            EXPECT_EQ(SavedBounds(dir), saved);
        }
    }
}

}   // namespace
