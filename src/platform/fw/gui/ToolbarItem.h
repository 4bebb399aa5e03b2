#pragma once

// A window's own toolbar: items added to a window in creation order go into one toolbar at
// the top of the window (a QToolBar on Window::host(), changed through Window::ChangeBars),
// made when the first item is added. ToolbarItem is a button with a caption and an image;
// StandardToolbarItem one of the toolbar's standard items chosen by its Type.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/values/Ref.h"

class QAction;
class QToolBar;

namespace fw {

class Window;

// What a window's toolbar holds.
class ToolbarMember {
public:
    virtual ~ToolbarMember() = default;
    std::string Name;

protected:
    friend void AddToolbarItem(Window& window, const Ref<ToolbarMember>& item);
    // Puts the item at the end of the bar; the bar is the window's and lives as long as it.
    virtual void AttachTo(QToolBar* bar) = 0;
    // Raised once, after the item was put in the bar.
    virtual void RaiseOpen() {}
};

class ToolbarItem : public ToolbarMember {
public:
    ToolbarItem();
    ~ToolbarItem() override;

    Property<std::string> Caption;       // plain text under the image, on two lines when it has several words
    Property<std::string> HelpTag;       // the tool tip
    Property<std::string> HelpTagLong;   // the status-bar text
    Property<Ref<Picture>> Image;        // nil: no image
    Property<bool> Enabled;
    // The image becomes the system's icon of that creator and type (fw::SystemIcon).
    void SetImageFromIcon(const std::string& creator, const std::string& type);

    // Raised once when the item is set up with its window.
    Event<void()> Open;
    // A click on the item.
    Event<void()> Action;

    // The item's button, for tests and pictures (nil before it is in a window).
    QAction* action() const { return action_; }
    // A click made by the program, as the user's would be.
    void Push();

protected:
    void AttachTo(QToolBar* bar) override;
    void RaiseOpen() override { Open(); }

private:
    void ApplyImage();
    QAction* action_ = nullptr;
    bool iconFromSystem_ = false;
    std::string iconCreator_, iconType_;
};

class StandardToolbarItem : public ToolbarMember {
public:
    // Type 3 is the flexible space, which takes the width left over in the bar; any other
    // type gives a separator.
    static constexpr int32_t kTypeSeparator = 1;
    static constexpr int32_t kTypeFlexibleSpace = 3;

    Property<int32_t> Type;
    std::string IdentifierOther;

protected:
    void AttachTo(QToolBar* bar) override;
};

// Appends the item to the window's toolbar (making the bar when it is the first item) and
// raises the item's Open. The window keeps the item for as long as it is open.
void AddToolbarItem(Window& window, const Ref<ToolbarMember>& item);
// The window's toolbar items in the order they were added.
std::vector<Ref<ToolbarMember>> ToolbarItems(const Window& window);
// The window's toolbar, nil while it has none.
QToolBar* WindowToolbar(const Window& window);

}   // namespace fw
