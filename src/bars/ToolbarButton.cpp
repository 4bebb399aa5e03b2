/*
 * Draws a button from its state and Enabled, and raises Action when the mouse is released inside
 * it. Mouse events change state and then call down, up or normal, which lead to DrawLook: it asks
 * drawIcon for the picture, lays the background pattern and puts the picture on top. The pictures
 * are fetched when first needed, by GetButtonIcon from the kind table and by DrawPermIcons as
 * tinted copies. State must therefore be set before a look is drawn.
 */
#include "bars/ToolbarButton.h"

#include <exception>
#include <utility>

#include "bars/BarArtwork.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {
struct Kind {
    const char* tag;
    int32_t icon;
    int32_t mask;
};
// The separator uses one picture as both icon and mask.
constexpr Kind kKinds[] = {
    {"Go Back", 130, 131}, {"Go Up", 150, 151},   {"Go Forward", 138, 139}, {"Home", 136, 137},
    {"Reload", 146, 147},  {"Delete", 142, 143},  {"Get Info", 140, 141},   {"Cut", 153, 154},
    {"Copy", 134, 135},    {"Paste", 1132, 1133}, {"Separator", 152, 152},  {"Preferences", 144, 145},
};

// A copy of the icon under a uniform tint: `tint` over it, as opaque as the mask's grey says.
Ref<Picture> Tinted(const Ref<Picture>& icon, const Color& tint, uint8_t maskGrey, Ref<Picture>& overlay)
{
    Ref<Picture> out = NewPicture(icon->Width(), icon->Height(), 32);
    if (!out) return nullptr;
    out->Graphics()->DrawPicture(icon, 0, 0);
    overlay = NewPicture(icon->Width(), icon->Height(), 32);
    // Without an overlay the caller still gets a plain copy of the icon, so the button keeps a
    // picture.
    if (!overlay) return out;
    Ref<fw::Graphics> og = overlay->Graphics();
    og->ForeColor = tint;
    og->FillRect(0, 0, overlay->Width(), overlay->Height());
    Ref<fw::Graphics> mg = overlay->Mask(true)->Graphics();
    // In a mask black is opaque and white is transparent, so a higher grey gives a weaker tint.
    mg->ForeColor = Color(maskGrey, maskGrey, maskGrey);
    mg->FillRect(0, 0, overlay->Width(), overlay->Height());
    out->Graphics()->DrawPicture(overlay, 0, 0);
    return out;
}
}   // namespace

ToolbarButton::ToolbarButton()
{
    RectControl::Open = [this] {
        state = kStateNormal;
        // Looked up before the owner's Open handler, which may then supply or replace the
        // pictures. The tinted copies come after it, so that they are made from the final icon.
        GetButtonIcon();
        Open();
        if (icon) DrawPermIcons();
    };
    Canvas::Paint = [this](Ref<fw::Graphics>) {
        if (!icon) GetButtonIcon();
        if (state == kStateUp) up();
        else if (state == kStateDown) down();
        else normal();
    };
    Canvas::MouseDown = [this](int32_t, int32_t) {
        state = kStateDown;
        down();
        return true;
    };
    // Redraws only when the pointer crosses the button's edge; state remembers on which side it
    // was last.
    Canvas::MouseDrag = [this](int32_t x, int32_t y) {
        if (Inside(x, y)) {
            if (state == kStateUp) {
                state = kStateDown;
                down();
            }
        } else if (state == kStateDown) {
            state = kStateUp;
            up();
        }
    };
    Canvas::MouseUp = [this](int32_t x, int32_t y) {
        if (Inside(x, y)) {
            // Action runs while state is still down, so the button looks pressed until the handler
            // returns.
            Action();
            state = kStateUp;
            up();
        } else {
            // If the drag had already left the button, the raised look is on screen and needs no
            // second drawing.
            const bool wasDown = state == kStateDown;
            state = kStateNormal;
            if (wasDown) normal();
        }
    };
}

std::pair<int32_t, int32_t> ToolbarButton::KindPictures(const std::string& helpTag)
{
    for (const Kind& k : kKinds)
        if (EqualsCI(helpTag, k.tag)) return {k.icon, k.mask};
    return {0, 0};
}

void ToolbarButton::GetButtonIcon()
{
    const std::string tag = HelpTag();
    if (tag.empty()) return;
    // A tip that names no kind of button (the snap-back arrow's) leaves the owner's pictures.
    const auto [iconID, maskID] = KindPictures(tag);
    if (iconID == 0) return;
    icon = BarArtwork::GetPicture(iconID);
    mask = BarArtwork::GetPicture(maskID);
}

