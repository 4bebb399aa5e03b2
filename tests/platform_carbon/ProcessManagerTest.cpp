#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <vector>

#include "platform/carbon/ProcessManager.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/MemoryBlock.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"

using namespace carbon;
using testsupport::WaitUntil;

namespace {

// Three framework windows and one window of another kind (a tool window of the program).
class ProcessManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) windows.push_back(fw::New<EmptyWindow>(200, 100));
        other.resize(100, 50);
        other.show();
    }
    void TearDown() override
    {
        for (auto& w : windows) w->Close();
        other.hide();
        QCoreApplication::processEvents();
    }
    // Gives the focus to the other window, as when the user clicked it.
    void FocusOther()
    {
        other.activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }, 2000));
    }
    std::vector<fw::Ref<fw::Window>> Order() const
    {
        std::vector<fw::Ref<fw::Window>> order;
        for (int32_t i = 0; i < fw::WindowCount(); ++i) order.push_back(fw::WindowAt(i));
        return order;
    }

    std::vector<fw::Ref<EmptyWindow>> windows;
    QWidget other;
};

}   // namespace

TEST_F(ProcessManagerTest, FrontProcessIsThisOneWhileItHasTheFocus)
{
    FocusOther();
    ProcessSerialNumber psn{7, 7};
    EXPECT_EQ(GetFrontProcess(&psn), kNoErr);
    EXPECT_EQ(psn.highLongOfPSN, 0u);
    EXPECT_EQ(psn.lowLongOfPSN, static_cast<uint32_t>(::getpid()));

    // No window of ours has the focus: another application is in front, and it cannot be named.
    for (auto& w : windows) w->Hide();
    other.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetFrontProcess(&psn), procNotFound);
    EXPECT_EQ(psn.lowLongOfPSN, static_cast<uint32_t>(kNoProcess));
    EXPECT_EQ(GetFrontProcess(static_cast<ProcessSerialNumber*>(nullptr)), kParamErr);
}

// The Window menu's Bring All To Front: GetFrontProcess into an 8-byte buffer, then
// SetFrontProcess with it. The framework windows keep their order and the front one is active.
TEST_F(ProcessManagerTest, BringingThisProcessForwardActivatesItsFrontWindow)
{
    windows[1]->BringToFront();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == windows[1]->content()->window(); }, 2000));
    const auto order = Order();
    ASSERT_EQ(order.front().get(), windows[1].get());
    FocusOther();

    auto buffer = fw::New<fw::MemoryBlock>(8);
    ASSERT_EQ(GetFrontProcess(*buffer), kNoErr);
    EXPECT_EQ(SetFrontProcess(*buffer), kNoErr);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == windows[1]->content()->window(); }, 2000));
    EXPECT_EQ(Order(), order);

    // kCurrentProcess names this process too.
    FocusOther();
    const ProcessSerialNumber current{0, kCurrentProcess};
    EXPECT_EQ(SetFrontProcess(&current), kNoErr);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == windows[1]->content()->window(); }, 2000));
}

TEST_F(ProcessManagerTest, AnotherProcessCannotBeBroughtForward)
{
    FocusOther();
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    const ProcessSerialNumber others[] = {
        {0, pid + 1},
        {1, pid},
        {0, kNoProcess},
        {0, kSystemProcess},
    };
    for (const ProcessSerialNumber& psn : others) {
        EXPECT_EQ(SetFrontProcess(&psn), procNotFound) << psn.highLongOfPSN << "," << psn.lowLongOfPSN;
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &other) << psn.highLongOfPSN << "," << psn.lowLongOfPSN;
    }
    EXPECT_EQ(SetFrontProcess(static_cast<const ProcessSerialNumber*>(nullptr)), kParamErr);
    auto shortBuffer = fw::New<fw::MemoryBlock>(4);
    EXPECT_EQ(GetFrontProcess(*shortBuffer), kParamErr);
    EXPECT_EQ(SetFrontProcess(*shortBuffer), kParamErr);
}
