/*
 * Checks how answers from the Gestalt query drive CarbonModule's interface flag, the state of two
 * menu items and the system version test. The fixture gives a bare application a small menu bar,
 * so that the accessors have items to find by name. A test injects an answer under "menu" or
 * "sysv", runs the code and reads the outcome; SetAquaVar must come before SetMenus, because the
 * menus follow the flag it sets. The flag and the injected answers outlive a single test, so
 * TearDown puts both back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/CarbonModule.h"
#include "core/MenuAccessors.h"
#include "platform/carbon/Gestalt.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Menu.h"

namespace {

class MenuApp : public fw::Application {};

// An application with an Edit menu holding the preferences item and a Window menu
// holding Bring All To Front, as the application shell builds them.
class CarbonModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and the tests overwrite it, so its value is kept here for TearDown.
        saved_ = CarbonModule::IsOSX;
        app_ = std::make_unique<MenuApp>();
        auto bar = fw::New<fw::MenuBar>();
        auto edit = fw::New<fw::MenuItem>("Edit");
        edit->Name = "EditMenu";
        prefs_ = fw::New<fw::PrefsMenuItem>("Preferences...");
        prefs_->Name = "EditPreferences";
        // Starts disabled so that a later check for an enabled item proves SetMenus switched it
        // on.
        prefs_->Enabled = false;
        edit->Append(prefs_);
        bar->Append(edit);
        auto window = fw::New<fw::MenuItem>("Window");
        window->Name = "WindowMenu";
        bring_ = fw::New<fw::MenuItem>("Bring All To Front");
        bring_->Name = "WindowBringAlltoFront";
        window->Append(bring_);
        bar->Append(window);
        app_->MenuBar = bar;
    }
    void TearDown() override
    {
        // An injected answer left in place would decide the outcome of the next test.
        carbon::ResetGestaltForTesting();
        CarbonModule::IsOSX = saved_;
        app_.reset();
    }

    bool saved_ = false;
    std::unique_ptr<MenuApp> app_;
    fw::Ref<fw::PrefsMenuItem> prefs_;
    fw::Ref<fw::MenuItem> bring_;
};

}   // namespace

TEST_F(CarbonModuleTest, AquaIsDecidedByTheMenuLayoutBit)
{
    // The bit worth 2 decides: 3 (binary 11) and 2 (10) mean Aqua, 1 (01) and 0 (00) do not. Where
    // before and after differ, a SetAquaVar that did nothing would fail the case.
    struct Case {
        std::optional<int32_t> menu;
        bool before;
        bool after;
    } cases[] = {
        {std::nullopt, false, true},   // the platform's own answer
        {3, false, true},
        {2, false, true},
        {1, false, false},   // Menu Manager without the Aqua layout: classic
        {0, true, false},
    };
    for (const auto& c : cases) {
        carbon::ResetGestaltForTesting();
        if (c.menu) carbon::SetGestaltAnswerForTesting("menu", *c.menu);
        CarbonModule::IsOSX = c.before;
        CarbonModule::SetAquaVar();
        EXPECT_EQ(CarbonModule::IsAquaPresent(), c.after) << (c.menu ? *c.menu : -1);
    }
}

TEST_F(CarbonModuleTest, NoAnswerLeavesTheDecisionAsItWas)
{
    // Injecting nullopt makes the query itself go unanswered, unlike a reset, which brings back
    // the platform's own answer.
    carbon::SetGestaltAnswerForTesting("menu", std::nullopt);
    for (bool before : {false, true}) {
        CarbonModule::IsOSX = before;
        CarbonModule::SetAquaVar();
        EXPECT_EQ(CarbonModule::IsAquaPresent(), before);
    }
}

TEST_F(CarbonModuleTest, MenusFollowTheInterface)
{
    // The value 1 lacks the Aqua bit, so this half runs as the classic interface.
    carbon::SetGestaltAnswerForTesting("menu", 1);
    CarbonModule::SetAquaVar();
    CarbonModule::SetMenus();
    EXPECT_TRUE(prefs_->Enabled());
    EXPECT_TRUE(prefs_->Visible());
    EXPECT_FALSE(bring_->Visible());

    // After the reset the platform's answer selects Aqua: the preferences item disappears from the
    // Edit menu but stays enabled.
    carbon::ResetGestaltForTesting();
    CarbonModule::SetAquaVar();
    CarbonModule::SetMenus();
    EXPECT_TRUE(prefs_->Enabled());
    EXPECT_FALSE(prefs_->Visible());
    EXPECT_TRUE(bring_->Visible());
}

TEST_F(CarbonModuleTest, AccessorsFindTheItemsByName)
{
    // Pointers are compared because the accessors must hand back the very item in the menu bar.
    EXPECT_EQ(EditPreferences().get(), prefs_.get());
    EXPECT_EQ(WindowBringAlltoFront().get(), bring_.get());
    // An item of that name that is not a preferences item, or no item at all: nil.
    prefs_->Name = "Other";
    auto plain = fw::New<fw::MenuItem>("Prefs");
    plain->Name = "EditPreferences";
    app_->MenuBar()->Item(0)->Append(plain);
    EXPECT_FALSE(EditPreferences());
    bring_->Name = "Gone";
    EXPECT_FALSE(WindowBringAlltoFront());
}

TEST_F(CarbonModuleTest, TenTwoIsReadFromTheVersionsHexDigits)
{
    // The value is read as hex text: 0x1042 gives "10" and then "4", which passes, while 0x1015
    // gives "10" and then "1", which is too low.
    struct Case {
        std::optional<int32_t> sysv;
        bool expected;
    } cases[] = {
        {std::nullopt, true},                                     // the platform's 0x1049
        {0x1042, true},                                           // 10.4.2
        {0x1020, true},       {0x1015, false}, {0x1100, false},   // "11" then "0": the third digit decides
        {0x10A0, false},                                          // "A" reads as 0
        {0x0922, false},                                          // "922" read as "0922"
        {0x0A42, false},                                          // "A42" read as "0A42": "0A" is 0
        {0x42, false},                                            // "42" gets one "0" only: "04"
        {0x2000, false},      {-1, false},                        // "FFFFFFFF": "FF" is 0
    };
    for (const auto& c : cases) {
        carbon::ResetGestaltForTesting();
        if (c.sysv) carbon::SetGestaltAnswerForTesting("sysv", *c.sysv);
        EXPECT_EQ(CarbonModule::IsTenTwo(), c.expected) << std::hex << (c.sysv ? *c.sysv : 0);
    }
    // A query without an answer counts as older than 10.2.
    carbon::SetGestaltAnswerForTesting("sysv", std::nullopt);
    EXPECT_FALSE(CarbonModule::IsTenTwo());
}
