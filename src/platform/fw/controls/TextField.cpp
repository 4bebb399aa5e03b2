#include "platform/fw/controls/TextField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

namespace {
// The widget of a field that wraps: one paragraph of text, wrapped at the widget's width.
class WrappedLine : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Ignored keys travel on to the owner, as a one-line field lets them.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return e->ignore();
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        QString t = source->text();
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        textCursor().insertText(t);
    }
};
}   // namespace

TextField::TextField(Wrapping wrapping)
{
    if (wrapping == Wrapping::AtWidth) {
        wrapped_ = new WrappedLine;
        wrapped_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        wrapped_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        wrapped_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wrapped_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wrapped_->setTabChangesFocus(true);
        wrapped_->document()->setDocumentMargin(1);
        SetWidget(wrapped_);
        AddInputWidget(wrapped_->viewport());
        QObject::connect(wrapped_, &QPlainTextEdit::textChanged, wrapped_, [this] { UserTextChanged(); });
        QObject::connect(wrapped_, &QPlainTextEdit::selectionChanged, wrapped_, [this] { UserSelectionChanged(); });
        gui::BindFontProperties(wrapped_, TextFont, TextSize, Bold, Italic, Underline);
    } else {
        edit_ = new QLineEdit;
        SetWidget(edit_);
        QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString&) { UserTextChanged(); });
        QObject::connect(edit_, &QLineEdit::selectionChanged, edit_, [this] { UserSelectionChanged(); });
        gui::BindFontProperties(edit_, TextFont, TextSize, Bold, Italic, Underline);
    }
    Height = 22;
    Password.Bind(nullptr, [this](const bool& v) {
        Password.Store(v);
        if (edit_) edit_->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
    });
    ApplyLook();
}

QString TextField::QtText() const { return wrapped_ ? wrapped_->toPlainText() : edit_->text(); }
void TextField::SetQtText(const QString& t)
{
    if (wrapped_) wrapped_->setPlainText(t);
    else edit_->setText(t);
}

int TextField::QtSelStart() const
{
    if (wrapped_) return wrapped_->textCursor().selectionStart();
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
int TextField::QtSelLength() const
{
    if (wrapped_) return wrapped_->textCursor().selectionEnd() - wrapped_->textCursor().selectionStart();
    return edit_->hasSelectedText() ? edit_->selectionLength() : 0;
}

void TextField::SetQtSelection(int start, int length)
{
    if (wrapped_) {
        QTextCursor c = wrapped_->textCursor();
        c.setPosition(start);
        if (length > 0) c.setPosition(start + length, QTextCursor::KeepAnchor);
        wrapped_->setTextCursor(c);
    } else if (length <= 0) {
        edit_->deselect();
        edit_->setCursorPosition(start);
    } else {
        edit_->setSelection(start, length);
    }
}

void TextField::ReplaceQtSelection(const QString& t)
{
    if (wrapped_) wrapped_->textCursor().insertText(t);
    else edit_->insert(t);
}

void TextField::DoEditAction(int which)
{
    if (wrapped_) {
        switch (which) {
        case 0:
            wrapped_->cut();
            break;
        case 1:
            wrapped_->copy();
            break;
        case 2:
            wrapped_->paste();
            break;
        case 3:
            wrapped_->undo();
            break;
        case 4:
            wrapped_->textCursor().removeSelectedText();
            break;
        case 5:
            wrapped_->selectAll();
            break;
        default:
            break;
        }
        return;
    }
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
        edit_->del();
        break;
    case 5:
        edit_->selectAll();
        break;
    default:
        break;
    }
}

bool TextField::CanUndo() const
{
    return wrapped_ ? wrapped_->document()->isUndoAvailable() : edit_->isUndoAvailable();
}

void TextField::ApplyLook()
{
    if (wrapped_) {
        wrapped_->setPlaceholderText(gui::ToQ(CueText.Stored()));
        wrapped_->setReadOnly(ReadOnly.Stored());
        wrapped_->setFrameShape(Border.Stored() ? QFrame::StyledPanel : QFrame::NoFrame);
        int32_t a = Alignment.Stored();
        wrapped_->document()->setDefaultTextOption([&] {
            QTextOption o = wrapped_->document()->defaultTextOption();
            o.setAlignment(a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft);
            return o;
        }());
        QPalette p = wrapped_->palette();
        p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
        p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
        wrapped_->setPalette(p);
        return;
    }
    edit_->setPlaceholderText(gui::ToQ(CueText.Stored()));
    edit_->setReadOnly(ReadOnly.Stored());
    edit_->setFrame(Border.Stored());
    int32_t a = Alignment.Stored();
    edit_->setAlignment(a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
    p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
    edit_->setPalette(p);
}

}   // namespace fw
