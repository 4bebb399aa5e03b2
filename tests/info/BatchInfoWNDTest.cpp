/*
 * Drives the batch changer window through its controls, with a recording host in place of the
 * browser and a hook that answers the modal date editor. BatchInfoWND::Instance() gives the same
 * window while it is open and a new, empty one after it closes, so tests that go round several
 * cases close it at the end of each. Setting a menu row or a check box in code takes effect at
 * once, and pushing OK carries out the whole change before it returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "controls/EDateWND.h"
#include "core/WindowManager.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Date.h"
#include "strings/Localization.h"
#include "support/FileFixture.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"
#include "support/LambdaThread.h"
#include "support/RecordingHost.h"
#include "support/TestHarness.h"

namespace {

using fw::Ref;

// The window list, the modal hook and the clock are shared by the whole process, so the fixture
// resets them to keep one test's state out of the next.
class BatchInfoWNDTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        WindowManager::ResetForTesting();
        // The app comes from GuiTest, so this has to follow its SetUp.
        InstallEditSelectAll(*app);
    }
    void TearDown() override
    {
        // The hooks can hold references to locals of the finished test, so they are removed before
        // anything can call them again.
        fw::test::OnModal(nullptr);
        fw::SetNowForTesting(nullptr);
        GuiTest::TearDown();
        WindowManager::ResetForTesting();
    }
    bool Listed(fw::Window& w)
    {
        for (const auto& entry : WindowManager::WindowList())
            if (entry.get() == &w) return true;
        return false;
    }
    // The date editor answers with `user` while the batch window asks it.
    void OnEditor(std::function<void(EDateWND&)> user)
    {
        // The function is copied into the hook, as the hook stays in place after this call. A
        // modal window of another kind fails the test here rather than being answered by mistake.
        fw::test::OnModal([user](fw::Window& w) {
            auto* editor = dynamic_cast<EDateWND*>(&w);
            ASSERT_NE(editor, nullptr);
            user(*editor);
        });
    }
    static void PressEditorOK(EDateWND& e) { e.PushButton1()->Push(); }
    static void PressEditorCancel(EDateWND& e) { e.PushButton2()->Push(); }
};

TEST_F(BatchInfoWNDTest, AFreshWindowStartsEmptyWithItsMenusFilled)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    EXPECT_EQ(w->Title(), Localization::kBatchInfoChanger());
    EXPECT_EQ(w->Width(), 321);
    EXPECT_EQ(w->Height(), 447);
    for (const auto& f : {w->fName(), w->rfield(), w->fcom(), w->Fmactype(), w->fmaccreator()})
        EXPECT_EQ(f->Text(), "");
    for (const auto& c : {w->c1(), w->fvisible(), w->flocked(), w->ChangeTypeCHk()}) EXPECT_FALSE(c->Value());
    // The first name operation is a replacement, so its field is enabled from the start; the flags
    // and codes wait for their check boxes.
    EXPECT_TRUE(w->rfield()->Enabled());
    for (const auto& c : {w->fvisible(), w->flocked()}) EXPECT_FALSE(c->Enabled());
    for (const auto& f : {w->Fmactype(), w->fmaccreator()}) EXPECT_FALSE(f->Enabled());
    EXPECT_FALSE(w->HasErr());
    EXPECT_EQ(w->ErrorNumber(), 0);

    const auto rows = [](fw::PopupMenu& p) {
        std::vector<std::string> r;
        for (int32_t i = 0; i < p.ListCount(); ++i) r.push_back(p.List(i));
        return r;
    };
    EXPECT_EQ(rows(*w->spop()),
              (std::vector<std::string>{Localization::kFilesAndFolders(), Localization::kFiles(),
                                        Localization::kFolders(), Localization::kSelectedItemsOnly()}));
    EXPECT_EQ(rows(*w->pop2()), (std::vector<std::string>{Localization::kReplaceFirst(), Localization::kReplaceAll(),
                                                          Localization::kAppend(), "Prepend",
                                                          Localization::kRemoveFirst(), Localization::kRemoveAll()}));
    for (const auto& p : {w->spop(), w->pop2(), w->mpop(), w->cpop()}) EXPECT_EQ(p->ListIndex(), 0);
    EXPECT_EQ(w->mpop()->ListCount(), 5);
    EXPECT_EQ(w->mpop()->List(2), Localization::kTodaysDate());
    EXPECT_EQ(w->mpop()->List(4), kCommonStrings::kOther());
}

TEST_F(BatchInfoWNDTest, FieldsTakeNoMoreThanTheirLimits)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->c1()->Value = true;
    // The type and creator fields are disabled until this box is on and would not take the typing.
    w->ChangeTypeCHk()->Value = true;
    struct Case {
        Ref<SelectAllField> field;
        size_t limit;
    };
    for (const Case& c : {Case{w->fName(), 31}, Case{w->rfield(), 31}, Case{w->fcom(), 255}, Case{w->Fmactype(), 4},
                          Case{w->fmaccreator(), 4}}) {
        c.field->SetFocus();
        // Three characters too many are typed: 34 for a limit of 31, of which 31 stay.
        fw::test::TypeText(*w, std::string(c.limit + 3, 'k'));
        EXPECT_EQ(c.field->Text(), std::string(c.limit, 'k')) << c.field->Name();
    }
}

TEST_F(BatchInfoWNDTest, TheNameOperationEnablesTheReplacementForTheTwoReplaceRowsOnly)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->rfield()->Text = std::string("kept");
    const bool expected[] = {true, true, false, false, false, false};
    // The order alternates rows with and without a replacement, 2 off, 0 on, 3 off, 1 on, so the
    // field is seen switching both ways.
    for (int32_t row : {2, 0, 3, 1, 4, 5}) {
        w->pop2()->ListIndex = row;
        EXPECT_EQ(w->rfield()->Enabled(), expected[row]) << row;
        EXPECT_EQ(w->rfield()->Text(), "kept") << row;
    }
}

TEST_F(BatchInfoWNDTest, TheTwoCheckBoxesEnableTheirControlsAndKeepTheirState)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    // On the box at the left end of c1, not on its caption.
    fw::test::Click(*w, w->c1()->Left() + 5, w->c1()->Top() + w->c1()->Height() / 2);
    EXPECT_TRUE(w->c1()->Value());
    EXPECT_TRUE(w->fvisible()->Enabled());
    EXPECT_TRUE(w->flocked()->Enabled());
    w->flocked()->Value = true;
    // Turning the box off disables the two flags but does not clear them, so the earlier choice is
    // still there when it is turned on again.
    w->c1()->Value = false;
    EXPECT_FALSE(w->fvisible()->Enabled());
    EXPECT_FALSE(w->flocked()->Enabled());
    EXPECT_TRUE(w->flocked()->Value());

    w->ChangeTypeCHk()->Value = true;
    EXPECT_TRUE(w->Fmactype()->Enabled());
    EXPECT_TRUE(w->fmaccreator()->Enabled());
    w->Fmactype()->Text = std::string("TEXT");
    w->ChangeTypeCHk()->Value = false;
    EXPECT_FALSE(w->Fmactype()->Enabled());
    EXPECT_FALSE(w->fmaccreator()->Enabled());
    EXPECT_EQ(w->Fmactype()->Text(), "TEXT");
}

TEST_F(BatchInfoWNDTest, TheTypeFieldSitsInsideItsLabelShownAndFirstInItsTabOrder)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->Show();
    // The field is a child of the label and not of the window itself, which is why its tab index
    // counts from 0 there.
    ASSERT_EQ(w->Fmactype()->Parent(), w->StaticText1().get());
    ASSERT_EQ(w->StaticText1()->Children().size(), 1u);
    EXPECT_EQ(w->Fmactype()->TabIndex(), 0);
    EXPECT_TRUE(w->StaticText1()->widget()->isAncestorOf(w->Fmactype()->widget()));
    // This point lies in both the label and the field; the inner control has to win, or clicks
    // would not reach the field.
    EXPECT_EQ(w->ControlAt(150, 378).get(), w->Fmactype().get());
    w->ChangeTypeCHk()->Value = true;
    // In Qt a child widget is visible and enabled only if its parents are, so this also checks the
    // label.
    EXPECT_TRUE(w->Fmactype()->widget()->isVisible());
    EXPECT_TRUE(w->Fmactype()->widget()->isEnabled());
    w->Fmactype()->SetFocus();
    fw::test::TypeText(*w, "APPL");
    EXPECT_EQ(w->Fmactype()->Text(), "APPL");
}

TEST_F(BatchInfoWNDTest, DateMenusTakeTodayAtTheChoiceOrAskTheEditorOnNow)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    double now = fw::Date(2024, 5, 6, 7, 8, 9).TotalSeconds();
    // The clock reads now by reference, so changing the variable moves the time.
    fw::SetNowForTesting([&now] { return now; });

    // Today's Date is the moment of the choice.
    w->mpop()->ListIndex = 2;
    // A minute passes after the choice; the date has to stay at the moment of choosing, which is
    // now - 60.
    now += 60;
    ASSERT_TRUE(w->ModDate());
    EXPECT_EQ(w->ModDate()->TotalSeconds(), now - 60);

    // Other opens the editor on now; a confirmed date stays on Other.
    std::vector<std::string> shown;
    OnEditor([&](EDateWND& e) {
        for (int32_t i = 0; i < 3; ++i) shown.push_back(e.e1(i)->Text());
        // The up arrow raises the year here, so 2024 becomes 2025.
        e.LittleArrows1_Up();
        PressEditorOK(e);
    });
    // The editor runs inside this assignment, so its hook has to be set before, and the results
    // can be read right after.
    w->cpop()->ListIndex = 4;
    EXPECT_EQ(shown, (std::vector<std::string>{"05", "06", "2024"}));
    EXPECT_EQ(w->cpop()->ListIndex(), 4);
    ASSERT_TRUE(w->CreateDate());
    EXPECT_EQ(w->CreateDate()->Year(), 2025);

    // Unchanged keeps the date but the menu says it is not applied.
    w->cpop()->ListIndex = 0;
    ASSERT_TRUE(w->CreateDate());

    // Other again starts on now, not on the earlier pick; Cancel empties the date.
    shown.clear();
    OnEditor([&](EDateWND& e) {
        shown.push_back(e.e1(2)->Text());
        PressEditorCancel(e);
    });
    w->cpop()->ListIndex = 4;
    EXPECT_EQ(shown, std::vector<std::string>{"2024"});
    // Cancel also puts the menu back on its first row. The modification date picked earlier is
    // separate and stays.
    EXPECT_EQ(w->cpop()->ListIndex(), 0);
    EXPECT_FALSE(w->CreateDate());
    EXPECT_TRUE(w->ModDate());
}

TEST_F(BatchInfoWNDTest, AColonTypedIntoTheNameFieldsBecomesADash)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->Show();
    for (const auto& f : {w->fName(), w->rfield()}) {
        f->SetFocus();
        fw::test::TypeText(*w, "a:b");
        EXPECT_EQ(f->Text(), "a-b") << f->Name();
        // The dash has to replace the selected character: inserted beside it, the text would be
        // a--b.
        f->SelStart = 1;
        f->SelLength = 1;
        fw::test::TypeText(*w, ":");
        EXPECT_EQ(f->Text(), "a-b") << f->Name();
        f->SelStart = 0;
        f->SelLength = 3;
        fw::test::TypeText(*w, ":");
        EXPECT_EQ(f->Text(), "-") << f->Name();
    }
    // The comment is no part of a file name and keeps its colon.
    w->fcom()->SetFocus();
    fw::test::TypeText(*w, "a:b");
    EXPECT_EQ(w->fcom()->Text(), "a:b");
}

TEST_F(BatchInfoWNDTest, SelectAllSelectsTheWholeTextOfTheFocusedField)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->Show();
    w->ChangeTypeCHk()->Value = true;
    for (const auto& f : {w->fName(), w->rfield(), w->fcom(), w->Fmactype(), w->fmaccreator()}) {
        f->Text = std::string("abc");
        f->SetFocus();
        // The caret is put inside the text with nothing selected, so a full selection can come
        // only from the command.
        f->SelStart = 1;
        f->SelLength = 0;
        EXPECT_TRUE(fw::test::MenuEnabled("EditSelectAll")) << f->Name();
        fw::test::ChooseMenu("EditSelectAll");
        EXPECT_EQ(f->SelStart(), 0) << f->Name();
        EXPECT_EQ(f->SelLength(), 3) << f->Name();
    }
}

TEST_F(BatchInfoWNDTest, OneWindowListedInTheWindowMenuWhileOpenWhicheverWayItCloses)
{
    struct Case {
        const char* what;
        std::function<void(BatchInfoWND&)> close;
    };
    const Case cases[] = {
        {"Cancel", [](BatchInfoWND& w) { fw::test::Click(w, 152 + 30, 407 + 10); }},
        {"Escape", [](BatchInfoWND& w) { fw::test::KeyPress(w, std::string(1, fw::Keys::Escape)); }},
        {"close box", [](BatchInfoWND& w) { w.Close(); }},
    };
    for (const Case& c : cases) {
        Ref<BatchInfoWND> w = BatchInfoWND::Instance();
        w->Show();
        w->fName()->Text = std::string("typed");
        EXPECT_EQ(BatchInfoWND::Instance().get(), w.get()) << c.what;
        EXPECT_EQ(BatchInfoWND::Instance()->fName()->Text(), "typed") << c.what;
        EXPECT_TRUE(Listed(*w)) << c.what;
        c.close(*w);
        EXPECT_FALSE(w->IsOpen()) << c.what;
        EXPECT_FALSE(Listed(*w)) << c.what;
        // A closed window is not handed out again, although w still keeps it alive: the next one
        // is another object with empty fields.
        Ref<BatchInfoWND> next = BatchInfoWND::Instance();
        EXPECT_NE(next.get(), w.get()) << c.what;
        EXPECT_EQ(next->fName()->Text(), "") << c.what;
        next->Close();
    }
}

TEST_F(BatchInfoWNDTest, EarlyStopsTellTheUserAndKeepTheWindowAndItsOptions)
{
    testfs::TempDir t;
    t.Dir("shown");
    t.File("shown/item", "x");
    struct Case {
        const char* what;
        std::function<void(testsupport::RecordingHost&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"no browser window", [](testsupport::RecordingHost&) {}, Localization::kNoBrowserWindowOpened()},
        {"browser window closed", [&](testsupport::RecordingHost& h) { h.OpenFolder(t / "shown")->Close(); },
         Localization::kNoBrowserWindowOpened()},
        {"listed folder gone",
         [&](testsupport::RecordingHost& h) {
             // The folder is removed only after the pane has opened it, so the pane lists a place
             // that no longer exists.
             t.Dir("gone");
             h.OpenFolder(t / "gone");
             ::rmdir((t / "gone").c_str());
         },
         Localization::kCantFindDirInTrovexWindow()},
    };
    for (const Case& c : cases) {
        // Each case gets a new host, so the first one has no browser window at all.
        testsupport::RecordingHost host;
        c.arrange(host);
        Ref<BatchInfoWND> w = BatchInfoWND::Instance();
        w->fName()->Text = std::string("item");
        // Row 2 appends, so had the run gone on, the file would be called itemitem and the read of
        // shown/item below would fail.
        w->pop2()->ListIndex = 2;
        testfs::DialogRecorder dialogs;
        w->p1()->Push();
        ASSERT_EQ(dialogs.texts.size(), 1u) << c.what;
        // Only the start is compared, so the dialog may say more after the message.
        EXPECT_EQ(dialogs.texts[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_TRUE(w->IsOpen()) << c.what;
        EXPECT_EQ(w->fName()->Text(), "item") << c.what;
        EXPECT_EQ(w->pop2()->ListIndex(), 2) << c.what;
        EXPECT_FALSE(w->HasErr()) << c.what;
        EXPECT_EQ(w->ErrorNumber(), 0) << c.what;
        EXPECT_EQ(t.Read("shown/item"), "x");
        w->Close();
    }
}

TEST_F(BatchInfoWNDTest, OKRunsOverThePaneHeldStillNotifiesOnceAndCloses)
{
    testfs::TempDir t;
    for (const char* n : {"b", "c", "d"}) t.File(n, n);
    t.File(".hidden dot", "h");
    testsupport::RecordingHost host;
    host.OpenFolder(t.path());
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->Show();
    w->fName()->Text = std::string("a");
    w->pop2()->ListIndex = 3;   // Prepend: every new name sorts before the old ones
    testfs::DialogRecorder dialogs;
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Return));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(t.Read("ab"), "b");
    EXPECT_EQ(t.Read("ac"), "c");
    EXPECT_EQ(t.Read("ad"), "d");
    EXPECT_EQ(t.Read(".hidden dot"), "h");
    // The pane is read once for the whole run. The renames change both names and order, b to ab
    // and so on, so a second reading would give other items.
    EXPECT_EQ(host.browsers[0].itemReads, 1);
    // The pane is held before the run and released after it, and the change is announced once for
    // all three files, not once per file.
    EXPECT_EQ(host.browsers[0].paneCalls, (std::vector<std::string>{"noUpdate 1", "noUpdate 0", "notify", "update"}));
}

// A run that ends by an exception lets the pane go all the same. Here the run is on a
// cooperative thread that another thread ends while the run waits at one of its yields.
TEST_F(BatchInfoWNDTest, ThePaneIsLetGoWhenTheRunEndsByAnException)
{
    testfs::TempDir t;
    for (const char* n : {"b", "c", "d"}) t.File(n, n);
    struct SlowHoldHost : testsupport::RecordingHost {
        void SetPaneNoUpdate(fw::Window& w, bool noUpdate) override
        {
            RecordingHost::SetPaneNoUpdate(w, noUpdate);
            if (!noUpdate) return;
            held = true;
            // The run's thread uses up its turn here, so the run gives way at its first item.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * fw::kThreadTimeSliceMs);
            while (std::chrono::steady_clock::now() < end) {}
        }
        bool held = false;
    } host;
    host.OpenFolder(t.path());
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->fName()->Text = std::string("a");
    w->pop2()->ListIndex = 3;

    bool ended = false;
    // Declared before both threads, because the ender's function refers to it; it is set before
    // either thread starts.
    fw::Ref<testsupport::LambdaThread> run;
    // Made first, so each round of the scheduler gives it its turn before the run's.
    auto ender = fw::New<testsupport::LambdaThread>([&] {
        while (!host.held) fw::Thread::YieldToNextThread();
        // The kill reaches the run as an exception at its yield and unwinds p1_Action, which is
        // what lets the hold go.
        run->Kill();
    });
    run = fw::New<testsupport::LambdaThread>([&] {
        // The destructor runs on a plain return and on unwinding alike, so the wait below ends
        // either way.
        struct Ended {
            bool& flag;
            ~Ended() { flag = true; }
        } mark{ended};
        w->p1_Action();
    });
    ender->Run();
    run->Run();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ended; }));
    std::vector<std::string> holds;
    for (const std::string& call : host.browsers[0].paneCalls)
        if (call.rfind("noUpdate", 0) == 0) holds.push_back(call);
    EXPECT_EQ(holds, (std::vector<std::string>{"noUpdate 1", "noUpdate 0"}));
    // The exception skips the rest of p1_Action, closing the window included.
    EXPECT_TRUE(w->IsOpen());
    w->Close();
}

TEST_F(BatchInfoWNDTest, FailuresAreReportedInOneBoxAfterTheRun)
{
    testfs::TempDir t;
    t.File("a copy", "1");
    t.File("a", "2");
    testsupport::RecordingHost host;
    host.OpenFolder(t.path());
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    // Replace First with an empty replacement would turn a copy into a, which is taken. The date
    // change asked for in the same run must not bring a second box.
    w->fName()->Text = std::string(" copy");
    w->mpop()->ListIndex = 2;
    testfs::DialogRecorder dialogs;
    w->p1()->Push();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0].rfind(Localization::kCantLaunchFiles(), 0), 0u) << dialogs.All();
    EXPECT_NE(dialogs.texts[0].find("a copy"), std::string::npos) << dialogs.All();
    // Unlike an early stop, a run that was carried out closes the window even when items failed.
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(t.Read("a copy"), "1");
    EXPECT_EQ(t.Read("a"), "2");
    EXPECT_TRUE(BatchInfoWND::Instance()->IsOpen());
    EXPECT_FALSE(BatchInfoWND::Instance()->HasErr());
}

TEST_F(BatchInfoWNDTest, PictureForAPerson)
{
    Ref<BatchInfoWND> w = BatchInfoWND::Instance();
    w->Show();
    w->fName()->Text = std::string("copy");
    w->rfield()->Text = std::string("final");
    w->c1()->Value = true;
    w->fvisible()->Value = true;
    w->ChangeTypeCHk()->Value = true;
    w->Fmactype()->Text = std::string("TEXT");
    w->fmaccreator()->Text = std::string("ttxt");
    // Nothing here checks how the picture looks; the test fails only if it cannot be saved, and a
    // person has to look at it.
    const std::string path = fw::test::BuildFolderPNG("batch-info-changer");
    EXPECT_TRUE(fw::test::SavePNG(*w, path)) << path;
}

}   // namespace