void ToolbarButton::DrawPermIcons()
{
    if (!icon) return;
    // Black under grey 135 leaves 135/255 of the icon, so a channel of 200 becomes about 106.
    // White under grey 150 lifts the same channel to about 223. Both calls use transPict merely as
    // scratch space; DrawLook sets it to the chosen icon afterwards.
    iconDown = Tinted(icon, Color(0, 0, 0), 135, transPict);
    iconDisabled = Tinted(icon, Color(255, 255, 255), 150, transPict);
}

Ref<Picture> ToolbarButton::drawIcon()
{
    try {
        // Tried again on each drawing while a picture is lacking, so pictures that turn up after
        // opening are still picked up.
        if (!icon || !mask) GetButtonIcon();
        if (!iconDown || !iconDisabled) DrawPermIcons();
        Ref<Picture> chosen = icon;
        // Disabled wins over pressed.
        if (!Enabled()) chosen = iconDisabled;
        else if (state == kStateDown) chosen = iconDown;
        // The mask is written into the chosen picture itself, not into a copy, so icon and its
        // tinted versions keep it.
        if (chosen && mask) chosen->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
        return chosen;
    } catch (const std::exception& e) {
        // A drawing failure must not stop the window with a message box: the look is drawn
        // without its icon, and the cause goes to the log once.
        static bool logged = false;
        if (!logged) {
            logged = true;
            SystemLog(LogLevel::Error, std::string("ToolbarButton: exception in drawicon: ") + e.what());
        }
        return nullptr;
    }
}

void ToolbarButton::drawPattern()
{
    Ref<fw::Graphics> own = Canvas::Graphics();
    // The rectangle is in window coordinates and the port's origin is the window's, so the
    // tiles of neighbouring buttons join without a seam.
    carbon::PortScope port(own->Clip(-Left(), -Top(), Left() + Width(), Top() + Height()));
    carbon::Rect area;
    carbon::SetRect(&area, static_cast<int16_t>(Left()), static_cast<int16_t>(Top()),
                    static_cast<int16_t>(Left() + Width()), static_cast<int16_t>(Top() + Height()));
    carbon::PixPatHandle pattern = carbon::GetPixPat(kPatternID);
    own->ClearRect(0, 0, Width(), Height());
    carbon::FillCRect(&area, pattern);
    // GetPixPat allocates a new pattern on each call, so every repaint would leak one without
    // this.
    carbon::DisposePixPat(pattern);
}

void ToolbarButton::DrawLook()
{
    buffer = NewPicture(Width(), Height(), 32);
    if (buffer) {
        buffer->Transparent = 1;
        g = buffer->Graphics();
    }
    // Must come before the drawing below, and the picture must go on last, because drawPattern
    // clears the whole button. With no icon only the background appears.
    transPict = drawIcon();
    drawPattern();
    Ref<fw::Graphics> own = Canvas::Graphics();
    if (buffer) own->DrawPicture(buffer, 0, 0);
    if (transPict) own->DrawPicture(transPict, getPictX(), getPictY());
}

void ToolbarButton::normal()
{
    // No endless loop arises: enable(false) goes straight to DrawLook and does not come back here.
    if (!Enabled()) return enable(false);
    Height = NormalHeight;
    DrawLook();
}

void ToolbarButton::down()
{
    if (!Enabled()) return enable(false);
    // Without an icon there is no pressed look, and what is on screen stays.
    if (!icon) return;
    DrawLook();
}

void ToolbarButton::enable(bool enabled)
{
    if (enabled) {
        // Set before normal(), which would otherwise turn back to enable(false).
        Enabled = true;
        state = kStateNormal;
        normal();
    } else {
        Enabled = false;
        DrawLook();
    }
}

int32_t ToolbarButton::getPictX()
{
    if (!icon) GetButtonIcon();
    if (!icon) return 0;
    // Centres the icon: a width of 42 and an icon of 32 give 5.
    return (Width() - icon->Width()) / 2;
}

int32_t ToolbarButton::getSWidth()
{
    // The tag's text plus 10, but at least 42: a text of 30 gives 42, one of 60 gives 70.
    const int32_t w = Canvas::Graphics()->StringWidth(HelpTag()) + 10;
    return w > 42 ? w : 42;
}

int32_t ToolbarButton::getX() { return (Width() - Canvas::Graphics()->StringWidth(HelpTag())) / 2; }
