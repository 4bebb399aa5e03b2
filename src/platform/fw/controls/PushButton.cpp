/*
 * Joins three ways of pressing a button into one Action event: a click arrives through Raise,
 * while Push and the default keys raise it directly.
 */
#include "platform/fw/controls/PushButton.h"

#include <QPushButton>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"

namespace fw {

PushButton::PushButton()
{
    button_ = new QPushButton;
    button_->setAutoDefault(false);
    SetWidget(button_);
    Caption.Bind(nullptr, [this](const std::string& t) {
        Caption.Store(t);
        button_->setText(gui::ToMnemonicFree(t));
    });
    Default.Bind(nullptr, [this](const bool& v) {
        Default.Store(v);
        button_->setDefault(v);
    });
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Raise([this] { Action(); }); });
    gui::BindFontProperties(button_, TextFont, TextSize, Bold, Italic, Underline);
}

void PushButton::Push()
{
    // Qt blocks clicks on a disabled button by itself, but a call from code needs this check.
    if (!Enabled()) return;
    Action();
}

// True tells the caller that the key was used; a disabled or hidden button leaves it unanswered.
bool PushButton::AnswerDefaultKey(char key)
{
    if (!Enabled() || !Visible()) return false;
    if ((key == Keys::Return || key == Keys::Enter) && Default.Stored()) {
        Push();
        return true;
    }
    if (key == Keys::Escape && Cancel.Stored()) {
        Push();
        return true;
    }
    return false;
}

}   // namespace fw
