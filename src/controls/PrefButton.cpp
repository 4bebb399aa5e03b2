/*
 * Draws a pane button and keeps one button of the window selected at a time. A press and doActon
 * both end in doMouseDown, which changes the selection, redraws the buttons concerned and raises
 * Action. All drawing goes through normal(), which reads `selected`, so the flag must be set
 * before the call.
 */
#include "controls/PrefButton.h"

#include "controls/PrefBackground.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"

using namespace fw;

PrefButton::PrefButton()
{
    RectControl::Open = [this] { Event_Open(); };
    Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    Canvas::Paint = [this](Ref<fw::Graphics> gr) { Event_Paint(gr); };
}

void PrefButton::Event_Open()
{
    Open();
    // Open has just given the owner its chance to set the picture. The mask is not tested, since
    // normal() draws without one.
    if (pictNormal) return;
    Beep();
    MsgBox("Button " + Name() +
           " is missing one or all of the following: pictNormal or pictMask and cannot be drawn.  This app will "
           "now quit.");
    App().Quit();
}

bool PrefButton::Event_MouseDown(int32_t, int32_t)
{
    doMouseDown();
    return false;
}

void PrefButton::Event_Paint(Ref<fw::Graphics>) { normal(); }

void PrefButton::normal()
{
    if (!pictNormal) return;
    // The mask is drawn into a copy, so pictNormal keeps its own mask.
    buffer = pictNormal->Copy();
    if (pictMask) buffer->Mask()->Graphics()->DrawPicture(pictMask, 0, 0);
    buffer2 = NewPicture(Width(), Height(), 32);
    g = Graphics();
    PrefBackground::Pinstripes(*g, RGB(247, 247, 247), RGB(244, 244, 244));
    if (selected) drawSelected(*g);
    g->ForeColor = Color();
    g->TextFont = "SmallSystem";
    g->TextSize = 0;
    const int32_t w = g->StringWidth(caption);
    if (!caption.empty()) g->DrawString(caption, (Width() - w) / 2, Height() - 9);
    g->ForeColor = HSV(0, 0, 0.64);
    g->DrawLine(0, Height() - 1, Width(), Height() - 1);
    g->DrawPicture(buffer, (Width() - pictNormal->Width()) / 2, Height() - buffer->Height() - 28);
}

void PrefButton::drawSelected(fw::Graphics& gr)
{
    // The stripes drawn before left neither of these colours current, so the darker ones start
    // with the first.
    PrefBackground::Pinstripes(gr, RGB(221, 221, 221), RGB(219, 219, 219));
    gr.ForeColor = RGB(166, 166, 166);
    gr.DrawLine(0, 0, 0, gr.Height());
    gr.DrawLine(gr.Width() - 1, 0, gr.Width() - 1, gr.Height());
}

int32_t PrefButton::getSWidth()
{
    const int32_t text = Graphics()->StringWidth(caption);
    const int32_t pict = pictNormal ? pictNormal->Width() : 0;
    // The picture decides only when over 12 pixels wider than the caption: caption 30 and picture
    // 48 give 56, caption 40 gives 48.
    return text + 12 < pict ? pict + 8 : text + 8;
}

void PrefButton::doActon() { doMouseDown(); }

void PrefButton::doMouseDown()
{
    selected = true;
    normal();
    if (fw::Window* w = Window()) {
        for (int32_t i = 0; i < w->ControlCount(); ++i) {
            Ref<PrefButton> other = w->Control(i).As<PrefButton>();
            // Nil for a control of another type.
            if (!other || other.get() == this || !other->selected) continue;
            other->selected = false;
            other->normal();
            other->Refresh(true);
        }
    }
    // Raised last, so that a handler finds the other buttons already deselected.
    Action();
}
