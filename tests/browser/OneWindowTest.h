#pragma once

// One new browser window per test, under a temporary HOME and XDG_CONFIG_HOME so that no
// setting or folder of the machine's user takes part.

#include <cstdlib>
#include <optional>
#include <string>

#include "browser/TrovexWND.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

class OneWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        home_.Dir("config");
        setenv("HOME", home_.path().c_str(), 1);
        config_.emplace(home_ / "config");
        win = fw::New<TrovexWND>(false);
    }
    void TearDown() override
    {
        win = nullptr;
        GuiTest::TearDown();
        config_.reset();
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }

    fw::Ref<TrovexWND> win;

private:
    testfs::TempDir home_;
    std::optional<testfs::ConfigHome> config_;
    std::optional<std::string> oldHome_;
};
