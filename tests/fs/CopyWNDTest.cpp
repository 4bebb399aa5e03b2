/*
 * Drives the copy and delete progress window with hand-made progress reports, so its texts, bar
 * and lifetime can be checked without copying or deleting a file. A typical test creates a
 * finder::Operation, ties the window to it with CopyWND::Follow, sends reports and then reads the
 * controls through CopyWND::Instance. Follow has to come before the reports it is meant to show.
 * The window is one instance shared by the whole process, and Instance makes one when none is
 * open, so tests ask InstanceOpen first where opening is in question and leave the window closed
 * for the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

#include "fs/CopyWND.h"
#include "fs/DeletionRun.h"
#include "platform/finder/Operation.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Cursor.h"
#include "support/BlockWatch.h"
#include "support/GuiFixture.h"

namespace {
// Stays null when the application object already exists; otherwise it keeps the one made here
// alive until the process ends, across tests.
std::unique_ptr<fw::Application> gApp;
void EnsureApp()
{
    if (!fw::AppExists()) gApp = std::make_unique<fw::Application>();
}
}   // namespace

TEST(CopyWNDTest, OpensWithItsControlsAndTextsAndTheWaitCursor)
{
    EnsureApp();
    // Clears whatever cursor an earlier test left, so the wait cursor seen below must come from
    // opening the window.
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
    } rows[] = {{w->s1(), "Press Esc or Ctrl+. to stop", 20, 53},
                {w->s2(), "Preparing to copy...", 20, 78},
                {w->s4(), "Items remaining to be copied:", 20, 4},
                {w->s3(), "", 200, 4}};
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
    // The old window is still referenced by w, so its address cannot be reused and differing
    // pointers do mean a new window.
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
        // The count is what remains, total less done: 6 - 1 gives "5", 6 - 4 gives "2". In the
        // Folders phase the line uses the first name given to Follow and the bar stays at 0
        // although one item is done; in the Files phase it uses the second name and the bar takes
        // the done value. The lone byte 0xFF is not valid UTF-8, so it is expected as the three
        // bytes of the replacement character.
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
        // The operation is still alive here, so it is the Finished report that closes the window.
        // The next block sends no such report and relies on its operation being destroyed.
        op.Report(Phase::Finished, 6, 6);
        EXPECT_FALSE(CopyWND::InstanceOpen());
    }
    {
        // One file: the line names it at once and the bar follows its bytes.
        finder::Operation op;
        CopyWND::Follow(op, CopyWND::Purpose::Copy, "Source", "Target");
        op.Report(Phase::Preparing, 0, 0);
        auto w = CopyWND::Instance();
        // With a single file the bar runs to 1000 and shows bytesDone / bytesTotal in thousandths,
        // rounded down: 3 of 6 GiB gives 500, and one byte short of the end gives 999, so 1000
        // means complete. The count still goes by files and stays "1" until done reaches 1.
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
        // Longer than the delay before a deletion's window may show. Sleeping handles no events,
        // so it is the next report that opens the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        op.Report(Phase::Deleting, 12, 40, "later");
        ASSERT_TRUE(CopyWND::InstanceOpen());
        auto w = CopyWND::Instance();
        EXPECT_EQ(std::string(w->Title), "Delete");
        EXPECT_EQ(std::string(w->s1()->Text), "Press Esc or Ctrl+. to stop");
        EXPECT_EQ(std::string(w->s4()->Text), "Items deleted:");
        EXPECT_EQ(std::string(w->s2()->Text), "Deleting later");
        // A deletion counts upwards: the label shows the 12 done, where a copy would show the 28
        // remaining.
        EXPECT_EQ(std::string(w->s3()->Text), "12");
        EXPECT_EQ(w->bar()->Value(), 12);
        EXPECT_EQ(w->bar()->Maximum(), 40);
    }
    EXPECT_FALSE(CopyWND::InstanceOpen()) << "the window closes when its operation ends";
}

// The count has room beside its label for any count a window shows, in both purposes.
TEST(CopyWNDTest, TheCountShowsWholeBesideItsLabel)
{
    EnsureApp();
    for (auto purpose : {CopyWND::Purpose::Copy, CopyWND::Purpose::Delete}) {
        auto w = CopyWND::Instance();
        w->SetPurpose(purpose);
        SCOPED_TRACE(std::string(w->s4()->Text));
        // Measures with the label's own font, so the width compared is that of the text as this
        // label draws it.
        auto advance = [](const fw::Ref<fw::StaticText>& label, const std::string& text) {
            return label->widget()->fontMetrics().horizontalAdvance(QString::fromStdString(text));
        };
        EXPECT_LE(advance(w->s4(), w->s4()->Text()), w->s4()->Width());
        EXPECT_LE(w->s4()->Left() + w->s4()->Width(), w->s3()->Left());
        // The second count is the largest unsigned 32-bit value, ten digits wide.
        for (const std::string count : {"300000", "4294967295"})
            EXPECT_LE(advance(w->s3(), count), w->s3()->Width()) << count;
        w->Close();
    }
}

// The deletions of one run, each counting from nought as its operation does: one window shows
// them all, the count goes on from one to the next and only rises, and the bar has no total
// (it is indeterminate) until the last deletion knows its own, then shows the run's whole.
TEST(CopyWNDTest, ADeletionRunCountsOnAndItsBarKnowsItsTotalLast)
{
    EnsureApp();
    using Phase = finder::OperationProgress::Phase;
    // Finished deletions are added to the current one: 50 + 5 gives "55", 50 + 30 gives "80", then
    // 80 + 20 gives "100" with a maximum of 80 + 100 = 180. A maximum of 0 stands for the bar
    // without a total.
    struct Row {
        int deletion;
        Phase phase;
        size_t done, total;
        std::string count;   // "" : the window is not checked
        int32_t value, maximum;
        bool open;
    } rows[] = {
        {0, Phase::Deleting, 40, 0, "40", 0, 0, true},
        {0, Phase::Finished, 50, 50, "", 0, 0, true},
        {1, Phase::Deleting, 5, 0, "55", 0, 0, true},
        {1, Phase::Deleting, 30, 30, "80", 0, 0, true},   // its total, not the run's
        {1, Phase::Finished, 30, 30, "", 0, 0, true},
        {2, Phase::Deleting, 1, 0, "81", 0, 0, true},
        {2, Phase::Deleting, 20, 100, "100", 100, 180, true},
        {2, Phase::Deleting, 100, 100, "180", 180, 180, true},
        {2, Phase::Finished, 100, 100, "", 0, 0, false},
    };
    // Told the number of deletions up front, which is how the last can be recognised. Declared
    // before op, so it outlives the operations that refer to it.
    DeletionRun run(3);
    std::unique_ptr<finder::Operation> op;
    int current = -1;
    fw::Ref<CopyWND> first;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.deletion) + " " + std::to_string(r.done));
        if (r.deletion != current) {
            // Replacing the pointer destroys the previous operation; the window must survive that,
            // unlike one that follows a single operation.
            op = std::make_unique<finder::Operation>();
            CopyWND::Follow(*op, run);
            current = r.deletion;
        }
        // These warm-up reports have nought done, so they add nothing to the count of 40 expected
        // from the first row.
        if (!first) {
            // The window shows once the run has gone on for its delay.
            while (!CopyWND::InstanceOpen()) op->Report(Phase::Deleting, 0, 0, "early");
            first = CopyWND::Instance();
        }
        op->Report(r.phase, r.done, r.total, "item");
        ASSERT_EQ(CopyWND::InstanceOpen(), r.open);
        // Going on would call Instance, which would open a fresh window after the run had closed
        // its own.
        if (!r.open) break;
        EXPECT_EQ(CopyWND::Instance().get(), first.get()) << "one window for the run";
        if (r.count.empty()) continue;
        EXPECT_EQ(std::string(first->s3()->Text), r.count);
        EXPECT_EQ(first->bar()->Maximum(), r.maximum);
        EXPECT_EQ(first->bar()->Value(), r.value);
    }
    // Closing at the end of the run must not be taken for the user stopping it.
    EXPECT_FALSE(run.Stopped());
}

// The progress window of an operation started from a modal window (a tool window's run) is not
// held blocked by that window, whatever its modality: its close box reaches it and stops the
// operation.
TEST(CopyWNDTest, TheModalWindowARunStartedFromLeavesItsProgressWindowFree)
{
    EnsureApp();
    using Phase = finder::OperationProgress::Phase;
    for (const bool applicationModal : {false, true}) {
        SCOPED_TRACE(applicationModal ? "application modal" : "window modal");
        auto browser = fw::New<EmptyWindow>(400, 300);
        auto tool = fw::New<EmptyWindow>(300, 200);
        // Without an owner the tool window is modal to the whole application; with browser as
        // owner it blocks that window. The call returns at once, so the operation below runs while
        // the tool window is still modal.
        tool->ShowModalReturning(applicationModal ? nullptr : browser.get());
        testsupport::BlockWatch blocks;
        finder::Operation op;
        CopyWND::Follow(op, CopyWND::Purpose::Copy, "Source", "Target");
        op.Report(Phase::Preparing, 0, 0);
        ASSERT_TRUE(CopyWND::InstanceOpen());
        QWindow* progress = CopyWND::Instance()->host()->windowHandle();
        ASSERT_TRUE(progress);
        EXPECT_FALSE(blocks.Blocked(progress)) << "Qt drops the close box of a blocked window";
        // A posted event waits until events are processed, and Qt then deletes it, hence the new.
        // Nothing here runs an event loop, so the Stopped call below has to deliver the close;
        // asking InstanceOpen before it would still find the window open.
        QCoreApplication::postEvent(progress, new QCloseEvent);
        EXPECT_TRUE(op.Stopped());
        EXPECT_FALSE(CopyWND::InstanceOpen());
        // Ends the modal state before its owner goes, so the second pass starts with no window
        // blocked.
        tool->Close();
        browser->Close();
    }
}
