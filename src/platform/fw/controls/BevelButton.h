#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QToolButton;

namespace fw {

// A bevelled button with a caption and/or an icon. ButtonType 0 pushes, 1 toggles,
// 2 sticks down once pressed; Value is its pressed state. A bevel button with a menu
// (rows added with AddRow) shows it on a press and sets MenuValue to the chosen row.
class BevelButton : public RectControl {
public:
    static constexpr int32_t kTypeButton = 0;
    static constexpr int32_t kTypeToggle = 1;
    static constexpr int32_t kTypeSticky = 2;

    // IconAlign: where the icon stands. Default puts the caption under the icon; centred
    // shows the icon alone in the middle; left and right put the caption beside it; top
    // puts it above the caption. Other values draw as the default.
    static constexpr int32_t kIconAlignDefault = 0;
    static constexpr int32_t kIconAlignCenter = 1;
    static constexpr int32_t kIconAlignLeft = 2;
    static constexpr int32_t kIconAlignRight = 3;
    static constexpr int32_t kIconAlignTop = 4;

    BevelButton();

    Property<std::string> Caption;   // plain text
    Property<Ref<Picture>> Icon;
    Property<int32_t> IconAlign;
    Property<int32_t> ButtonType;
    Property<bool> Value;
    Property<bool> HasBackColor;
    Property<Color> BackColor;
    Property<Color> TextColor;
    Property<int32_t> MenuValue;
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int32_t ListCount() const { return static_cast<int32_t>(rows_.size()); }
    std::string List(int32_t row) const;

    void Push();

    Event<void()> Action;

protected:
    bool NativeInput() const override { return true; }

private:
    void ApplyLook();
    void Clicked();
    QToolButton* button_ = nullptr;
    std::vector<std::string> rows_;
};

}   // namespace fw
