#include <gtest/gtest.h>

#include "platform/fw/values/Ref.h"
#include "support/EventWait.h"
#include "support/LambdaThread.h"

// Under AddressSanitizer (scripts/sanitize.sh address), a frame of a cooperative thread that is
// used after its function returned is reported, across the switches to and from the thread:
// each thread keeps a fake stack of its own, which the fiber switches hand over.

namespace {

#if defined(__SANITIZE_ADDRESS__)
int* volatile gEscaped = nullptr;

// Leaves the address of one of its own locals behind, dead once it returns.
__attribute__((noinline)) void LeaveALocalBehind()
{
    int local = 1;
    gEscaped = &local;
}

void WriteIntoADeadFrameOnAThread()
{
    bool done = false;
    auto thread = fw::New<testsupport::LambdaThread>([&] {
        LeaveALocalBehind();
        fw::Thread::YieldToNextThread();   // the main context runs in between
        *gEscaped = 2;
        done = true;
    });
    thread->Run();
    (void)testsupport::WaitUntil([&] { return done; });
}
#endif

TEST(StackUseAfterReturnDeathTest, AWriteIntoADeadFrameOfACooperativeThreadIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WriteIntoADeadFrameOnAThread(), "stack-use-after-return");
#else
    GTEST_SKIP() << "a check of the AddressSanitizer build (scripts/sanitize.sh address)";
#endif
}

}   // namespace
