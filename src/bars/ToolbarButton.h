#pragma once

// A drawn push button: an icon over the toolbar's background pattern in three looks
// (normal, pressed, disabled). Its help tag names its kind, which picks its icon and mask
// from the application's pictures; a button without a help tag gets its pictures from its
// owner's Open handler. The pressed and disabled icons are tinted copies made once.

#include <cstdint>
#include <string>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class ToolbarButton : public fw::Canvas {
public:
    static constexpr int32_t kNormalHeight = 41;
    static constexpr int32_t kPatternID = 5000;
    enum : int32_t { kStateNormal = 0, kStateUp = 1, kStateDown = 2 };

    ToolbarButton();

    // The height the button takes back in its normal state; a button placed in a row of its own
    // size keeps to that row.
    int32_t NormalHeight = kNormalHeight;
    fw::Ref<fw::Picture> icon;
    int32_t state = 0;
    fw::Ref<fw::Picture> transPict;
    fw::Ref<fw::Picture> mask;
    fw::Ref<fw::Picture> iconDown;
    fw::Ref<fw::Picture> iconDisabled;

    fw::Event<void()> Action;
    fw::Event<void()> Open;

    virtual int32_t getSWidth();
    virtual void enable(bool enabled);
    // The icon for the current look, masked; nil when there is none.
    virtual fw::Ref<fw::Picture> drawIcon();
    virtual void drawPattern();
    virtual int32_t getPictX();
    virtual void GetButtonIcon();
    // A click made by the program: raises Action whatever the look or Enabled.
    virtual void doAction() { Action(); }

    // The picture numbers (icon, mask) of a kind; {0, 0} for a help tag that names none.
    static std::pair<int32_t, int32_t> KindPictures(const std::string& helpTag);

protected:
    virtual void down();
    virtual void normal();
    virtual void up() { normal(); }
    virtual int32_t getPictY() { return 5; }
    virtual int32_t getY() { return 49; }
    virtual int32_t getX();
    virtual void DrawPermIcons();

    fw::Ref<fw::Graphics> g;
    fw::Ref<fw::Picture> buffer;

private:
    void DrawLook();
    bool Inside(int32_t x, int32_t y) const { return 0 < x && x < Width() && 0 < y && y < Height(); }
};
