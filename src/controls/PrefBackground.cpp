/*
 * Paints pinstripes over the whole canvas, then a grey line over its bottom row.
 */
#include "controls/PrefBackground.h"

using namespace fw;

PrefBackground::PrefBackground()
{
    Canvas::Paint = [this](Ref<fw::Graphics> g) { Event_Paint(g); };
}

void PrefBackground::Pinstripes(fw::Graphics& g, Color a, Color b)
{
    for (int32_t i = 0; i <= g.Height(); i += 2) {
        // From a foreign colour, rows 0 and 1 get a, 2 and 3 get b.
        g.ForeColor = g.ForeColor == a ? b : a;
        g.DrawLine(0, i, g.Width(), i);
        g.DrawLine(0, i + 1, g.Width(), i + 1);
    }
}

void PrefBackground::Event_Paint(Ref<fw::Graphics> g)
{
    Pinstripes(*g, RGB(247, 247, 247), RGB(244, 244, 244));
    g->ForeColor = HSV(0, 0, 0.58);
    g->DrawLine(0, Height() - 1, Width(), Height() - 1);
}
