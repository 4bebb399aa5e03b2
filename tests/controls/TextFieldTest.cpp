/*
 * Places edit fields in a test window and checks what reaches them from code, from focus changes
 * and from the EditSelectAll menu command. The selection tests set a known selection, run the
 * command and read the selection back. The event tests share one log: the window's handlers and a
 * Recorder both append to it, so a single comparison shows which events came and in which order.
 * Assigning Text or moving the focus drives the events, and an exception from a receiver travels
 * back through that assignment.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/NotifyingEditField.h"
#include "controls/SelectAllField.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using Log = std::vector<std::string>;

namespace {

class TextFieldTest : public ControlsTest {};

// Tells the log what it heard, or fails when asked to.
class Recorder : public EditFieldEventReceiver {
public:
    Recorder(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    bool fail = false;
    void HandleTextChange(fw::TextField& f) override { Note("text " + f.Text()); }
    void HandleGotFocus(fw::TextField&) override { Note("got"); }
    void HandleLostFocus(fw::TextField&) override { Note("lost"); }

private:
    // Logs before it throws, so a failing receiver still leaves its own entry and the test can
    // tell "heard and failed" from "not called".
    void Note(const std::string& what)
    {
        log_.push_back(name_ + "." + what);
        if (fail) throw std::runtime_error("receiver failed");
    }
    Log& log_;
    std::string name_;
};

// Binds the window's side of the three events, with the prefix "window." to set them apart from a
// Recorder's entries. The handlers hold the log by reference and the field by plain pointer, so a
// handler takes no share in owning the field it belongs to.
Ref<NotifyingEditField> LoggedField(Window& w, Log& log)
{
    auto f = Put<NotifyingEditField>(w, 10, 10, 200, 22);
    f->TextChange = [&log, f = f.get()] { log.push_back("window.text " + f->Text()); };
    f->GotFocus = [&log] { log.push_back("window.got"); };
    f->LostFocus = [&log] { log.push_back("window.lost"); };
    return f;
}

}   // namespace

TEST_F(TextFieldTest, SelectAllCountsCharactersNotBytes)
{
    auto w = New<EmptyWindow>(300, 60);
    auto f = Put<SelectAllField>(*w, 10, 10, 200, 22);
    // The lengths are counts of code points. "Ünïcödé" is 7 characters in 11 bytes, and the last
    // text is 3 characters in 6 bytes because its middle one takes four.
    const struct {
        std::string text;
        int32_t length;
    } cases[] = {{"", 0}, {"abc", 3}, {"Ünïcödé", 7}, {"日本語のファイル", 8}, {"a\xF0\x9F\x93\x81z", 3}};
    for (const auto& c : cases) {
        f->Text = c.text;
        // Leaves the caret away from 0, so a start of 0 afterwards is the command's doing.
        f->SelStart = 1;
        f->SelLength = 0;
        EXPECT_FALSE(f->_EditSelectAll_Action()) << "the command is never marked as handled";
        EXPECT_EQ(f->SelStart(), 0) << c.text;
        EXPECT_EQ(f->SelLength(), c.length) << c.text;
        // Drops the selection again; otherwise the second check would pass on what the first call
        // left.
        f->SelLength = 0;
        f->SelectAll();   // the framework's name runs the same operation
        EXPECT_EQ(f->SelLength(), c.length) << c.text;
    }
}

TEST_F(TextFieldTest, SelectAllMenuReachesOnlyTheFocusedFieldAndStaysUnhandled)
{
    auto w = New<EmptyWindow>(300, 100);
    auto a = Put<SelectAllField>(*w, 10, 10, 200, 22);
    auto b = Put<SelectAllField>(*w, 10, 50, 200, 22);
    a->Text = "first field";
    b->Text = "second";
    // One character from 2 is neither an empty selection nor the whole of "second", so a command
    // that strayed to this field would show.
    b->SelStart = 2;
    b->SelLength = 1;
    a->SetFocus();
    EXPECT_FALSE(test::ChooseMenu("EditSelectAll"));
    EXPECT_EQ(a->SelLength(), 11);
    EXPECT_EQ(b->SelStart(), 2);
    EXPECT_EQ(b->SelLength(), 1);
}

TEST_F(TextFieldTest, FocusedFieldEnablesSelectAllEvenEmptyOrReadOnly)
{
    auto w = New<EmptyWindow>(300, 140);
    auto plain = Put<fw::TextField>(*w, 10, 100, 200, 22);
    auto empty = Put<SelectAllField>(*w, 10, 10, 200, 22);
    auto locked = Put<SelectAllField>(*w, 10, 40, 200, 22);
    locked->ReadOnly = true;
    auto notifying = Put<NotifyingEditField>(*w, 10, 70, 200, 22);
    // The plain field is the counter-example: focus alone does not enable the command. Each field
    // has its own position, which names the failing case in the message.
    const struct {
        RectControl* focus;
        bool enabled;
    } cases[] = {{empty.get(), true}, {locked.get(), true}, {notifying.get(), true}, {plain.get(), false}};
    for (const auto& c : cases) {
        c.focus->SetFocus();
        EXPECT_EQ(test::MenuEnabled("EditSelectAll"), c.enabled) << c.focus->Left() << "," << c.focus->Top();
    }
}

TEST_F(TextFieldTest, ReceiverHearsEachChangeBeforeTheWindow)
{
    auto w = New<EmptyWindow>(300, 100);
    Log log;
    auto f = LoggedField(*w, log);
    auto other = Put<SelectAllField>(*w, 10, 50, 200, 22);
    f->AddEventReceiver(New<Recorder>(log, "recv"));
    f->Text = "abc";
    f->SetFocus();
    other->SetFocus();
    EXPECT_EQ(log, (Log{"recv.text abc", "window.text abc", "recv.got", "window.got", "recv.lost", "window.lost"}));
}

TEST_F(TextFieldTest, OneReceiverAtATime)
{
    auto w = New<EmptyWindow>(300, 60);
    Log log;
    auto f = LoggedField(*w, log);
    auto first = New<Recorder>(log, "first");
    auto second = New<Recorder>(log, "second");
    // The steps build on each other, so their order matters. Adding "second" displaces "first",
    // removing the displaced one changes nothing, and adding null leaves no receiver.
    const struct {
        std::function<void()> step;
        std::string text;
        Log heard;
    } steps[] = {
        {[] {}, "a", {"window.text a"}},
        {[&] { f->AddEventReceiver(first); }, "b", {"first.text b", "window.text b"}},
        {[&] { f->AddEventReceiver(second); }, "c", {"second.text c", "window.text c"}},
        {[&] { f->RemoveEventReceiver(first); }, "d", {"second.text d", "window.text d"}},
        {[&] { f->RemoveEventReceiver(second); }, "e", {"window.text e"}},
        {[&] {
             f->AddEventReceiver(first);
             f->AddEventReceiver(nullptr);
         },
         "f",
         {"window.text f"}},
    };
    for (const auto& s : steps) {
        s.step();
        // Cleared after the step, so only the text change is compared.
        log.clear();
        f->Text = s.text;
        EXPECT_EQ(log, s.heard) << s.text;
    }
}

TEST_F(TextFieldTest, FailingReceiverKeepsTheWindowsEventAndPassesTheErrorOn)
{
    auto w = New<EmptyWindow>(300, 60);
    Log log;
    auto f = LoggedField(*w, log);
    auto r = New<Recorder>(log, "recv");
    r->fail = true;
    f->AddEventReceiver(r);
    EXPECT_THROW(f->Text = "x", std::runtime_error);
    // The receiver comes first, so its exception leaves the assignment before "window.text x" can
    // be logged.
    EXPECT_EQ(log, (Log{"recv.text x"}));
}
