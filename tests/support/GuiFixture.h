#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/gui/Window.h"

// An application object whose events the tests can observe and steer.
class TestApp : public fw::Application {
public:
    std::function<void()> onEnable;
    std::function<bool()> onCancelClose;
    std::vector<std::string> log;
    void Event_EnableMenuItems() override
    {
        log.push_back("app.enable");
        if (onEnable) onEnable();
    }
    bool Event_CancelClose() override { return onCancelClose ? onCancelClose() : false; }
    void Event_Close() override { log.push_back("app.close"); }
};

// A window of a given content size that tests fill with Put.
class EmptyWindow : public fw::Window {
public:
    EmptyWindow(int32_t width, int32_t height) : width_(width), height_(height) { Construct(); }

protected:
    void Layout() override
    {
        Width = width_;
        Height = height_;
    }

private:
    int32_t width_, height_;
};

// A new control of kind T at a rectangle of the window (or of a container control in it).
template <class T>
fw::Ref<T> Put(fw::Window& w, int32_t left, int32_t top, int32_t width, int32_t height,
               fw::RectControl* container = nullptr)
{
    auto c = fw::New<T>();
    c->Left = left;
    c->Top = top;
    c->Width = width;
    c->Height = height;
    w.AddControl(c, container);
    return c;
}

// Closes every window still open and lets the closed windows' deferred releases run.
inline void CloseAllWindows()
{
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
        if (auto w = fw::WindowAt(i)) w->Close();
    QCoreApplication::processEvents();
}

// A fixture member that closes the windows a test left open when the test ends (declare it
// last, so it goes first).
struct WindowsClosedAtEnd {
    WindowsClosedAtEnd() = default;
    WindowsClosedAtEnd(const WindowsClosedAtEnd&) = delete;
    WindowsClosedAtEnd& operator=(const WindowsClosedAtEnd&) = delete;
    ~WindowsClosedAtEnd() { CloseAllWindows(); }
};

// A menu bar holding the Edit menu's "Select All" item (EditSelectAll), which the application
// shell owns, so that text fields' Select All can be chosen and enabled.
inline void InstallEditSelectAll(fw::Application& app)
{
    auto bar = fw::New<fw::MenuBar>();
    auto edit = fw::New<fw::MenuItem>("Edit");
    edit->Name = "EditMenu";
    bar->Append(edit);
    auto all = fw::New<fw::MenuItem>("Select All");
    all->Name = "EditSelectAll";
    all->AutoEnable = false;
    edit->Append(all);
    app.MenuBar = bar;
}

// Each test gets a fresh application object; windows left open are closed afterwards.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<TestApp>(); }
    void TearDown() override
    {
        CloseAllWindows();
        app.reset();
    }
    std::unique_ptr<TestApp> app;
};
