// The browser window's own events: keys, painting, closing, activation, moving, resizing,
// clicks and drops on its background; with them stopping the search and the filter drawer.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "tools/search/SearchTask.h"
#include "core/AppShell.h"
#include "core/WindowManager.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/carbon/WindowServices.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {
// Unified title and toolbar, no content separator, opaque for events.
constexpr uint32_t kBrowserWindowAttributes = 0x40880;

char KeyCode(const std::string& key) { return key.size() == 1 ? key[0] : 0; }
}   // namespace

bool TrovexWND::Event_KeyDown(const std::string& key)
{
    const char k = KeyCode(key);
    const bool command = fw::Keyboard::CommandKey();
    const bool shift = fw::Keyboard::ShiftKey();
    if (fw::Keyboard::ControlKey() && k == fw::Keys::Tab) {
        GoToNextTab();
        return true;
    }
    if (!command) return false;
    switch (k) {
    case fw::Keys::Right:
        if (shift) GoToNextTab();
        else GoForward(0);
        return true;
    case fw::Keys::Left:
        if (shift) GoToPreviousTab();
        else GoBack(0);
        return true;
    case fw::Keys::Up:
        GoUp();
        return true;
    default:
        return false;
    }
}

void TrovexWND::Event_Paint(fw::Ref<fw::Graphics> g)
{
    // The hint for an empty shelf, centred below the path field.
    if (LinksSize <= 5) return;
    if (const fw::Ref<NavLink> first = FileLink(1); first && !first->Caption.empty()) return;
    const fw::Ref<cPathField> path = PathField();
    const std::string hint = Localization::kDragToAddToShelf();
    const int32_t x = (Width() - g->StringWidth(hint)) / 2;
    const int32_t y = path->Top() + path->Height() + g->TextAscent() + 4;
    g->DrawString(hint, x, y);
}

void TrovexWND::Event_Close()
{
    // The search's list and wheel go with the window.
    StopSearch();
    WindowManager::RemoveWindow(*this);
    if (toolbar_) toolbar_->Destroy();
    StoreClosingSettings();
    CloseCompletionList();
    // Only the window held as the main one lets go of it: a background window that closes
    // leaves the front window in place.
    if (AppShell* shell = TheAppShell(); shell && shell->MainWin.get() == this) shell->MainWin = nullptr;
}

void TrovexWND::StoreClosingSettings()
{
    if (PreferenceKeys::StartAtLoc() == 0) {
        // Looked for on a worker, a copy; when its disk does not answer soon, the folder as the
        // window last found it: the window closes all the same.
        const auto found = ReadOnWorkersFor<fw::Ref<fw::FolderItem>>(
            {[record = RecordCopy(CurrFolder)] {
                const fw::Ref<fw::FolderItem> folder = FileCommands::ResolveAlias(record);
                return FileCommands::FileIsOK(folder) ? folder : nullptr;
            }},
            kClosingPatienceMs);
        fw::Ref<fw::FolderItem> current;
        if (found[0]) current = *found[0];
        else if (CurrFolder && !shownGone_ && !shownPath_.empty()) current = fw::FolderItem::FromPath(shownPath_);
        if (!current) current = fw::SpecialFolder::Desktop();
        if (current) PreferenceKeys::DefaultFolder.Set(current);
    }
    if (const fw::Ref<windowSplitter> divider = RBar()) PreferenceKeys::FolderListWidth.Set(divider->Left());
}

void TrovexWND::Event_Activate()
{
    carbon::ChangeWindowAttributes(Handle(), kBrowserWindowAttributes, 0);
    Refresh(true);
    if (AppShell* shell = TheAppShell())
        if (auto self = weak_from_this().lock()) shell->MainWin = fw::Ref<fw::Window>(self);
}

void TrovexWND::Event_Deactivate()
{
    CloseCompletionList();
    // A rename readied by a slow click does not open in a window the user has left.
    if (editCellTimer_) editCellTimer_->Mode = fw::Timer::ModeOff;
}

void TrovexWND::Event_Minimize() { CloseCompletionList(); }

void TrovexWND::Event_Moved()
{
    if (!HasControls()) return;
    PositionDrawers();
    CloseCompletionList();
}

void TrovexWND::Event_Maximize()
{
    if (!HasControls()) return;
    CanvFileList()->Resized(false);
    AdjustViewBars();
}

void TrovexWND::Event_Resizing()
{
    if (!HasControls()) return;
    ResizeWindow();
    AdjustViewBars();
}

void TrovexWND::Event_Resized()
{
    if (!HasControls()) return;
    const bool waitCursor = fw::AutoWaitCursorEnabled();
    fw::DisableAutoWaitCursor();
    AdjustViewBars();
    PositionDrawers();
    ResizeWindow();
    if (waitCursor) fw::EnableAutoWaitCursor();
}

bool TrovexWND::Event_MouseDown(int32_t x, int32_t y)
{
    const fw::Ref<cFileLister> pane = CanvFileList();
    if (!pane || !InShelfRow(y, pane->Top())) return false;
    if (!fw::IsContextualClick()) return false;
    auto menu = fw::New<fw::MenuItem>();
    const std::string sizes[] = {Localization::kShelfSizeHide(), Localization::kShelfSizeSmall(),
                                 Localization::kShelfSizeMedium(), Localization::kShelfSizeLarge()};
    for (const std::string& text : sizes) menu->Append(fw::New<fw::MenuItem>(text));
    const fw::Ref<fw::MenuItem> chosen = menu->PopUp();
    if (!chosen) return false;
    for (int32_t size = 0; size < 4; ++size)
        if (chosen->Text() == sizes[size]) {
            ShowLinksBar(size);
            return true;
        }
    return false;
}

void TrovexWND::Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t)
{
    const fw::Ref<cFolderLister> tree = List1();
    if (!drag || !tree || !InShelfRow(MouseY(), tree->Top())) return;
    do {
        AddLink(drag->FolderItem(), true, -1);
        fw::YieldToEventLoop();
    } while (drag->NextItem());
}

void TrovexWND::StopSearch()
{
    if (Searcher) Searcher->Stop();
}

bool TrovexWND::HasControls() const { return RBar() != nullptr; }

bool TrovexWND::InShelfRow(int32_t y, int32_t viewTop) const
{
    const fw::Ref<cPathField> path = PathField();
    return path && y > path->Top() + path->Height() && y < viewTop;
}

void TrovexWND::CloseCompletionList()
{
    if (const fw::Ref<cPathField> path = PathField()) path->DropCompletion();
}
