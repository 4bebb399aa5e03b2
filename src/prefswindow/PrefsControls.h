#pragma once

// The few kinds of control the preferences window is made of, each given the properties
// its layout shares (System font at the default size, black text, no locks), so a page
// states only its place, text and what sets a control apart.

#include <cstdint>
#include <string>

#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/Slider.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

namespace prefscontrols {

// Pages of PagePanel1 as the layout counts them (0 for a control on no page).
inline constexpr int32_t kOnGeneral = 1;
inline constexpr int32_t kOnAppearance = 3;
inline constexpr int32_t kOnViews = 4;

struct Place {
    int32_t tab, left, top, width, height;
};

template <class T>
fw::Ref<T> Make(const std::string& name, int32_t page, Place f)
{
    auto c = fw::NewControl<T>(name, f.tab, f.left, f.top, f.width, f.height);
    c->TabPanelIndex = page;
    return c;
}

inline fw::Ref<fw::StaticText> Label(const std::string& name, int32_t page, Place f, const std::string& text,
                                     int32_t align = fw::StaticText::kAlignLeft)
{
    auto s = Make<fw::StaticText>(name, page, f);
    s->TextFont = std::string("System");
    s->TextSize = 0;
    s->Text = text;
    s->TextAlign = align;
    s->Multiline = false;
    s->TextColor = fw::Color::FromValue(0x000000);
    return s;
}

inline fw::Ref<fw::CheckBox> Box(const std::string& name, int32_t page, Place f, const std::string& caption)
{
    auto c = Make<fw::CheckBox>(name, page, f);
    c->TextFont = std::string("System");
    c->TextSize = 0;
    c->Caption = caption;
    c->Value = false;
    return c;
}

inline fw::Ref<fw::PopupMenu> Popup(const std::string& name, int32_t page, Place f)
{
    auto p = Make<fw::PopupMenu>(name, page, f);
    p->TextFont = std::string("System");
    p->TextSize = 0;
    return p;
}

inline fw::Ref<fw::Slider> SliderCtl(const std::string& name, int32_t page, Place f, int32_t minimum, int32_t maximum,
                                     int32_t value, int32_t lineStep, int32_t pageStep)
{
    auto s = Make<fw::Slider>(name, page, f);
    s->Minimum = minimum;
    s->Maximum = maximum;
    s->Value = value;
    s->LineStep = lineStep;
    s->PageStep = pageStep;
    s->LiveScroll = true;
    s->TickStyle = 0;
    return s;
}

}  // namespace prefscontrols
