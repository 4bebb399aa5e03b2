#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// One pane selector of the preferences window's header: a picture over a centred caption on
// pinstripes, darker with grey side edges while selected. A press selects it at once (the
// release is ignored), deselects every other PrefButton of the window and raises Action.
class PrefButton : public fw::Canvas {
public:
    PrefButton();

    bool selected = false;
    std::string caption;
    fw::Ref<fw::Picture> pictNormal;   // required: set in Open
    fw::Ref<fw::Picture> pictMask;     // when absent the picture's own mask (or alpha) serves
    fw::Ref<fw::Picture> buffer;
    fw::Ref<fw::Graphics> g;
    fw::Ref<fw::Picture> buffer2;

    virtual void drawSelected(fw::Graphics& g);
    // Redraws the whole button in its current look, at once.
    virtual void normal();
    virtual int32_t getSWidth();
    virtual void doActon();
    virtual void doMouseDown();

    fw::Event<void()> Action;
    fw::Event<void()> Open;

protected:
    virtual void Event_Open();
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_Paint(fw::Ref<fw::Graphics> g);
};
