#include "support/GuiFixture.h"

#include <functional>

#include <QLineEdit>

#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// A window with the field under test.
struct FieldWindow {
    Ref<EmptyWindow> window = fw::New<EmptyWindow>(300, 60);
    Ref<TextField> field = Put<TextField>(*window, 10, 10, 200, 22);
};

std::string Key(char k) { return std::string(1, k); }

class TextEditBytesTest : public GuiTest {};

}  // namespace

TEST_F(TextEditBytesTest, StrayBytesSurviveWhereTheUserDidNotEdit)
{
    struct Case {
        const char* what;
        std::string initial;
        std::function<void(EmptyWindow&, TextField&)> edit;
        std::string want;
    } cases[] = {
        {"untouched", "caf\xe9.txt", [](EmptyWindow&, TextField&) {}, "caf\xe9.txt"},
        {"typed at the end", "caf\xe9.txt",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 100;
             test::TypeText(w, "x");
         },
         "caf\xe9.txtx"},
        {"typed at the start", "caf\xe9.txt",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 0;
             test::TypeText(w, "A");
         },
         "Acaf\xe9.txt"},
        {"the mark deleted", "a\xff" "b",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             test::KeyPress(w, Key(Keys::Backspace));
         },
         "ab"},
        {"a neighbour of the mark replaced", "a\xff" "b",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             f.SelLength = 1;
             test::TypeText(w, "c");
         },
         "a\xff" "c"},
        {"everything retyped", "caf\xe9.txt",
         [](EmptyWindow& w, TextField& f) {
             f.SelectAll();
             test::TypeText(w, "new");
         },
         "new"},
        {"an emoji before the mark", "\xF0\x9F\x98\x80\xfe",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 100;
             test::TypeText(w, "z");
         },
         "\xF0\x9F\x98\x80\xfe" "z"},
        {"a truncated sequence and a lone continuation byte", "x\xC3 \x80y",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             f.SelLength = 1;
             test::TypeText(w, "_");
         },
         "x\xC3_\x80y"},
    };
    for (const auto& c : cases) {
        FieldWindow w;
        w.field->Text = c.initial;
        w.field->SetFocus();
        c.edit(*w.window, *w.field);
        EXPECT_EQ(w.field->Text(), c.want) << c.what;
        w.window->Close();
    }
}

TEST_F(TextEditBytesTest, ShowsAMarkPerStrayByteAndNoticesDifferentBytesBehindTheSameMarks)
{
    FieldWindow w;
    TextField& f = *w.field;
    auto* edit = qobject_cast<QLineEdit*>(f.widget());
    ASSERT_NE(edit, nullptr);
    int changes = 0;
    f.TextChange = [&] { ++changes; };
    f.Text = "a\xe9\xe8z";
    EXPECT_EQ(edit->text(), QString::fromUtf8("a\xEF\xBF\xBD\xEF\xBF\xBDz"));
    EXPECT_EQ(changes, 1);
    // The same marks on screen, other bytes: the field's text did change.
    f.Text = "a\xe8\xe9z";
    EXPECT_EQ(f.Text(), "a\xe8\xe9z");
    EXPECT_EQ(changes, 2);
    f.Text = "a\xe8\xe9z";
    EXPECT_EQ(changes, 2);
    // Valid text drops the remembered bytes, even when it shows the same marks.
    f.Text = "a\xEF\xBF\xBD\xEF\xBF\xBDz";
    EXPECT_EQ(f.Text(), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
    EXPECT_EQ(changes, 3);
}
