// A window that is being destroyed hears nothing more from its controls.
#include "support/GuiFixture.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "platform/fw/controls/TextField.h"
#include "support/EventWait.h"

namespace {

// What happened, in order, kept outside the window so it can be read after the window is gone.
struct Log {
    std::vector<std::string> lines;
    bool destroying = false;
    int handlersWhileDestroying = 0;
    void Handler(const std::string& what)
    {
        lines.push_back(what);
        if (destroying) ++handlersWhileDestroying;
    }
};

// A window whose handlers touch its own members (as a name field's LostFocus writes the old
// name back), with a field that has the keyboard focus when the window goes.
class FieldWindow : public fw::Window {
public:
    explicit FieldWindow(std::shared_ptr<Log> log) : log_(std::move(log)) { Construct(); }
    ~FieldWindow() override { log_->destroying = true; }

    fw::Ref<fw::TextField> field;
    fw::Ref<fw::TextField> other;

protected:
    void Layout() override
    {
        Title = "Fields";
        Width = 300;
        Height = 120;
    }
    void CreateControls() override
    {
        field = fw::NewControl<fw::TextField>("field", 0, 10, 10, 200, 22);
        other = fw::NewControl<fw::TextField>("other", 1, 10, 50, 200, 22);
        AddControl(field);
        AddControl(other);
    }
    void BindEvents() override
    {
        field->LostFocus = [this] {
            oldName_ = field->Text() + oldName_;   // a member that goes before ~Window runs
            log_->Handler("field.LostFocus");
        };
        field->TextChange = [this] { log_->Handler("field.TextChange " + oldName_); };
        other->GotFocus = [this] { log_->Handler("other.GotFocus " + oldName_); };
    }

private:
    std::shared_ptr<Log> log_;
    std::string oldName_ = "a name well beyond the short-string buffer";
};

class WindowDestructionTest : public GuiTest {};

// The window goes while it is shown and its field has the focus: taking the controls down
// moves the focus, which must not reach the handlers of a window half destroyed.
TEST_F(WindowDestructionTest, NoHandlerRunsOnceTheDestructorHasBegun)
{
    auto log = std::make_shared<Log>();
    auto w = std::make_unique<FieldWindow>(log);
    w->Show();
    QApplication::setActiveWindow(w->host());
    w->field->SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->field->widget()->hasFocus(); }));
    w->field->Text = std::string("typed");

    // The handlers are live while the window is: moving the focus runs both.
    w->other->SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->other->widget()->hasFocus(); }));
    w->field->SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->field->widget()->hasFocus(); }));
    const std::vector<std::string> live = {"field.TextChange a name well beyond the short-string buffer",
                                           "field.LostFocus",
                                           "other.GotFocus typeda name well beyond the short-string buffer"};
    EXPECT_EQ(log->lines, live);

    w.reset();
    EXPECT_TRUE(log->destroying);
    EXPECT_EQ(log->handlersWhileDestroying, 0);
    EXPECT_EQ(log->lines, live);
}

}   // namespace
