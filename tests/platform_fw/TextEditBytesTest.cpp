#include "support/GuiFixture.h"

#include <functional>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// A field that wraps a long text at its width.
class WrappedField : public TextField {
public:
    WrappedField() : TextField(Wrapping::AtWidth) {}
};

// A window with the field under test, of either kind.
struct FieldWindow {
    explicit FieldWindow(bool wrapped = false)
        : field(wrapped ? Ref<TextField>(Put<WrappedField>(*window, 10, 10, 200, 48))
                        : Put<TextField>(*window, 10, 10, 200, 22))
    {}
    Ref<EmptyWindow> window = fw::New<EmptyWindow>(300, 80);
    Ref<TextField> field;
};

std::string Key(char k) { return std::string(1, k); }

class TextEditBytesTest : public GuiTest {};

}   // namespace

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
        {"the mark deleted",
         "a\xff"
         "b",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             test::KeyPress(w, Key(Keys::Backspace));
         },
         "ab"},
        {"a neighbour of the mark replaced",
         "a\xff"
         "b",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             f.SelLength = 1;
             test::TypeText(w, "c");
         },
         "a\xff"
         "c"},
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
         "\xF0\x9F\x98\x80\xfe"
         "z"},
        {"a truncated sequence and a lone continuation byte", "x\xC3 \x80y",
         [](EmptyWindow& w, TextField& f) {
             f.SelStart = 2;
             f.SelLength = 1;
             test::TypeText(w, "_");
         },
         "x\xC3_\x80y"},
    };
    for (bool wrapped : {false, true}) {
        for (const auto& c : cases) {
            FieldWindow w(wrapped);
            w.field->Text = c.initial;
            w.field->SetFocus();
            c.edit(*w.window, *w.field);
            EXPECT_EQ(w.field->Text(), c.want) << c.what << (wrapped ? ", wrapping field" : "");
            w.window->Close();
        }
    }
}

// A wrapping field still holds one line: Return and Enter reach the owner and change nothing,
// pasted line breaks become spaces, and a text longer than the width shows on several lines.
TEST_F(TextEditBytesTest, AWrappingFieldHoldsOneLineAndShowsItWrapped)
{
    FieldWindow w(true);
    TextField& f = *w.field;
    std::vector<std::string> keys;
    f.KeyDown = [&](std::string key) {
        keys.push_back(key);
        return false;
    };
    f.Text = "name";
    f.SetFocus();
    f.SelStart = 4;
    test::KeyPress(*w.window, Key(Keys::Return));
    test::KeyPress(*w.window, Key(Keys::Enter));
    EXPECT_EQ(f.Text(), "name");
    EXPECT_EQ(keys.size(), 2u);

    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\r\nthree"));
    f.SelectAll();
    f.Paste();
    EXPECT_EQ(f.Text(), "one two three");

    // Ink in the lower half of the field only when the text wraps into it.
    auto inkBelowFirstLine = [&](const std::string& text) {
        f.Text = text;
        f.SelStart = 0;
        QImage shot = test::Render(*w.window);
        for (int y = f.Top() + 26; y < f.Top() + f.Height() - 2; ++y)
            for (int x = f.Left() + 3; x < f.Left() + f.Width() - 3; ++x)
                if (qGray(shot.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_FALSE(inkBelowFirstLine("short"));
    EXPECT_TRUE(inkBelowFirstLine(std::string(120, 'n')));
}

// A wrapping field as high as its text measures (its lines one line of its font apart) shows the
// whole text from its first line, selected, in every size: at its first showing, and shown again
// with another text after a showing that scrolled (a text typed past the field's height).
TEST_F(TextEditBytesTest, AWrappingFieldAsHighAsItsTextMeasuresShowsItWhole)
{
    const std::string longText = "a-rather-long-name-that-wraps-at-the-width-of-the-field.txt";
    for (int size = 9; size <= 16; ++size) {
        for (const std::string& text : {std::string("short.txt"), longText}) {
            for (bool again : {false, true}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", " + text + (again ? ", shown again" : ""));
                FieldWindow w(true);
                TextField& f = *w.field;
                f.Border = false;
                f.TextSize = size;
                const auto g = NewPicture(1, 1)->Graphics();
                g->TextSize = size;
                const int32_t line = g->TextHeight();
                if (again) {
                    f.Height = line;
                    f.SetFocus();
                    test::TypeText(*w.window, longText);
                    f.Visible = false;
                }
                f.Text = text;
                // As many lines as the text wraps into, each as high as the field lays one out.
                f.Height = g->StringHeight(text, f.Width()) / line * f.LinePitch();
                f.Visible = true;
                f.SetFocus();
                f.SelectAll();
                ASSERT_GE(f.LinePitch(), line);
                if (text == longText) ASSERT_GE(f.Height() / f.LinePitch(), 2);
                else ASSERT_EQ(f.Height(), f.LinePitch());

                const QImage shot = test::Render(*w.window);
                // The selection's colour, whether or not the offscreen window counts as active.
                const QPalette pal = f.widget()->palette();
                auto selectedInRow = [&](int y) {
                    int n = 0;
                    for (int x = f.Left(); x < f.Left() + f.Width(); ++x) {
                        const QRgb p = shot.pixel(x, y) | 0xff000000u;
                        n += p == (pal.color(QPalette::Active, QPalette::Highlight).rgb() | 0xff000000u) ||
                             p == (pal.color(QPalette::Inactive, QPalette::Highlight).rgb() | 0xff000000u);
                    }
                    return n;
                };
                // The selection covers each line's font box, which starts where a line drawn by
                // Graphics starts and ends the room below the baseline before the next line.
                EXPECT_GT(selectedInRow(f.Top() + f.TextInset()), 0) << "the first line, at the top";
                EXPECT_GT(selectedInRow(f.Top() + f.Height() - 1 - (f.LinePitch() - f.TextInset() - line)), 0)
                    << "the last line, at the bottom";
            }
        }
    }
}

// A wrapping field whose first line begins further in (the rename field over the folder tree,
// which reaches back under the name's row) lays its text out in the lines LinesAt counts: as high
// as they are, it shows the text whole with nothing to scroll, the first line at its indent,
// whatever text it held before.
TEST_F(TextEditBytesTest, AWrappingFieldWithItsFirstLineFurtherInHasTheLinesItCounts)
{
    const std::vector<std::string> texts = {"short", "a name of several words that wraps in the field twice or more",
                                            std::string(90, 'n'), "words then a-long-word-with-no-space-in-it-at-all"};
    for (int size : {9, 10, 16}) {
        FieldWindow w(true);
        TextField& f = *w.field;
        f.Border = false;
        f.TextSize = size;
        for (int32_t indent : {0, 40, 150}) {
            for (const std::string& text : texts) {
                SCOPED_TRACE("size " + std::to_string(size) + ", indent " + std::to_string(indent) + ", " + text);
                f.Text = text;
                f.FirstLineIndent = indent;
                const int32_t lines = f.LinesAt(f.Width(), indent);
                f.Height = lines * f.LinePitch();
                f.Visible = true;
                auto& edit = *qobject_cast<QTextEdit*>(f.widget());
                edit.document()->size();   // laid out now
                EXPECT_EQ(edit.document()->firstBlock().layout()->lineCount(), lines);
                EXPECT_EQ(edit.verticalScrollBar()->maximum(), 0) << "the text is higher than its lines";
                EXPECT_EQ(edit.cursorRect(QTextCursor(edit.document())).left(), indent);
            }
        }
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
