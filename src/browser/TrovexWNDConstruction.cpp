// Building a browser window: toolbar, drop types, window list, list settings, the start's look
// begun and, for a new window, theme and shelf; the window's Open event and InitWindow.

#include "browser/TrovexWND.h"

#include <utility>

#include "bars/HIToolbar.h"
#include "bars/MyCarbonAppevents.h"
#include "bars/Tabs.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "core/RuntimeExceptionPlus.h"
#include "core/WindowManager.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

void TrovexWND::Event_Open() { ApplyBuiltInTheme(); }

void TrovexWND::InitWindow()
{
    if (auto tree = List1()) tree->UpdateProperties();
    if (auto pane = CanvFileList()) pane->UpdateProperties();
}

void TrovexWND::ConstructNew(bool newWindow, const SavedWindow* saved)
{
    updateFiles_ = fw::New<fw::Timer>();
    updateFiles_->Mode = fw::Timer::ModeOff;
    updateFiles_->Period = 500;
    updateFiles_->Action = [this] { UpdateFiles_Action(); };
    try {
        auto pane = CanvFileList();
        auto tree = List1();
        if (pane) pane->NoUpdate = true;
        if (tree) tree->NoUpdate = true;

        const std::string appId = Preferences::ApplicationIdentifier();
        auto toolbar = HIToolbar1();
        // The window owns no reference to itself while it is being made; the toolbar
        // finds it again by its handle.
        const fw::Ref<fw::Window> self(std::shared_ptr<fw::Window>(std::shared_ptr<fw::Window>(), this));
        if (toolbar && toolbar->Create(self, appId + ".mainbar", appId)) {
            toolbar->IsCustomizable(true);
            for (const auto& id : ToolbarIdentifiers()) toolbar->RegisterToolbarItem(id);
            if (toolbar->Items().Count() == 0) toolbar->AppendItems(FirstToolbarItems());
        }

        aevents = fw::New<MyCarbonAppevents>();
        aevents->w = this;
        for (const char* type : {"any", "APPL", "PrefsFile", "TextFile"}) AcceptFileDrop(type);

        const int32_t spring = PreferenceKeys::SpringLoading();
        MGlobals::HowLongTillSpring = CarbonModule::IsAquaPresent() ? spring : spring * 5;
        if (auto trash = FileMoveToTrash()) trash->CommandKey = std::string(1, '\x08');
        WindowManager::AppendWindow(*this);
        InitWindow();

        // The start folder and the saved tabs are looked for on a worker: their disk may not
        // answer, and the window is made all the same.
        startStep_ = BeginNavigation();
        BeginStart(newWindow, saved);

        if (newWindow) {
            const int32_t theme = PreferenceKeys::SelectedTheme();
            if (theme > -1) SetTheme(theme, false);
            else ApplyBuiltInTheme();
            ShowLinksBar(PreferenceKeys::LinksSize());
            if (!MGlobals::pUseTabs) ShowHideTabBar(false);
        }
        // A tab bar shown from the start never moved the search group onto the path row.
        AlignPathRow();
        PlacePreviewGroup();
        // The shelf and the tab bar above were laid out before the preview group came under
        // the tree: the panes are laid out again now that every row is in place.
        PlacePanes();

        if (tree && tree->Width > 25) tree->Resized(false);
        aevents->Listen();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.Open");
    }
}

void TrovexWND::ListStartFolder()
{
    const fw::Ref<fw::FolderItem> folder = std::move(startFolder_);
    startFolder_ = nullptr;
    if (!Superseded(startStep_)) ListInPane(startStep_, folder);
}
