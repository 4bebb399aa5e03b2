/*
 * Shows text in a QLabel. Each setter bound here stores its value first and then updates the
 * label, so Text reads back as it was given while the label gets a copy with converted line
 * breaks.
 */
#include "platform/fw/controls/StaticText.h"

#include <QLabel>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

StaticText::StaticText()
{
    label_ = new QLabel;
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetWidget(label_);
    Text.Bind(nullptr, [this](const std::string& t) {
        Text.Store(t);
        label_->setText(gui::WithLineBreaks(t));
    });
    TextAlign.Bind(nullptr, [this](const int32_t& a) {
        TextAlign.Store(a);
        // Any value other than center or right aligns left.
        Qt::Alignment h = a == kAlignCenter ? Qt::AlignHCenter : a == kAlignRight ? Qt::AlignRight : Qt::AlignLeft;
        label_->setAlignment(h | Qt::AlignTop);
    });
    TextColor.Bind(nullptr, [this](const Color& c) {
        TextColor.Store(c);
        ApplyStyle();
    });
    Multiline.Bind(nullptr, [this](const bool& v) {
        Multiline.Store(v);
        label_->setWordWrap(v);
    });
    gui::BindFontProperties(label_, TextFont, TextSize, Bold, Italic, Underline);
}

// Reads the stored color, so TextColor must be stored before the call. Starting from the label's
// own palette leaves its other colors as they are.
void StaticText::ApplyStyle()
{
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, TextColor.Stored().ToQColor());
    label_->setPalette(p);
}

}   // namespace fw
