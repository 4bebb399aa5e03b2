#pragma once

// One new browser window per test, in the temporary world of BrowserStateTest (HOME,
// XDG_CONFIG_HOME and the settings store of the test's own), with the Aqua interface noted as
// the application's start-up notes it.

#include "TrovexWNDStateFixture.h"
#include "browser/TrovexWND.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/Window.h"

class OneWindowTest : public BrowserStateTest {
protected:
    void SetUp() override
    {
        BrowserStateTest::SetUp();
        CarbonModule::SetAquaVar();
        win = fw::New<TrovexWND>(false);
    }
    void TearDown() override
    {
        win = nullptr;
        BrowserStateTest::TearDown();
    }

    fw::Ref<TrovexWND> win;
};
