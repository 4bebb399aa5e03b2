#include "platform/fw/controls/TextField.h"

#include <QLineEdit>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

TextField::TextField()
{
    edit_ = new QLineEdit;
    SetWidget(edit_);
    Height = 22;
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString&) { UserTextChanged(); });
    QObject::connect(edit_, &QLineEdit::selectionChanged, edit_, [this] { UserSelectionChanged(); });
    Password.Bind(nullptr, [this](const bool& v) {
        Password.Store(v);
        edit_->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
    });
    gui::BindFontProperties(edit_, TextFont, TextSize, Bold, Italic, Underline);
    ApplyLook();
}

QString TextField::QtText() const { return edit_->text(); }
void TextField::SetQtText(const QString& t) { edit_->setText(t); }

int TextField::QtSelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }
int TextField::QtSelLength() const { return edit_->hasSelectedText() ? edit_->selectionLength() : 0; }

void TextField::SetQtSelection(int start, int length)
{
    if (length <= 0) {
        edit_->deselect();
        edit_->setCursorPosition(start);
    } else {
        edit_->setSelection(start, length);
    }
}

void TextField::ReplaceQtSelection(const QString& t) { edit_->insert(t); }

void TextField::DoEditAction(int which)
{
    switch (which) {
    case 0: edit_->cut(); break;
    case 1: edit_->copy(); break;
    case 2: edit_->paste(); break;
    case 3: edit_->undo(); break;
    case 4: edit_->del(); break;
    case 5: edit_->selectAll(); break;
    default: break;
    }
}

bool TextField::CanUndo() const { return edit_->isUndoAvailable(); }

void TextField::ApplyLook()
{
    edit_->setPlaceholderText(gui::ToQ(CueText.Stored()));
    edit_->setReadOnly(ReadOnly.Stored());
    edit_->setFrame(Border.Stored());
    int32_t limit = LimitText.Stored();
    edit_->setMaxLength(limit > 0 ? limit : 32767);
    int32_t a = Alignment.Stored();
    edit_->setAlignment(a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, TextColor.Stored().ToQColor());
    p.setColor(QPalette::Base, BackColor.Stored().ToQColor());
    edit_->setPalette(p);
}

}  // namespace fw
