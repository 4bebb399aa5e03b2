#pragma once

// The one way a tool window builds itself: its own properties from a window look holding the
// defaults every tool window shares, and its common controls (label, check box, button, field,
// pop-up, slider) from a place and a style holding the shared text look, so a window's Layout
// and CreateControls state only what sets each apart. Used by the tool windows of info,
// prefswindow, tools, extras and bars, and by the date editor here.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/controls/Slider.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

namespace kit {

// A tool window's own properties. The defaults are those of a movable-modal tool window of
// fixed size with a close and a minimise button, shown as it opens.
struct WindowLook {
    std::string title;
    int32_t frame = fw::Window::kFrameMovableModal;
    int32_t placement = 0;   // 0 default, 1 parent window, 2 main screen, 3 centred on parent
    int32_t width = 0;
    int32_t height = 0;
    int32_t minWidth = 64;
    int32_t minHeight = 64;
    int32_t maxWidth = 32000;
    int32_t maxHeight = 32000;
    bool resizeable = false;
    bool liveResize = false;
    bool closeButton = true;
    bool minimizeButton = true;
    bool maximizeButton = false;
    bool fullScreen = false;
    bool menuBarVisible = true;
    bool hasBackColor = false;
    int32_t macProcID = 0;
    bool visible = true;
};

// Gives the window its look; called from its Layout.
void Apply(fw::Window& w, const WindowLook& look);

// A control on no page of a page panel.
inline constexpr int32_t kNoPage = -1;

// Where a control sits: its rectangle in window coordinates and its tab position, always
// written with the names ({.left = 20, .top = 13, .width = 240, .height = 130, .tab = 0}).
struct Place {
    // Keeps a bare list of numbers from making a Place: the first number would need this tag,
    // which nothing converts to. So a value cannot land in another field's slot unseen.
    struct NamesOnly {
        explicit NamesOnly() = default;
    } namesOnly{};
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t tab = 0;
};

// The text look of a control with a caption or text: the "System" font at 12 points unless
// stated; `page` is the page (counted from 0) of the page panel it sits on.
struct Style {
    double size = 12;   // 0: the font's own size
    std::string font = "System";
    int32_t page = kNoPage;
};

// How a label sets its text, where it is not one line, left-aligned, in the plain face.
struct TextLayout {
    bool bold = false;
    int32_t align = fw::StaticText::kAlignLeft;
    bool multiline = false;
};

// The range and steps of a slider.
struct SliderStyle {
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t value = 0;
    int32_t lineStep = 1;
    int32_t pageStep = 10;
    int32_t page = kNoPage;
};

// A new control of kind T at its place, locked to no edge, on its page.
template <class T>
fw::Ref<T> Made(const std::string& name, Place f, int32_t page = kNoPage)
{
    auto c = fw::NewControl<T>(name, f.tab, f.left, f.top, f.width, f.height);
    // A page panel's pages count from 1 in its controls, 0 standing for no page.
    if (page != kNoPage) c->TabPanelIndex = page + 1;
    return c;
}

// Locks the control to the edges named in `edges` ("L", "T", "R", "B" in any order) and frees
// it from the others.
void Lock(fw::RectControl& c, std::string_view edges);

// A drawn control (a canvas-based button) that takes neither the focus nor the Tab key.
template <class T>
fw::Ref<T> Drawn(const std::string& name, Place f)
{
    auto c = Made<T>(name, f);
    c->AcceptFocus = false;
    c->AcceptTabs = false;
    c->UseFocusRing = true;
    c->EraseBackground = true;
    return c;
}

// A control of kind T with a text look (a pop-up, or the base of a button or box).
template <class T>
fw::Ref<T> Styled(const std::string& name, Place f, const Style& s)
{
    auto c = Made<T>(name, f, s.page);
    c->TextFont = s.font;
    c->TextSize = s.size;
    return c;
}

// A label in black.
fw::Ref<fw::StaticText> Label(const std::string& name, Place f, const std::string& text, const Style& s = {},
                              const TextLayout& t = {});

// A check box, unchecked.
template <class T = fw::CheckBox>
fw::Ref<T> Box(const std::string& name, Place f, const std::string& caption, const Style& s = {})
{
    auto c = Styled<T>(name, f, s);
    c->Caption = caption;
    c->Value = false;
    return c;
}

template <class T = fw::PushButton>
fw::Ref<T> Button(const std::string& name, Place f, const std::string& caption, const Style& s = {})
{
    auto b = Styled<T>(name, f, s);
    b->Caption = caption;
    return b;
}

// An editable, empty, bordered field in black on white that takes at most `limit` characters
// typed in (0: any number).
template <class T = fw::TextField>
fw::Ref<T> Field(const std::string& name, Place f, const Style& s = {}, int32_t limit = 0)
{
    auto t = Made<T>(name, f, s.page);
    t->TextFont = s.font;
    t->TextSize = s.size;
    t->Text = std::string();
    t->LimitText = limit;
    t->Border = true;
    t->UseFocusRing = true;
    t->AcceptTabs = false;
    t->ReadOnly = false;
    t->Alignment = fw::TextEdit::kAlignLeft;
    t->TextColor = fw::Color::FromValue(0x000000);
    t->BackColor = fw::Color::FromValue(0xFFFFFF);
    return t;
}

inline fw::Ref<fw::PopupMenu> Popup(const std::string& name, Place f, const Style& s = {})
{
    return Styled<fw::PopupMenu>(name, f, s);
}

// A slider without tick marks that reports while it is dragged.
fw::Ref<fw::Slider> Slider(const std::string& name, Place f, const SliderStyle& s);

}   // namespace kit
