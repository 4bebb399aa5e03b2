#pragma once

#include <string>

#include "platform/fw/controls/StaticText.h"
#include "platform/fw/values/Event.h"

// A label that acts as a web link: blue and underlined, another blue under the mouse and while
// pressed, and a release inside it opens sURL in the web browser. The window sees only Open,
// where it sets the address; the mouse events are the label's own.
class LinkText : public fw::StaticText {
public:
    static constexpr uint32_t kColorAtRest = 0x0000FF;
    static constexpr uint32_t kColorOver = 0x006699;
    static constexpr uint32_t kColorPressed = 0x3366FF;

    LinkText();

    std::string sURL;

    fw::Event<void()> Open;

protected:
    virtual void Event_Open();
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual bool Event_MouseDown(int32_t x, int32_t y);
};
