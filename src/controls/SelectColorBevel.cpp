/*
 * Keeps one colour and shows it as a swatch on the button's face. Every new colour, whether set by
 * code, parsed from text or picked by the user, passes through SetColor, which stores it and has
 * DisplayColorRect redraw Scrap and hand a copy to the button as its icon. Only the click path
 * raises ColorChanged.
 */
#include "controls/SelectColorBevel.h"

#include <cstdio>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"

using namespace fw;

namespace {
constexpr int32_t kInset = 12;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The pair of bytes from `at` (0-based) as a hexadecimal number.
uint8_t HexPair(const std::string& text, size_t at)
{
    // "7F" gives 7 * 16 + 15 = 127, and "4G" stops at the G and gives 4.
    int value = 0;
    for (size_t i = at; i < at + 2 && i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}
}   // namespace

SelectColorBevel::SelectColorBevel()
{
    RectControl::Open = [this] { Event_Open(); };
    BevelButton::Action = [this] { Event_Action(); };
}

Color SelectColorBevel::GetColor() { return ButtonColor; }

void SelectColorBevel::SetColor(Color c)
{
    ButtonColor = c;
    DisplayColorRect();
}

void SelectColorBevel::SetColorFromString(const std::string& text)
{
    // The first two characters are skipped without being checked: "&hFF8000" gives 255, 128, 0,
    // while a one-character prefix would shift every pair.
    SetColor(Color(HexPair(text, 2), HexPair(text, 4), HexPair(text, 6)));
}

std::string SelectColorBevel::GetColorAsString()
{
    char text[16];
    std::snprintf(text, sizeof text, "&h%02X%02X%02X", ButtonColor.Red, ButtonColor.Green, ButtonColor.Blue);
    return text;
}

std::string SelectColorBevel::GetHTMLColor() { return GetColorAsString(); }

void SelectColorBevel::DarkenColorByPercent(double factor, Color& c)
{
    // Fractions are cut off: 127 at 0.9 is 114.3 and becomes 114.
    auto scale = [factor](uint8_t v) { return static_cast<int32_t>(v * factor); };
    c = RGB(scale(c.Red), scale(c.Green), scale(c.Blue));
}

void SelectColorBevel::CheckScrap()
{
    // A button of 40 by 22 gets a swatch of 28 by 10, which is reused until the button's size
    // changes.
    if (!Scrap || Width() != Scrap->Width() + kInset || Height() != Scrap->Height() + kInset)
        Scrap = NewPicture(Width() - kInset, Height() - kInset, 32);
    if (Scrap) Scrap->Graphics()->ClearRect(0, 0, Scrap->Width(), Scrap->Height());
}

Ref<Picture> SelectColorBevel::SaveTempPicture(const Ref<Picture>& picture)
{
    return picture ? picture->Copy() : nullptr;
}

void SelectColorBevel::DisplayColorRect()
{
    Caption = "";
    IconAlign = kIconAlignCenter;
    CheckScrap();
    if (!Scrap) {
        // A button of 12 pixels or less each way has no room for a swatch.
        Icon = Ref<Picture>();
        return;
    }
    Ref<fw::Graphics> g = Scrap->Graphics();
    const int32_t w = Scrap->Width(), h = Scrap->Height();
    const struct {
        int32_t inset;
        double factor;
    } rings[] = {{0, 0.8}, {1, 0.9}, {2, 1.0}};
    // Each fill covers all but a one-pixel frame of the one before, so the order from dark to full
    // colour matters.
    for (const auto& r : rings) {
        Color c = GetColor();
        if (r.factor < 1.0) DarkenColorByPercent(r.factor, c);
        g->ForeColor = c;
        g->FillRect(r.inset, r.inset, w - 2 * r.inset, h - 2 * r.inset);
    }
    // The button gets a copy because Scrap is cleared and drawn again next time.
    Icon = SaveTempPicture(Scrap);
    Refresh();
}

void SelectColorBevel::Event_Open()
{
    // Raised first, so a colour set by the owner's handler is in the first swatch.
    Open();
    DisplayColorRect();
}

void SelectColorBevel::Event_Action()
{
    Action();
    // Keeps the button looking pressed while the picker is open.
    Value = true;
    Refresh();
    Color picked = GetColor();
    if (SelectColor(picked, "") && picked != GetColor()) {
        SetColor(picked);
        ColorChanged();
    }
    Value = false;
}
