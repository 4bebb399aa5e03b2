#pragma once

// A folder tree on the file list box: expanding a row lists its subfolders below it, one
// level deeper; collapsing it remembers which of them were open, so the next expansion
// reopens the same subtree. It can show every volume's same-named folder, open the tree down
// to a folder, and reports the one selected folder through its own Change.

#include <cstdint>

#include "controls/FileListBox.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class ListFolders : public ABetterListbox {
public:
    // Column 1 holds the node ids of the subfolders a collapse left open ("id,id,").
    static constexpr int32_t kColumnRemembered = 1;
    static constexpr int32_t kColumnDepth = 2;

    ListFolders();
    ~ListFolders() override;

    // Adds the folder's subfolders to be shown below the row (while the row expands, they
    // become its children).
    virtual void ListFolder(const fw::Ref<fw::FolderItem>& folder, int32_t row);
    // The volumes, then the folders that the same-named folder holds on every volume.
    virtual void ListSpecialFolder(const fw::Ref<fw::FolderItem>& folder);
    // Opens the tree down to the folder and selects its row (none when it is not found).
    virtual void ExpandParents(const fw::Ref<fw::FolderItem>& folder);

    // The one selected folder, when it exists.
    fw::Event<void(fw::Ref<fw::FolderItem> folder)> Change;

protected:
    virtual void Event_ExpandRow(int32_t row);
    virtual void Event_CollapseRow(int32_t row);
    virtual void Event_Change();

private:
    // Handled here and not declared again: the holder cannot handle them.
    using fw::Listbox::CollapseRow;
    using fw::Listbox::ExpandRow;

    int32_t Depth(int32_t row);
};
