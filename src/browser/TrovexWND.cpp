// The browser window's two constructors and its destructor; the rest of the class lives in
// the TrovexWND*.cpp files named after their part.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/LinksMenuTimer.h"
#include "bars/MyCarbonAppevents.h"
#include "browser/SavedWindow.h"
#include "browser/WindowStart.h"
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
    const bool opened = AwaitStart();
    hiddenUntilWhole_ = false;
    Visible = true;
    if (opened) ListStartFolder();
}

TrovexWND::TrovexWND(const fw::Ref<fw::XmlNode>& node)
{
    // Shown once it is whole: painted at its saved size, not first at the default one.
    hiddenUntilWhole_ = true;
    Construct();
    // Read once, reading nothing of the disk: the selected tab's folder is looked for with the
    // start's, so a restored window lists it once instead of listing the start folder first.
    const SavedWindow saved = SavedWindow::Read(node);
    ConstructNew(false, &saved);
    RestoreFrom(saved);
    const bool opened = AwaitStart();
    hiddenUntilWhole_ = false;
    Visible = true;
    if (opened) ListStartFolder();
}

TrovexWND::~TrovexWND()
{
    // A start's look, or a saved tab's, that comes in later finds no window.
    if (tabsRead_) tabsRead_->window = nullptr;
}
