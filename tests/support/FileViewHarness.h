#pragma once
// A window that plays a file view's owner: it holds a DragCanvas with the two scroll bars
// beside and below it, turns bar values into the view's scroll positions (value x page step
// vertically, x165 in the icon modes or x16 horizontally), and calls Resized and AdjustBars
// when it is resized. It lists a real folder into the view in name order.
#include <cstdint>
#include <string>
#include <vector>

#include "fileview/DragCanvas.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

namespace fw::test {

class FileViewHarness : public fw::Window {
public:
    static constexpr int32_t kBar = 15;

    // A window of width x height with the view in `mode`.
    FileViewHarness(int32_t mode, int32_t width = 640, int32_t height = 400, int32_t iconSize = 16);

    Ref<DragCanvas> View;
    Ref<fw::ScrollBar> ScrollV;
    Ref<fw::ScrollBar> ScrollH;

    // Lists the folder's entries by name (invisible ones too when `showInvisibles`).
    void List(const Ref<fw::FolderItem>& folder, bool showInvisibles = false);
    // Selects the named items, in order; `focused` tells whether the view has the focus.
    void Select(const std::vector<std::string>& names, bool focused);
    // Repaints the view as its Paint event would.
    void PaintView();
    // Aqua and the built-in colour theme, as the application sets them at start.
    static void UseStartUpLook();

protected:
    void Layout() override;
    void CreateControls() override;
    void BindEvents() override;
    void Event_Resized() override;

private:
    int32_t mode_;
    int32_t width_;
    int32_t height_;
    int32_t iconSize_;
};

}   // namespace fw::test
