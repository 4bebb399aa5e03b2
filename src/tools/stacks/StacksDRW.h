#pragma once

// The stacks drawer: one for the whole application, shown along the bottom of the browser
// window that asked for it (a bottom dock here), holding file banks side by side. A drop on
// its free area makes a new bank of the dropped items; a drop on a bank adds to that bank.
// Hiding it closes it with all its banks; the next showing makes a fresh, empty one.

#include <cstdint>

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"
#include "tools/stacks/cFileStacks.h"

class StacksDRW : public fw::Window {
public:
    // A new drawer as wide as the browser window it is made for.
    explicit StacksDRW(int32_t width);
    ~StacksDRW() override;

    // The open drawer, nil when none is open.
    static fw::Ref<StacksDRW> Open();
    // The opener: shows the drawer (the open one, else a new empty one as wide as `browser`)
    // along the bottom of `browser`, or closes the open one. Hiding with no drawer open does
    // nothing.
    static void ShowFor(fw::Window& browser, bool show);

    // Member `index` of the banks' control array (0 is the hidden template), nil when none.
    fw::Ref<cFileStacks> cFileStacks1(int32_t index) const;
    int32_t Stacks() const { return StackCount; }
    // Lays the banks out across the drawer's width, each of one width, in the order made.
    void ResizeStacks();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Paint(fw::Ref<fw::Graphics> g) override;
    void Event_Resizing() override;
    void Event_Resized() override;
    void Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t action) override;

    int32_t StackCount = 0;

private:
    int32_t openWidth_;
};
