#pragma once

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/values/Color.h"

// The pinstriped strip behind the preferences window's pane buttons, with a grey line along
// its bottom.
class PrefBackground : public fw::Canvas {
public:
    PrefBackground();

    // Horizontal bands two rows high, a, b, a, ... from the top, to the last even row that is
    // not below the height: the band colour flips against the current drawing colour, so a
    // drawing that starts in another colour than `a` starts with `a`.
    static void Pinstripes(fw::Graphics& g, fw::Color a, fw::Color b);

protected:
    virtual void Event_Paint(fw::Ref<fw::Graphics> g);
};
