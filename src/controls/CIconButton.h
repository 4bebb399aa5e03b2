#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/runtime/LookSlots.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

// A push button that shows a file or folder as its icon with an optional caption to the right
// of it. It shows a pressed look while the mouse button is down over it, raises Action on a
// click (a release inside, less than 5 pixels from the press point along each axis) and
// MouseDrag once the pointer is 5 pixels or more away, so that its owner can drag the item.
// The Get Info icon and the shelf's link buttons are icon buttons.
class CIconButton : public fw::Canvas {
public:
    CIconButton();

    int32_t resID = 0;   // > 0: that picture of the application's artwork instead of the file; < 0: nothing
    // Looked for again by each render, on a worker: the button draws what the latest look
    // found (nothing until one is in) and draws again when a look finds it changed.
    fw::Ref<pluginkit::MacAliasMBS> TheFile;
    bool selected = false;   // the pressed look
    std::string Caption;

    // Draws the button now.
    virtual void Render();
    virtual bool PointInIcon(int32_t x, int32_t y);
    // Less than 5 pixels from the press point along each axis.
    virtual bool MouseNotMoved(int32_t x, int32_t y);
    // A click made by the program: the pressed look shows while the owner's Action runs.
    virtual void doAction();
    // A look of TheFile that a drawing asked for is still to come in (tests wait for it).
    bool LooksPending() const { return look_ && (look_->reading || !look_->look); }

    fw::Event<void()> Action;
    fw::Event<void()> MouseDrag;
    fw::Event<void()> MouseDown;
    fw::Event<void(fw::Ref<fw::Graphics> g)> Paint;
    fw::Event<void(int32_t x, int32_t y)> MouseUp;

protected:
    virtual void Event_MouseDrag(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_Paint(fw::Ref<fw::Graphics> g);

    int32_t label = 0;   // added to the icon transform
    int32_t state = 0;   // 1 while disabled (the disabled transform)
    int32_t DownX = 0;
    int32_t DownY = 0;

private:
    // What a worker found of TheFile for drawing it.
    struct Look {
        bool there = false;
        bool folder = false;
        std::string path;
        bool operator==(const Look&) const = default;
    };
    using LookSlot = fw::LookSlot<Look>;
    // The look of the item an alias record's bytes name now. Reads no program state.
    static Look ReadItemLook(const std::string& record);
    // Asks a worker for a fresh look of TheFile, unless one is being read.
    void ReadLook();
    fw::Ref<pluginkit::MacAliasMBS> lookOf_;   // the record looked at
    std::shared_ptr<LookSlot> look_;
};
