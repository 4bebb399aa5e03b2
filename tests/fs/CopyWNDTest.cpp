#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "fs/CopyWND.h"
#include "platform/finder/Operation.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Cursor.h"

namespace {
std::unique_ptr<fw::Application> gApp;
void EnsureApp()
{
    if (!fw::AppExists()) gApp = std::make_unique<fw::Application>();
}
}  // namespace

TEST(CopyWNDTest, OpensWithItsControlsAndTextsAndTheWaitCursor)
{
    EnsureApp();
    fw::App().MouseCursor = fw::Ref<fw::Cursor>();
    auto w = CopyWND::Instance();
    EXPECT_TRUE(CopyWND::InstanceOpen());
    EXPECT_EQ(CopyWND::Instance().get(), w.get()) << "one window at a time";
    EXPECT_EQ(std::string(w->Title), "Copy");
    EXPECT_EQ(w->Width(), 299);
    EXPECT_EQ(w->Height(), 115);
    struct Row {
        fw::Ref<fw::StaticText> c;
        std::string text;
        int left, top;
    } rows[] = {{w->s1(), "Press Ctrl+. or Esc to stop", 20, 53},
                {w->s2(), "Preparing to copy...", 20, 78},
                {w->s4(), "Items remaining to be copied:", 20, 4},
                {w->s3(), "", 247, 4}};
    for (auto& r : rows) {
        ASSERT_TRUE(r.c);
        EXPECT_EQ(std::string(r.c->Text), r.text);
        EXPECT_EQ(r.c->Left(), r.left);
        EXPECT_EQ(r.c->Top(), r.top);
    }
    EXPECT_EQ(w->s3()->TextAlign(), fw::StaticText::kAlignRight);
    EXPECT_EQ(w->bar()->Maximum(), 100);
    EXPECT_EQ(w->bar()->Value(), 0);
    EXPECT_TRUE(fw::App().MouseCursor()) << "the wait cursor shows while the window is open";
    EXPECT_EQ(fw::App().MouseCursor().get(), fw::Cursors::Wait().get());
    w->Close();
    EXPECT_FALSE(CopyWND::InstanceOpen());
    EXPECT_FALSE(fw::App().MouseCursor()) << "closing restores the default cursor";
    auto again = CopyWND::Instance();
    EXPECT_NE(again.get(), w.get());
    again->Close();
}

// The window follows an operation's progress reports: what each phase shows, and when it
// closes. A deletion has its own title and texts, and shows no window in its first moments.
TEST(CopyWNDTest, FollowsTheProgressOfACopyAndOfADeletion)
{
    EnsureApp();
    using Phase = finder::OperationProgress::Phase;
    {
        finder::Operation op;
        CopyWND::Follow(op, CopyWND::Purpose::Copy, "Source", "Target");
        op.Report(Phase::Preparing, 0, 0);
        ASSERT_TRUE(CopyWND::InstanceOpen());
        auto w = CopyWND::Instance();
        struct Row {
            Phase phase;
            size_t done, total;
            std::string name, s2, s3;
            int32_t barValue, barMax;
        } rows[] = {
            {Phase::Folders, 1, 6, "sub", "Copying sub to Source", "5", 0, 6},
            {Phase::Files, 4, 6, "f\xff", "Copying f\xEF\xBF\xBD to Target", "2", 4, 6},
            {Phase::Files, 6, 6, "g", "Copying g to Target", "0", 6, 6},
        };
        for (auto& r : rows) {
            SCOPED_TRACE(r.s2);
            op.Report(r.phase, r.done, r.total, r.name);
            EXPECT_EQ(std::string(w->Title), "Copy");
            EXPECT_EQ(std::string(w->s2()->Text), r.s2);
            EXPECT_EQ(std::string(w->s3()->Text), r.s3);
            EXPECT_EQ(w->bar()->Value(), r.barValue);
            EXPECT_EQ(w->bar()->Maximum(), r.barMax);
        }
        op.Report(Phase::Finished, 6, 6);
        EXPECT_FALSE(CopyWND::InstanceOpen());
    }
    {
        // One file: the line names it at once and the bar follows its bytes.
        finder::Operation op;
        CopyWND::Follow(op, CopyWND::Purpose::Copy, "Source", "Target");
        op.Report(Phase::Preparing, 0, 0);
        auto w = CopyWND::Instance();
        struct Row {
            size_t done;
            int64_t bytesDone, bytesTotal;
            int32_t barValue;
            std::string s3;
        } rows[] = {
            {0, 0, int64_t(6) << 30, 0, "1"},
            {0, int64_t(3) << 30, int64_t(6) << 30, 500, "1"},   // past what an Int32 holds
            {0, (int64_t(6) << 30) - 1, int64_t(6) << 30, 999, "1"},
            {1, int64_t(6) << 30, int64_t(6) << 30, 1000, "0"},
        };
        for (auto& r : rows) {
            SCOPED_TRACE(r.bytesDone);
            finder::OperationProgress p{Phase::Files, r.done, 1, "big.iso"};
            p.bytesDone = r.bytesDone;
            p.bytesTotal = r.bytesTotal;
            op.Report(p);
            EXPECT_EQ(std::string(w->s2()->Text), "Copying big.iso to Target");
            EXPECT_EQ(std::string(w->s3()->Text), r.s3);
            EXPECT_EQ(w->bar()->Maximum(), 1000);
            EXPECT_EQ(w->bar()->Value(), r.barValue);
        }
    }
    {
        finder::Operation op;
        CopyWND::Follow(op, CopyWND::Purpose::Delete);
        op.Report(Phase::Deleting, 1, 40, "early");
        EXPECT_FALSE(CopyWND::InstanceOpen()) << "a quick deletion shows no window";
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        op.Report(Phase::Deleting, 12, 40, "later");
        ASSERT_TRUE(CopyWND::InstanceOpen());
        auto w = CopyWND::Instance();
        EXPECT_EQ(std::string(w->Title), "Delete");
        EXPECT_EQ(std::string(w->s1()->Text), "Press Ctrl+. or Esc to stop");
        EXPECT_EQ(std::string(w->s4()->Text), "Items deleted:");
        EXPECT_EQ(std::string(w->s2()->Text), "Deleting later");
        EXPECT_EQ(std::string(w->s3()->Text), "12");
        EXPECT_EQ(w->bar()->Value(), 12);
        EXPECT_EQ(w->bar()->Maximum(), 40);
    }
    EXPECT_FALSE(CopyWND::InstanceOpen()) << "the window closes when its operation ends";
}
