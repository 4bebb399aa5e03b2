#pragma once

// The browser window's toolbar as one of the window's members: the program's toolbar wrapper
// with the member number and the owning window that a window keeps for each non-visual member.

#include <cstdint>
#include <memory>

#include "bars/HIToolbar.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

class TrovexToolbarMember : public HIToolbar {
public:
    int32_t Index = 0;

    void _SetWindow(fw::Window& window);
    // The owning window while it exists, nil otherwise.
    fw::Ref<fw::Window> Window() const;
    int32_t _Index() const { return Index; }
    void _SetIndex(int32_t index) { Index = index; }

private:
    // Held weakly: the window owns the member, and a strong reference back would keep a closed
    // window alive. A window still being made holds no reference to itself yet, so it is also
    // found by its handle.
    std::weak_ptr<fw::Window> owner_;
    intptr_t ownerHandle_ = 0;
};
