/*
 * Tests four things the framework offers at run time: the call stack an exception carries, how
 * Guarded hands an escaped exception to the application, the replaceable source behind Rnd, and
 * how a program finds its own file. The exception tests compare stacks taken at the throw with
 * those seen by the app's handler. The last two tests form a pair: one copies this test program
 * under a new name and runs the other inside the copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Random.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

namespace {

// Calls itself down to zero before throwing; noinline keeps it a function apart from the test that
// calls it.
[[gnu::noinline]] void ThrowFromHere(int depth)
{
    if (depth > 0) return ThrowFromHere(depth - 1);
    throw fw::OutOfBoundsException("deep");
}

TEST(ExceptionStack, TakenWhereTheExceptionIsMadeAndBounded)
{
    try {
        ThrowFromHere(3);
        FAIL() << "nothing thrown";
    } catch (fw::RuntimeException& e) {
        const std::vector<std::string> stack = e.Stack();
        ASSERT_FALSE(stack.empty());
        EXPECT_LE(stack.size(), size_t(fw::RuntimeException::kMaxStackFrames));
        for (const std::string& frame : stack) EXPECT_FALSE(frame.empty());
        // A copy keeps the same stack; reading it twice gives the same texts.
        fw::RuntimeException copy = e;
        // The copy is of the base type, so the stack has to live in RuntimeException itself.
        EXPECT_EQ(copy.Stack(), stack);
        EXPECT_EQ(e.Stack(), stack);
    }
    // A deep call chain is cut at the bound.
    std::function<void(int)> deep = [&](int n) {
        if (n > 0) return deep(n - 1);
        fw::RuntimeException e("deep");
        EXPECT_EQ(e.Stack().size(), size_t(fw::RuntimeException::kMaxStackFrames));
    };
    // The exact count in the lambda needs a chain longer than kMaxStackFrames, so 200 must stay
    // above that bound.
    deep(200);
}

TEST(ExceptionStack, ForgottenStackIsEmpty)
{
    fw::NilObjectException e("x");
    e.ForgetStack();
    EXPECT_TRUE(e.Stack().empty());
}

// A standard exception turned into the framework's at report time carries no stack: it would
// only tell where it was reported.
class StackRecordingApp : public TestApp {
public:
    // Both vectors grow together in the handler, so one index names the same report in each.
    std::vector<std::string> messages;
    std::vector<size_t> stacks;
    bool Event_UnhandledException(fw::RuntimeException& e) override
    {
        messages.push_back(e.Message);
        stacks.push_back(e.Stack().size());
        return true;
    }
};

TEST(ExceptionStack, AStandardExceptionIsReportedWithoutAStack)
{
    // Guarded is given no app, yet its reports reach this object, so it is built first.
    StackRecordingApp app;
    EXPECT_FALSE(fw::Guarded([] { throw std::runtime_error("standard"); }));
    EXPECT_FALSE(fw::Guarded([] { throw fw::IOException("ours"); }));
    ASSERT_EQ(app.messages, (std::vector<std::string>{"standard", "ours"}));
    EXPECT_EQ(app.stacks[0], 0u);
    EXPECT_GT(app.stacks[1], 0u);
}

TEST(RndSeam, ScriptedValuesAndSeedsRepeat)
{
    std::vector<double> script = {0.0, 0.5, 0.999};
    size_t next = 0;
    fw::SetRndSourceForTesting([&] { return script[next++ % script.size()]; });
    EXPECT_EQ(fw::Rnd(), 0.0);
    EXPECT_EQ(fw::Rnd(), 0.5);
    EXPECT_EQ(fw::Rnd(), 0.999);
    // The lambda refers to script and next, so it is removed before they go out of scope.
    fw::SetRndSourceForTesting(nullptr);

    fw::SetRndSeedForTesting(42);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(fw::Rnd());
    fw::SetRndSeedForTesting(42);
    for (int i = 0; i < 5; ++i) {
        const double v = fw::Rnd();
        EXPECT_EQ(v, first[size_t(i)]);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

// Run as a renamed copy by the test below: prints the name it finds for itself.
TEST(ExecutableFile, NamesTheRunningFile)
{
    TestApp app;
    fw::Ref<fw::FolderItem> self = app.ExecutableFile();
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->Exists());
    EXPECT_EQ(self->NativePath(), fw::ExecutablePath());
    // The brackets let the other test match the whole name; both texts must change together.
    std::printf("executable name=[%s]\n", self->DisplayName().c_str());
}

TEST(ExecutableFile, ARenamedProgramShowsItsNewName)
{
    testfs::TempDir dir;
    const std::string copy = dir.path() + "/Renamed Tool";
    ASSERT_EQ(testfs::RunProgram({"cp", fw::ExecutablePath(), copy}), 0);
    std::string output;
    // The filter keeps the copy from running this test too, which would copy and start itself
    // without end.
    ASSERT_EQ(testfs::RunProgram({copy, "--gtest_filter=ExecutableFile.NamesTheRunningFile"}, &output), 0) << output;
    EXPECT_NE(output.find("executable name=[Renamed Tool]"), std::string::npos) << output;
}

}   // namespace
