/*
 * Runs a push, toggle or sticky button on a QToolButton, with an optional pop-up list of rows.
 * Setters that affect the appearance store their value and let ApplyLook rebuild icon, layout and
 * colours from the stored properties, so these can be set in any order. User clicks arrive through
 * Clicked and presses made by code through Push; both settle the pressed state before raising
 * Action.
 */
#include "platform/fw/controls/BevelButton.h"

#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"

namespace fw {

BevelButton::BevelButton()
{
    button_ = new QToolButton;
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setAutoRaise(false);
    SetWidget(button_);
    // Rows count from 0, so -1 stands for no row chosen yet.
    MenuValue.Store(-1);
    Caption.Bind(nullptr, [this](const std::string& t) {
        Caption.Store(t);
        button_->setText(gui::ToMnemonicFree(t));
        ApplyLook();
    });
    Icon.Bind(nullptr, [this](const Ref<Picture>& p) {
        Icon.Store(p);
        ApplyLook();
    });
    IconAlign.Bind(nullptr, [this](const int32_t& a) {
        IconAlign.Store(a);
        ApplyLook();
    });
    ButtonType.Bind(nullptr, [this](const int32_t& t) {
        ButtonType.Store(t);
        button_->setCheckable(t != kTypeButton);
    });
    Value.Bind([this] { return button_->isChecked(); },
               [this](const bool& v) {
                   QSignalBlocker block(button_);
                   button_->setChecked(v);
               });
    // The setter copies the pointer p, because the loop variable is gone by the time the setter
    // runs.
    for (auto* p : {&HasBackColor})
        p->Bind(nullptr, [this, p](const bool& v) {
            p->Store(v);
            ApplyLook();
        });
    for (auto* p : {&BackColor, &TextColor})
        p->Bind(nullptr, [this, p](const Color& v) {
            p->Store(v);
            ApplyLook();
        });
    QObject::connect(button_, &QToolButton::clicked, button_, [this] { Raise([this] { Clicked(); }); });
    gui::BindFontProperties(button_, TextFont, TextSize, Bold, Italic, Underline);
}

void BevelButton::Clicked()
{
    // Qt has already flipped a checkable button when clicked arrives, so a second press on a
    // sticky one finds it up and has to put it back down.
    if (ButtonType.Stored() == kTypeSticky && !button_->isChecked()) {
        QSignalBlocker block(button_);
        button_->setChecked(true);   // a sticky button stays down
    }
    if (!rows_.empty()) {
        auto root = fw::New<MenuItem>();
        for (size_t i = 0; i < rows_.size(); ++i) {
            // The row index travels as the item's tag, so rows with equal text still give
            // different MenuValue results.
            auto item = fw::New<MenuItem>(rows_[i], std::to_string(i));
            root->Append(item);
        }
        QPoint below = button_->mapToGlobal(QPoint(0, button_->height()));
        Ref<MenuItem> chosen = root->PopUp(below.x(), below.y());
        // Dismissing the menu leaves MenuValue as it was and raises no Action.
        if (!chosen) return;
        MenuValue = std::stoi(chosen->Tag());
    }
    Action();
}

void BevelButton::Push()
{
    if (!Enabled()) return;
    // Setting Value does not make Qt emit clicked, so the Action below is the only one for this
    // press.
    if (ButtonType.Stored() == kTypeToggle) Value = !Value();
    else if (ButtonType.Stored() == kTypeSticky) Value = true;
    Action();
}

void BevelButton::AddRow(const std::string& text) { rows_.push_back(text); }
void BevelButton::DeleteAllRows() { rows_.clear(); }
std::string BevelButton::List(int32_t row) const
{
    if (row < 0 || row >= ListCount()) return {};
    return rows_[static_cast<size_t>(row)];
}

void BevelButton::ApplyLook()
{
    if (Ref<Picture> p = Icon.Stored()) {
        QPixmap pm = QPixmap::fromImage(p->Composited());
        button_->setIcon(QIcon(pm));
        button_->setIconSize(pm.size());
        Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        switch (IconAlign.Stored()) {
        case kIconAlignCenter:
            style = Qt::ToolButtonIconOnly;
            break;
        case kIconAlignLeft:
            style = Qt::ToolButtonTextBesideIcon;
            break;
        case kIconAlignRight:
            style = Qt::ToolButtonTextBesideIcon;
            // Mirroring the layout puts the icon to the right of the text; the other cases go back
            // to left-to-right.
            direction = Qt::RightToLeft;
            break;
        default:
            break;
        }
        if (Caption.Stored().empty()) style = Qt::ToolButtonIconOnly;
        button_->setToolButtonStyle(style);
        button_->setLayoutDirection(direction);
    } else {
        button_->setIcon(QIcon());
        button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    QPalette pal = button_->palette();
    pal.setColor(QPalette::ButtonText, TextColor.Stored().ToQColor());
    // The palette starts as a copy of the button's current one, so without the else branch an
    // earlier BackColor would stay after HasBackColor is turned off.
    if (HasBackColor.Stored()) pal.setColor(QPalette::Button, BackColor.Stored().ToQColor());
    else pal.setColor(QPalette::Button, QPalette().color(QPalette::Button));
    button_->setPalette(pal);
    button_->setAutoFillBackground(HasBackColor.Stored());
}

}   // namespace fw
