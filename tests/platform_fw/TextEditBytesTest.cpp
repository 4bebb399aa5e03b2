#include "GuiFixture.h"

#include <functional>

#include <QLineEdit>

#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

class FieldWindow : public Window {
public:
    Ref<TextField> field;
    FieldWindow() { Construct(); }

protected:
    void Layout() override
    {
        Width = 300;
        Height = 60;
    }
    void CreateControls() override
    {
        field = fw::New<TextField>();
        field->Left = 10;
        field->Top = 10;
        field->Width = 200;
        field->Height = 22;
        AddControl(field);
    }
};

std::string Key(char k) { return std::string(1, k); }

class TextEditBytesTest : public GuiTest {};

}  // namespace

TEST_F(TextEditBytesTest, StrayBytesSurviveWhereTheUserDidNotEdit)
{
    struct Case {
        const char* what;
        std::string initial;
        std::function<void(FieldWindow&)> edit;
        std::string want;
    } cases[] = {
        {"untouched", "caf\xe9.txt", [](FieldWindow&) {}, "caf\xe9.txt"},
        {"typed at the end", "caf\xe9.txt",
         [](FieldWindow& w) {
             w.field->SelStart = 100;
             test::TypeText(w, "x");
         },
         "caf\xe9.txtx"},
        {"typed at the start", "caf\xe9.txt",
         [](FieldWindow& w) {
             w.field->SelStart = 0;
             test::TypeText(w, "A");
         },
         "Acaf\xe9.txt"},
        {"the mark deleted", "a\xff" "b",
         [](FieldWindow& w) {
             w.field->SelStart = 2;
             test::KeyPress(w, Key(Keys::Backspace));
         },
         "ab"},
        {"a neighbour of the mark replaced", "a\xff" "b",
         [](FieldWindow& w) {
             w.field->SelStart = 2;
             w.field->SelLength = 1;
             test::TypeText(w, "c");
         },
         "a\xff" "c"},
        {"everything retyped", "caf\xe9.txt",
         [](FieldWindow& w) {
             w.field->SelectAll();
             test::TypeText(w, "new");
         },
         "new"},
        {"an emoji before the mark", "\xF0\x9F\x98\x80\xfe",
         [](FieldWindow& w) {
             w.field->SelStart = 100;
             test::TypeText(w, "z");
         },
         "\xF0\x9F\x98\x80\xfe" "z"},
        {"a truncated sequence and a lone continuation byte", "x\xC3 \x80y",
         [](FieldWindow& w) {
             w.field->SelStart = 2;
             w.field->SelLength = 1;
             test::TypeText(w, "_");
         },
         "x\xC3_\x80y"},
    };
    for (const auto& c : cases) {
        auto w = fw::New<FieldWindow>();
        w->field->Text = c.initial;
        w->field->SetFocus();
        c.edit(*w);
        EXPECT_EQ(w->field->Text(), c.want) << c.what;
        w->Close();
    }
}

TEST_F(TextEditBytesTest, ShowsAMarkPerStrayByteAndNoticesDifferentBytesBehindTheSameMarks)
{
    auto w = fw::New<FieldWindow>();
    auto* edit = qobject_cast<QLineEdit*>(w->field->widget());
    ASSERT_NE(edit, nullptr);
    int changes = 0;
    w->field->TextChange = [&] { ++changes; };
    w->field->Text = "a\xe9\xe8z";
    EXPECT_EQ(edit->text(), QString::fromUtf8("a\xEF\xBF\xBD\xEF\xBF\xBDz"));
    EXPECT_EQ(changes, 1);
    // The same marks on screen, other bytes: the field's text did change.
    w->field->Text = "a\xe8\xe9z";
    EXPECT_EQ(w->field->Text(), "a\xe8\xe9z");
    EXPECT_EQ(changes, 2);
    w->field->Text = "a\xe8\xe9z";
    EXPECT_EQ(changes, 2);
    // Valid text drops the remembered bytes, even when it shows the same marks.
    w->field->Text = "a\xEF\xBF\xBD\xEF\xBF\xBDz";
    EXPECT_EQ(w->field->Text(), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
    EXPECT_EQ(changes, 3);
}
