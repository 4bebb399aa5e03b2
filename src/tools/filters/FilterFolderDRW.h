#pragma once

// The filter column: a drawer at the right of one browser window holding a second file list
// under a filter popup and two small filter buttons. The list shows the folder selected in
// the window's file pane, and a search started from the window puts its hits there. The
// drawer acts on its own browser window, and on it only through BrowserHost.

#include <cstdint>
#include <memory>

#include "controls/AddRemoveButtons.h"
#include "controls/AddRemoveExtension.h"
#include "host/BrowserHost.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class FilterFolderDRW : public fw::Window {
public:
    // The popup's rows as the drawer makes them.
    static constexpr int32_t kNoneRow = 0;
    static constexpr int32_t kNewFilterRow = 2;

    // A drawer made for `browser`, not yet shown within it.
    explicit FilterFolderDRW(fw::Window& browser);
    ~FilterFolderDRW() override;

    // Makes a new drawer for the browser window and shows it at the window's right edge; the
    // window keeps it through the answer.
    static fw::Ref<FilterColumn> OpenFor(fw::Window& browser);

    // The controls, in creation order.
    fw::Ref<fw::StaticText> txtFilter() const;        // "Filter", before PopupMenu1
    fw::Ref<fw::PopupMenu> PopupMenu1() const;        // the filter: None, the saved ones, New Filter
    fw::Ref<cFileLister> FilterFileLst() const;       // the folder's items that pass the filter
    fw::Ref<fw::ScrollBar> ScrollBar1() const;        // FilterFileLst's vertical scroll bar
    fw::Ref<fw::ScrollBar> ScrollBar2() const;        // and its horizontal one
    fw::Ref<AddRemoveButtons> BTNAddRemove() const;   // + opens the filter editor
    fw::Ref<AddRemoveExtension> btnEdit() const;      // the edit button (does nothing yet)

    // Lists the folder in FilterFileLst under the chosen filter; the new-filter row opens
    // the filter editor instead and chooses "None" again. Nil lists nothing.
    void FilterFiles(const fw::Ref<fw::FolderItem>& folder);

    // The browser window the drawer belongs to; nil once that window has gone.
    fw::Ref<fw::Window> Browser() const { return fw::Ref<fw::Window>(browser_.lock()); }

    // Control event handlers.
    void PopupMenu1_Change();
    void FilterFileLst_Open();
    void FilterFileLst_OpenTab(fw::Ref<fw::FolderItem> folder);
    bool FilterFileLst_MouseDown(int32_t row, fw::Ref<DragPic> item, int32_t x, int32_t y);
    void FilterFileLst_FileDoubleClicked(fw::Ref<fw::FolderItem> folder);
    void ScrollBar1_Open();
    void ScrollBar1_ValueChanged();
    void ScrollBar2_ValueChanged();
    void BTNAddRemove_Add();
    void BTNAddRemove_Remove();
    void btnEdit_Open();
    void btnEdit_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Resizing() override;
    void Event_Close() override;

private:
    // Shows the shared filter editor and tells it which drawer asked.
    void ShowFilterEditor();

    std::weak_ptr<fw::Window> browser_;
};
