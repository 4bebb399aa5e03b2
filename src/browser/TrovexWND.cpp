// The browser window's two constructors and its destructor; the rest of the class lives in
// the TrovexWND*.cpp files named after their part.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/LinksMenuTimer.h"
#include "bars/MyCarbonAppevents.h"
#include "browser/SavedWindow.h"
#include "browser/ShownFolderWatch.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "tools/search/SearchTask.h"
#include "platform/fw/gui/Picture.h"
#include "platform/pluginkit/MacAliasMBS.h"

TrovexWND::TrovexWND(bool newWindow)
{
    // Shown once it is whole: its bars, tab and tree are there when its folder's read begins.
    hiddenUntilWhole_ = true;
    Construct();
    ConstructNew(newWindow);
    hiddenUntilWhole_ = false;
    Visible = true;
    ListStartFolder();
}

TrovexWND::TrovexWND(const fw::Ref<fw::XmlNode>& node)
{
    // Shown once it is whole: painted at its saved size, not first at the default one.
    hiddenUntilWhole_ = true;
    Construct();
    // Read once: reading resolves the saved tabs' folders.
    const SavedWindow saved = SavedWindow::Read(node);
    // The selected tab's folder is shown from the start, so a restored window lists it once
    // instead of listing the start folder first.
    fw::Ref<fw::FolderItem> shown;
    if (MGlobals::pUseTabs)
        for (const SavedTab& tab : saved.tabs)
            if (tab.selected && FileCommands::FileIsOK(tab.folder) && tab.folder->Directory() && !tab.folder->Alias())
                shown = tab.folder;
    ConstructNew(false, shown);
    RestoreFrom(saved);
    hiddenUntilWhole_ = false;
    Visible = true;
    ListStartFolder();
}

TrovexWND::~TrovexWND() = default;
