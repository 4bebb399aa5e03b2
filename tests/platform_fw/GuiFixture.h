#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/runtime/Application.h"
#include "platform/fw/gui/Menu.h"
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

// Each test gets a fresh application object; windows left open are closed afterwards.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<TestApp>(); }
    void TearDown() override
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        // Let the closed windows' deferred releases run.
        QCoreApplication::processEvents();
        app.reset();
    }
    std::unique_ptr<TestApp> app;
};
