/*
 * Maps a QCheckBox to a three-valued State, with Value as a two-valued view of it. Assigning Value
 * goes through the State setter, which raises Action itself; a user's click raises it from
 * stateChanged instead.
 */
#include "platform/fw/controls/CheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

CheckBox::CheckBox()
{
    box_ = new QCheckBox;
    box_->setTristate(false);
    SetWidget(box_);
    Caption.Bind(nullptr, [this](const std::string& t) {
        Caption.Store(t);
        box_->setText(gui::ToMnemonicFree(t));
    });
    // The indeterminate state reads as False, just like unchecked.
    Value.Bind([this] { return box_->checkState() == Qt::Checked; },
               [this](const bool& v) { State = v ? kChecked : kUnchecked; });
    State.Bind(
        [this]() -> int32_t {
            switch (box_->checkState()) {
            case Qt::Checked:
                return kChecked;
            case Qt::PartiallyChecked:
                return kIndeterminate;
            default:
                return kUnchecked;
            }
        },
        [this](const int32_t& s) {
            Qt::CheckState want = s == kChecked         ? Qt::Checked
                                  : s == kIndeterminate ? Qt::PartiallyChecked
                                                        : Qt::Unchecked;
            if (box_->checkState() == want) return;
            {
                // Without the block, stateChanged would raise Action too and one assignment would
                // be reported twice.
                QSignalBlocker block(box_);
                if (want == Qt::PartiallyChecked) box_->setTristate(true);
                box_->setCheckState(want);
            }
            Action();
        });
    // A click by the user; the code's own changes raise Action in the setter above.
    QObject::connect(box_, &QCheckBox::stateChanged, box_, [this](int) {
        // Once a click leaves the indeterminate state the box has two states again, so further
        // clicks cannot bring it back.
        if (box_->checkState() != Qt::PartiallyChecked) box_->setTristate(false);
        Raise([this] { Action(); });
    });
    gui::BindFontProperties(box_, TextFont, TextSize, Bold, Italic, Underline);
}

}   // namespace fw
