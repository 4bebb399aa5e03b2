/*
 * Builds small windows from a frame kind and a MacProcID and checks two results: the Qt flags they
 * get, and that a floating one shows without taking the focus. The constructor arguments reach the
 * framework through Layout, which Construct calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Window.h"
#include "support/EventWait.h"

using fw::Ref;
using fw::Window;

namespace {

class LaidOutWindow : public Window {
public:
    LaidOutWindow(int32_t frame, int32_t procID, bool withField) : frame_(frame), procID_(procID), withField_(withField)
    {
        // Layout and CreateControls run inside this call, so the members they read must be set
        // before it.
        Construct();
    }
    Ref<fw::TextField> Field;

protected:
    void Layout() override
    {
        Frame = frame_;
        MacProcID = procID_;
        Width = 200;
        Height = 120;
    }
    void CreateControls() override
    {
        if (!withField_) return;
        Field = fw::New<fw::TextField>();
        Field->Left = 10;
        Field->Top = 10;
        Field->Width = 150;
        Field->Height = 22;
        AddControl(Field);
    }

private:
    int32_t frame_, procID_;
    bool withField_;
};

}   // namespace

TEST(WindowPlain, ThePlainWindowDefinitionDropsFrameAndTitleBar)
{
    // Both frame kinds are tried with and without the plain ID, so a result that hung on the frame
    // kind alone would fail a row.
    struct Row {
        int32_t frame, procID;
        bool frameless;
    } rows[] = {
        {Window::kFrameDocument, 0, false},
        {Window::kFrameFloating, 0, false},
        {Window::kFrameFloating, Window::kProcIDPlain, true},
        {Window::kFrameDocument, Window::kProcIDPlain, true},
    };
    for (const Row& r : rows) {
        auto w = fw::New<LaidOutWindow>(r.frame, r.procID, false);
        const Qt::WindowFlags f = w->host()->windowFlags();
        EXPECT_EQ(f.testFlag(Qt::FramelessWindowHint), r.frameless) << r.frame << "/" << r.procID;
        if (r.frameless) {
            EXPECT_FALSE(f.testFlag(Qt::WindowTitleHint)) << r.frame << "/" << r.procID;
        }
        w->Close();
    }
}

TEST(WindowPlain, AFloatingWindowShowsWithoutTakingTheFocus)
{
    auto doc = fw::New<LaidOutWindow>(Window::kFrameDocument, 0, true);
    doc->Show();
    doc->Field->SetFocus();
    // Activation arrives through the event loop; without this starting state the later focus
    // checks would prove nothing.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return doc->Field->HasFocus() && QApplication::activeWindow() == doc->host(); }, 2000));
    auto list = fw::New<LaidOutWindow>(Window::kFrameFloating, Window::kProcIDPlain, false);
    list->Show();
    // No change is expected, so there is no condition to wait for; a wrong activation gets 100 ms
    // to arrive.
    testsupport::RunEventsFor(100);
    EXPECT_TRUE(list->host()->isVisible());
    EXPECT_TRUE(doc->Field->HasFocus());
    EXPECT_EQ(QApplication::activeWindow(), doc->host());
    list->Close();
    doc->Close();
}
