/*
 * Wraps a QGroupBox as a control: Caption stores its text unchanged, while the frame's title shows
 * the gui::ToMnemonicFree form.
 */
#include "platform/fw/GroupBox.h"

#include <QGroupBox>

#include "platform/fw/GuiInternal.h"

namespace fw {

GroupBox::GroupBox()
{
    box_ = new QGroupBox;
    SetWidget(box_);
    Caption.Bind(nullptr, [this](const std::string& t) {
        Caption.Store(t);
        box_->setTitle(gui::ToMnemonicFree(t));
    });
    gui::BindFontProperties(box_, TextFont, TextSize, Bold, Italic, Underline);
}

}  // namespace fw
