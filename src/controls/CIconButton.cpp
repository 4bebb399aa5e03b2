/*
 * Draws a button's icon and caption and turns mouse events into presses, drags and clicks. The
 * constructor routes the canvas's events to the Event_ methods, which keep the pressed flag and
 * the press point and then raise the owner's events. Render draws the latest look that a worker
 * has delivered and asks for a fresh one; a look that differs asks for another paint, so a file's
 * icon appears some time after TheFile is set.
 */
#include "controls/CIconButton.h"

#include "core/IconServices.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "fs/IconServicesFile.h"
#include "platform/carbon/AliasManager.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/fsys/Stat.h"

using namespace fw;

namespace {
constexpr int32_t kTransformSelected = 0x4000;
constexpr int32_t kDragDistance = 5;
}   // namespace

CIconButton::CIconButton()
{
    // The canvas's events are named in full because this class declares events of the same names
    // for its owner, which hide them.
    fw::Canvas::MouseDrag = [this](int32_t x, int32_t y) { Event_MouseDrag(x, y); };
    fw::Canvas::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    fw::Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    fw::Canvas::Paint = [this](Ref<fw::Graphics> g) { Event_Paint(g); };
}

bool CIconButton::Event_MouseDown(int32_t x, int32_t y)
{
    selected = true;
    Refresh(true);
    DownX = x;
    DownY = y;
    MouseDown();
    return true;
}

void CIconButton::Event_MouseDrag(int32_t x, int32_t y)
{
    const bool in = PointInIcon(x, y);
    if (in != selected) {
        selected = in;
        Refresh(true);
    }
    if (!MouseNotMoved(x, y)) MouseDrag();
}

void CIconButton::Event_MouseUp(int32_t x, int32_t y)
{
    if (selected) {
        selected = false;
        Refresh(true);
    }
    MouseUp(x, y);
    // Tests where the button is released, not the path: a pointer that strayed and came back near
    // the press point still clicks.
    if (PointInIcon(x, y) && MouseNotMoved(x, y)) Action();
}

void CIconButton::Event_Paint(Ref<fw::Graphics> g)
{
    if (!Visible()) return;
    Paint(g);
    Render();
}

bool CIconButton::PointInIcon(int32_t x, int32_t y) { return x >= 0 && x < Width() && y >= 0 && y < Height(); }

bool CIconButton::MouseNotMoved(int32_t x, int32_t y)
{
    // Both bounds are exclusive: after a press at x = 10, 6 to 14 count as not moved, 5 and 15 as
    // moved.
    return x > DownX - kDragDistance && x < DownX + kDragDistance && y > DownY - kDragDistance &&
           y < DownY + kDragDistance;
}

void CIconButton::doAction()
{
    selected = true;
    Render();
    Refresh(true);
    Action();
    selected = false;
    Render();
    Refresh(true);
}

void CIconButton::Render()
{
    state = Enabled() ? 0 : 1;
    // A disabled, pressed button with label 0 gets 0x4001.
    const int32_t transform = state + label + (selected ? kTransformSelected : 0);
    const int32_t side = Height();
    Ref<fw::Graphics> g = Graphics();
    if (resID > 0) {
        Ref<ResourceFork> fork = AppExists() ? App().ResourceFork() : nullptr;
        // The picture replaces the caption as well as the icon; if it cannot be had, nothing is
        // drawn.
        if (Ref<Picture> pic = fork ? fork->GetPicture(resID) : nullptr) g->DrawPicture(pic, 0, 0);
        return;
    }
    if (resID < 0) return;
    // Another file gets a new slot, so the old file's icon is not drawn for it and a late answer
    // for the old slot can be told apart.
    if (!look_ || lookOf_ != TheFile) {
        look_ = std::make_shared<LookSlot>();
        lookOf_ = TheFile;
    }
    look_->drawn = true;
    ReadLook();
    // The caption waits too: it is drawn once the item is known to exist.
    if (!look_->look || !look_->look->there) return;
    {
        // The square is placed in the control's own drawing surface, which stands in for the
        // window's port here: 2 pixels right of and 1 below the control's corner.
        carbon::PortScope port(g);
        IconServices::TBPlotIconRef(MGlobals::MakeRect(2, 1, side, side), 0, transform,
                                    IconServices::IconRefOfItem(look_->look->path, look_->look->folder));
    }
    if (Caption.empty()) return;
    g->TextSize = 10;
    // A button 100 wide and 20 high leaves 100 - 20 - 4 = 76 pixels for the caption.
    const std::string text = MGlobals::TruncString(Caption, Width() - side - 4, true, "system", 10);
    if (text.empty()) return;
    g->ForeColor = Color();
    g->DrawString(text, side + 4, (side - g->TextHeight()) / 2 + g->TextAscent());
}

CIconButton::Look CIconButton::ReadItemLook(const std::string& record)
{
    // Where the record's item is now, as ResolveAlias finds it; an alias shows its target's
    // icon, a link to nothing its own.
    Look look;
    std::string found;
    bool changed = false;
    if (carbon::AliasRecordResolve(record, std::string(), found, changed) != carbon::noErr) return look;
    const fsys::Stat st = fsys::StatShown(found);
    return Look{st.ok, st.IsDir(), found};
}

void CIconButton::ReadLook()
{
    if (!TheFile) {
        look_->look = Look{};
        return;
    }
    // The button may be gone before the worker answers, so the callback holds it weakly.
    std::weak_ptr<RectControl> weak = weak_from_this();
    fw::ReadLooks<Look, std::string>({{look_, TheFile->GetRecord()}}, ReadItemLook,
                                     [weak](LookSlot& slot, std::optional<Look> in, const std::string&) {
                                         // A failed read counts as a missing item.
                                         if (!in) in.emplace();
                                         const bool differs = !slot.look || !(*slot.look == *in);
                                         slot.look = std::move(in);
                                         const auto self = std::static_pointer_cast<CIconButton>(weak.lock());
                                         if (!self || self->look_.get() != &slot) return;
                                         // Drawn while it was read, the button wants a newer look.
                                         if (slot.Wanted()) self->ReadLook();
                                         // Each render asks for a new look, so refreshing on an
                                         // unchanged one would keep the button painting and
                                         // reading without end.
                                         if (differs) self->Refresh(true);
                                     });
}
