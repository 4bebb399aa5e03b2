#pragma once

// The flat file list: one row per item with name, dates, size and kind. It shows the columns
// whose opening width is above 0, lets rows be dragged only from the name column, takes the
// selected rows off the list on Ctrl+Delete and can fill itself with a folder's items. The
// delete window holds one; a list in a browser window opens folders in the main window
// through ListFilesBrowser.

#include <cstdint>
#include <functional>

#include "controls/FileListBox.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

// What a list that stands in a browser window asks of the application's main browser window.
class ListFilesBrowser {
public:
    virtual ~ListFilesBrowser() = default;
    // Makes the folder the window's current folder (path field and history included).
    virtual void SetCurrFolder(const fw::Ref<fw::FolderItem>& folder) = 0;
    // Opens the window's folder tree down to the folder.
    virtual void ExpandParents(const fw::Ref<fw::FolderItem>& folder) = 0;
};

class ListFiles : public ABetterListbox {
public:
    ListFiles();
    ~ListFiles() override;

    bool IsColumnVisible(int32_t column) override;
    void GetFileInfo(const fw::Ref<fw::FolderItem>& item, int32_t row) override;
    // Opens an item: a folder in the main browser window (only for a list inside one), a file
    // or a package with the system. Beeps when an alias finds no target or no main window is there.
    void OpenInList2(const fw::Ref<fw::FolderItem>& item) override;

    // Replaces the rows by the folder's items, read from the folder in one go; Ctrl+. stops
    // it and keeps the rows listed so far. A folder that is gone leaves the rows as they are.
    virtual void ListFolderContents(const fw::Ref<fw::FolderItem>& folder);

    // The application's main browser window, nil when none; the application sets it.
    static std::function<fw::Ref<ListFilesBrowser>()> MainWin;

protected:
    virtual void Event_DeleteKey();
    virtual void Event_MouseExit();
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    // Replaces the rows by the items of the same-named folder of every mounted volume.
    virtual void ListSpecialFolder(const fw::Ref<fw::FolderItem>& folder);

private:
    // Handled here: they do not reach the window that holds the list.
    using ABetterListbox::DeleteKey;
    using fw::Listbox::MouseDown;
    using fw::Listbox::MouseExit;

    // Adds the folder's items that are to be shown; False when the user stopped it.
    bool AddVisibleItems(const fw::Ref<fw::FolderItem>& folder, const std::string& hiddenNames, bool cancellable);
};
