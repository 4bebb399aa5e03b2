/*
 * Backs a titled frame with a QGroupBox; Caption keeps the given text and passes a converted copy
 * to the title.
 */
#include "platform/fw/controls/GroupBox.h"

#include <QGroupBox>

#include "platform/fw/gui/GuiInternal.h"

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

}   // namespace fw
