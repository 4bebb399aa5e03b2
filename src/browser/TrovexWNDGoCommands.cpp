// The Go, Favorites and Window menus' commands: history steps, the standard places, snap-back,
// the recent folders and favourites (each menu member names its own target) and the tabs.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "core/MenuAccessors.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Application.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/MacAliasMBS.h"

namespace {

constexpr int32_t kSystemDomain = -32768;

// Whether the history or shelf record is the one the member was tagged with, or one of the same
// item (a record made afresh from a renamed folder differs in its bytes). Reads nothing: the
// folder is looked for when it is shown.
bool SameTarget(const fw::Ref<pluginkit::MacAliasMBS>& record, const pluginkit::MacAliasMBS& tagged)
{
    if (!record) return false;
    if (record->GetRecord() == tagged.GetRecord()) return true;
    uint64_t device = 0, inode = 0, taggedDevice = 0, taggedInode = 0;
    return record->RecordedIdentity(device, inode) && tagged.RecordedIdentity(taggedDevice, taggedInode) &&
           device == taggedDevice && inode == taggedInode;
}

}   // namespace

// Every handler answers False so the command may go on to the application.

// ---- History and the enclosing folder ----

bool TrovexWND::_MGoBack_Action()
{
    GoBack(0);
    return false;
}

bool TrovexWND::_MGoForward_Action()
{
    GoForward(0);
    return false;
}

bool TrovexWND::_GoParentDirectory_Action()
{
    GoUp();
    return false;
}

bool TrovexWND::_GoRefreshList_Action()
{
    Reload();
    return false;
}

int32_t TrovexWND::RecentFolderPosition(int32_t member) const
{
    const fw::Ref<fw::MenuItem> item = ::subRecentFiles(member);
    if (!item) {
        // Reached without the menu: the member-th newest entry.
        const int64_t position = static_cast<int64_t>(HistoryList.Ubound()) - member + 2;
        return member >= 1 && position >= 1 && position <= HistoryList.Count() ? static_cast<int32_t>(position) : 0;
    }
    // Found by the member's own tag, so members skipped for vanished folders move no other
    // member's target.
    const fw::Ref<pluginkit::MacAliasMBS> tagged = MenuTagRecord(item->Tag());
    if (!tagged) return 0;
    for (int32_t i = HistoryList.Ubound(); i >= 0; --i)
        if (SameTarget(HistoryList[i], *tagged)) return i + 1;
    return 0;
}

bool TrovexWND::_subRecentFiles_Action(int32_t index)
{
    // A folder gone since the menu was made beeps and leaves the history where it was; the
    // entry is looked at on a worker.
    const int32_t position = RecentFolderPosition(index);
    if (position < 1) fw::Beep();
    else ShowHistoryFolder(position);
    return false;
}

// ---- Places ----

bool TrovexWND::_GoHome_Action()
{
    // The Desktop, looked for on the worker that looks at home.
    GoHome(nullptr, nullptr);
    return false;
}

void TrovexWND::ShowStandardPlace(fw::Ref<fw::FolderItem> (*place)(int32_t))
{
    // Found and looked at on a worker: a place in home may be on a disk that does not answer,
    // and what the user does meanwhile comes after the step.
    const ShowLook show =
        ReadOnWorker<ShowLook>([place] { return ReadShowLook(place(kSystemDomain)); }, fw::WorkerWait::HoldInput);
    if (Destroying()) return;
    if (show.look.exists) ShowFolder(show.look, show.listed, true);
}

bool TrovexWND::_GoApplications_Action()
{
    ShowStandardPlace(pluginkit::ApplicationsFolderMBS);
    return false;
}

bool TrovexWND::_GoDocuments_Action()
{
    ShowStandardPlace(pluginkit::DocumentsFolderMBS);
    return false;
}

bool TrovexWND::_GoComputer_Action()
{
    // Only the tree changes: the pane, the current folder and the history stay.
    const fw::Ref<cFolderLister> tree = List1();
    tree->ListSpecialFolder([t = tree.get()] {
        t->ListIndex(0);
        t->Update();
    });
    return false;
}

// ---- Snap-back ----

bool TrovexWND::_GoGoToSnapBack_Action()
{
    // The button acts whatever its enabled state.
    if (const auto button = btnSnapBAck()) button->doAction();
    return false;
}

bool TrovexWND::_GoMarkFolderAsSnapBack_Action()
{
    // The text may be typed and not yet confirmed; a relative one would name an item in the
    // program's working folder, so it names nothing.
    const fw::Ref<cPathField> field = PathField();
    const std::string text = field->Text();
    if (text.empty() || text[0] != '/') fw::Beep();
    else field->SetSnapBack(fw::GetTrueFolderItem(text, fw::PathTypeNative));
    btnSnapBAck()->enable(true);
    return false;
}

// ---- Favourites ----

fw::Ref<NavLink> TrovexWND::FavouriteButton(int32_t member) const
{
    const fw::Ref<fw::MenuItem> item = ::links(member);
    if (!item) return FileLink(member + 1);   // reached without the menu
    // The button holding the tagged item, wherever the shelf has it now.
    const fw::Ref<pluginkit::MacAliasMBS> tagged = MenuTagRecord(item->Tag());
    if (!tagged) return nullptr;
    for (int32_t i = 1; const fw::Ref<NavLink> link = FileLink(i); ++i)
        if (SameTarget(link->TheFile, *tagged)) return link;
    return nullptr;
}

bool TrovexWND::_links_Action(int32_t index)
{
    if (const fw::Ref<NavLink> link = FavouriteButton(index); link && link->Visible()) link->doAction();
    return false;
}

// ---- Tabs ----

bool TrovexWND::_FileNewTab_Action()
{
    TabBar()->mCreateNewTab();
    return false;
}

bool TrovexWND::_FileCLoseTab_Action()
{
    const fw::Ref<Tabs> tabs = TabBar();
    if (tabs->ActiveTab()) tabs->RemoveTab(tabs->ActiveTabIndex());
    return false;
}

bool TrovexWND::_WindowNextTab_Action()
{
    GoToNextTab();
    return false;
}

bool TrovexWND::_WIndowPreviousTab_Action()
{
    GoToPreviousTab();
    return false;
}
