/*
 * Implements the widget side of TextEdit with a QPlainTextEdit. Text is converted on each way in
 * and out, since the widget breaks lines with LF and the framework with CR. The widget's signals
 * go to the base class, which tells the user's changes from those of the code.
 */
#include "platform/fw/controls/TextArea.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

namespace {
// Qt keeps LF inside; the framework's text has CR line ends.
QString ToFramework(QString t)
{
    // Each replacement is one unit for one, so positions in the converted text still match the
    // widget's cursor positions.
    t.replace(QChar(0x2029), QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}
QString FromFramework(QString t)
{
    // CRLF goes first; otherwise its CR and LF would each become a break and "a\r\nb" would show
    // an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
}   // namespace

TextArea::TextArea()
{
    edit_ = new QPlainTextEdit;
    SetWidget(edit_);
    // In a scroll area the viewport, not the outer widget, receives the mouse events.
    AddInputWidget(edit_->viewport());
    QObject::connect(edit_, &QPlainTextEdit::textChanged, edit_, [this] { UserTextChanged(); });
    QObject::connect(edit_, &QPlainTextEdit::selectionChanged, edit_, [this] { UserSelectionChanged(); });
    ScrollbarVertical.Store(true);
    ScrollbarVertical.Bind(nullptr, [this](const bool& v) {
        ScrollbarVertical.Store(v);
        edit_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
    ScrollbarHorizontal.Bind(nullptr, [this](const bool& v) {
        ScrollbarHorizontal.Store(v);
        edit_->setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Lines must stop wrapping for there to be anything to scroll sideways.
        edit_->setLineWrapMode(v ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    });
    Multiline.Store(true);
    gui::BindFontProperties(edit_, TextFont, TextSize, Bold, Italic, Underline);
    // Brings the defaults stored by the base constructor, such as the border and the white
    // background, to the widget, which did not exist then.
    ApplyLook();
}

QString TextArea::QtText() const { return ToFramework(edit_->toPlainText()); }
void TextArea::SetQtText(const QString& t) { edit_->setPlainText(FromFramework(t)); }

int TextArea::QtSelStart() const { return edit_->textCursor().selectionStart(); }
int TextArea::QtSelLength() const
{
    QTextCursor c = edit_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TextArea::SetQtSelection(int start, int length)
{
    QTextCursor c = edit_->textCursor();
    // Sets anchor and cursor together, which drops the old selection; the second call moves only
    // the cursor, so it ends up behind the selected text.
    c.setPosition(start);
    if (length > 0) c.setPosition(start + length, QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

// textCursor() returns a copy, but inserting through it edits the document itself and replaces
// what is selected.
void TextArea::ReplaceQtSelection(const QString& t) { edit_->textCursor().insertText(FromFramework(t)); }

void TextArea::DoEditAction(int which)
{
    switch (which) {
    case 0:
        edit_->cut();
        break;
    case 1:
        edit_->copy();
        break;
    case 2:
        edit_->paste();
        break;
    case 3:
        edit_->undo();
        break;
    case 4:
        // Unlike cut, this leaves the clipboard alone.
        edit_->textCursor().removeSelectedText();
        break;
    case 5:
        edit_->selectAll();
        break;
    default:
        break;
    }
}

bool TextArea::CanUndo() const { return edit_->document()->isUndoAvailable(); }

void TextArea::ScrollToSelection() { edit_->ensureCursorVisible(); }

void TextArea::ApplyLook()
{
    edit_->setPlaceholderText(gui::ToQ(CueText.Stored()));
    edit_->setReadOnly(ReadOnly.Stored());
    edit_->setFrameShape(Border.Stored() ? QFrame::StyledPanel : QFrame::NoFrame);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
    p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
    edit_->setPalette(p);
}

}   // namespace fw
