// The browser window's side of the folder tree's events: choosing, opening and ejecting rows,
// and the decorations drawn over them.

#include <cstdlib>
#include <string>

#include "browser/TrovexWND.h"

#include "core/Appearance.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "platform/pluginkit/UnMountVolumeMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/mPreferences.h"
#include "strings/Localization.h"

namespace {

constexpr int32_t kKeyboardDelayMs = 300;
constexpr int32_t kIndent = 15;
constexpr int32_t kTriangleHeight = 12;

// Rows 0 and 1 (the start volume and the home) are never ejected. The row's own record says
// whether it is a volume: drawing looks at no volume, which may not answer.
bool IsVolumeRow(int32_t index, const fw::Ref<DragPic>& item)
{
    if (index < 2 || !item || item->Depth != 1) return false;
    auto record = item->GetNativeFileRecord();
    return record && record->IsVolume;
}

}   // namespace

bool TrovexWND::List1_FileClicked(fw::Ref<fw::FolderItem> folder)
{
    try {
        auto tree = List1();
        // The folder is looked at on a worker: it may be on a disk that does not answer, and the
        // window goes on meanwhile. A navigation begun meanwhile is the newer one and stays.
        const uint64_t before = navigationStep_;
        const auto look = ReadOnWorker<FolderLook>([folder] { return FolderLook::Read(folder, /*followLink=*/true); });
        if (Destroying() || navigationStep_ != before) return true;
        if (look.exists && !IsCurrentFolder(look.device, look.inode)) {
            const uint64_t step = BeginNavigation();
            SetCurrFolder(look, true, true);
            if (!ListInPane(step, look.folder)) return true;
        }
        if (tree && mPreferences::SingleClickBrowsing && !fw::Keyboard::ShiftKey()) {
            const int32_t clicked = tree->ListIndex();
            tree->NoUpdate = true;
            const int32_t previous = tree->LastSelectedIndex;
            if (previous >= 0 && clicked >= 0 && tree->GetItemDepth(previous) == tree->GetItemDepth(clicked))
                tree->Expanded(previous, false);
            // Closing the previous row may have moved the clicked one up.
            const int32_t row = tree->ListIndex();
            if (row >= 0 && !tree->Expanded(row)) tree->Expanded(row, true);
            tree->NoUpdate = false;
            tree->Update();
        }
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.FileClicked");
    }
    return true;
}

void TrovexWND::List1_Change(fw::Ref<fw::FolderItem> folder)
{
    try {
        ResetPreview();
        auto tree = List1();
        if (!folder || !tree) return;
        int32_t period = 1;
        if (tree->KeyPressed) {
            period = kKeyboardDelayMs;
            tree->KeyPressed = false;
        }
        // The folder is looked at on a worker: it may be on a disk that does not answer, and
        // the window goes on meanwhile. A newer choice, or another navigation begun meanwhile,
        // leaves this one.
        const uint64_t choice = ++treeChoice_;
        const uint64_t step = navigationStep_;
        struct Look {
            fw::fsys::Stat st;
            fw::Ref<pluginkit::MacAliasMBS> record;
            std::string name;
            bool volume = false;
        };
        auto look = std::make_shared<Look>();
        tree->LookThen(
            [folder, look] {
                look->st = fw::fsys::StatPath(folder->NativePath(), false);
                if (!look->st.ok) return;
                look->record = FileCommands::CreateAliasRecord(folder);
                look->name = folder->DisplayName();
                look->volume = FileCommands::IsVolume(folder);
            },
            [this, look, choice, step, period] {
                if (choice != treeChoice_ || Superseded(step) || !look->record) return;
                if (IsCurrentFolder(look->st.dev, look->st.ino)) return;
                // The pane follows on the timer; a read in progress now belongs to an older choice.
                timerStep_ = BeginNavigation();
                TakeCurrFolder(look->record, look->name, look->volume);
                // The delay counts from the latest choice: while the keys go on, the pane waits.
                timer1_->Period = period;
                timer1_->Mode = fw::Timer::ModeSingle;
                timer1_->Reset();
            });
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "List1.Change");
    }
}

void TrovexWND::Timer1_Action()
{
    // A navigation begun since the choice has shown its own folder.
    const uint64_t step = timerStep_;
    if (Superseded(step)) return;
    // The folder may have gone since it was chosen: then there is nothing to list. It is looked
    // for on a worker, as the choice was.
    const auto look = FolderLook::OfRecord(CurrFolder, /*followLink=*/true);
    if (Destroying() || Superseded(step) || !look.exists) return;
    SetCurrFolder(look, true, true);
    ListInPane(step, look.folder);
}

void TrovexWND::List1_ExpandRow(int32_t row)
{
    auto tree = List1();
    if (!tree) return;
    fw::AutoWaitCursorOff noWait;   // the automatic wait cursor stays off while a row opens
    const bool wasNoUpdate = tree->NoUpdate;
    tree->NoUpdate = true;
    // The folder's rows come in after its read, when the rows may have moved: the row is
    // looked up again by its file's record.
    const fw::Ref<DragPic> cell = tree->Item(row);
    const fw::Ref<FastFolderItem> record = cell ? cell->GetNativeFileRecord() : nullptr;
    try {
        if (record) {
            // The folder as the row was listed: its read, on a worker, finds it again where it
            // went or finds it gone; nothing here waits on the disk.
            const auto folder = fw::FolderItem::FromPath(record->RecordedPath());
            if (mPreferences::SelectExpanded) {
                tree->ListIndex(-1);
                tree->ListIndex(row);
                List1_Change(folder);
            }
            // The folders open below the row when it closed open again once its rows are in.
            tree->ListFolder(folder, row, -1, tree->RememberedFoldersOpener(row));
        }
        // No input is flushed: the read no longer keeps the user waiting, so what is queued
        // now is what the user just did.
    } catch (fw::RuntimeException& e) {
        tree->NoUpdate = wasNoUpdate;
        RuntimeExceptionPlus::Cascade(e, "List1.ExpandRow");
    }
    tree->NoUpdate = wasNoUpdate;
    if (tree->NoUpdate) return;
    if (const int32_t at = tree->RowOf(record); at >= 0) tree->UpdateRange(0, tree->RowToY(at));
    else tree->Update();
}

void TrovexWND::List1_FileDoubleClicked(fw::Ref<fw::FolderItem>)
{
    auto tree = List1();
    if (!tree) return;
    const int32_t row = tree->ListIndex();
    if (row >= 0) tree->Expanded(row, !tree->Expanded(row));
}

bool TrovexWND::List1_MouseDown(int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y)
{
    auto tree = List1();
    if (!tree || !IsVolumeRow(index, item)) return false;
    if (!item->InEjectVolume(x, y + tree->ScrollPositionY)) {
        tree->NoUpdate = false;
        return false;
    }
    tree->NoUpdate = true;
    const auto record = item->GetNativeFileRecord();
    auto volume = fw::FolderItem::FromPath(record->RecordedPath());
    if (tree->Expanded(index)) tree->Expanded(index, false);
    const bool wentHome = tree->Selected(index);
    if (wentHome) GoHome(nullptr, nullptr);
    if (pluginkit::UnMountVolumeMBS(volume, false) == 0) {
        // Going home reads the roots again, maybe from before the volume went: they are read
        // once more. Else the volume's row goes, wherever it is now.
        if (wentHome) tree->ListSpecialFolder();
        else if (const int32_t now = tree->RowOf(record); now >= 0) tree->RemoveFile(now);
    } else {
        fw::MsgBox(Localization::kCantUnmountVolumes());
    }
    tree->NoUpdate = false;
    tree->Update();
    return true;
}

void TrovexWND::List1_RowBackGroundPaint(fw::Ref<fw::Graphics> g, fw::Ref<DragPic> item, int32_t left, int32_t top)
{
    if (!g || !item) return;
    try {
        auto tree = List1();
        const int32_t index = item->SortOrder;
        const int32_t height = item->Height;
        const int32_t depth = item->Depth;
        const int32_t indent = depth * kIndent + 5;
        const bool lines = MGlobals::pShowFileConnections;
        if (IsVolumeRow(index, item)) {
            if (const auto& badge = MGlobals::pEjectVolume)
                g->DrawPicture(badge, left + item->Width - badge->Width() - 5, top + (height - badge->Height()) / 2);
        } else if (depth > 1 && lines) {
            g->DrawLine(left + indent - 18, top + height / 2, left + indent - 27, top + height / 2);
            const bool lastChild = !tree || tree->GetItemDepth(index + 1) < depth;
            for (int32_t level = 2; level <= depth; ++level) {
                const int32_t x = left + level * kIndent - 22;
                const int32_t bottom = (level < depth || !lastChild) ? height : height / 2;
                g->DrawLine(x, top, x, top + bottom);
            }
        }
        const int32_t triangleTop = top + (height - kTriangleHeight) / 2;
        if (item->Expanded) {
            if (Appearance::DisclosuredOpened)
                g->DrawPicture(Appearance::DisclosuredOpened, left + indent - 18, triangleTop);
            if (lines) g->DrawLine(left + indent - 12, top + height / 2 + 6, left + indent - 12, top + height);
        } else if (Appearance::DisclosureClosed) {
            g->DrawPicture(Appearance::DisclosureClosed, left + indent - 18, triangleTop);
        }
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "List1.RowBackGroundPaint");
    }
}

void TrovexWND::List1_DropFile(fw::Ref<fw::FolderItem> item, int32_t rowIndex, fw::Ref<fw::FolderItem> destination,
                               int32_t)
{
    try {
        auto tree = List1();
        if (!tree || rowIndex < 0) return;
        // The row dropped on is known again by its record once the look is in: the rows may
        // move meanwhile.
        const auto row = tree->Item(rowIndex);
        const auto parent = row ? row->GetNativeFileRecord() : nullptr;
        if (!parent) return;
        const NewChildLook look = LookAtNewChild(item, destination);
        if (Destroying()) return;
        // The pane's own folder reaches the tree through the pane's change events.
        if (look.intoListed || !look.record || !look.realDirectory) return;
        const int32_t at = tree->RowOf(parent, rowIndex);
        if (at < 0 || !tree->Expanded(at)) return;
        InsertTreeChild(look.record, at);
        tree->Update();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "List1.DropFile");
    }
}

void TrovexWND::List1_FileDroppingDone()
{
    auto tree = List1();
    if (!tree) return;
    tree->Update();
    if (auto pane = CanvFileList()) pane->Update();
    tree->SetFocus();
}

void TrovexWND::List1_GoUpDir(fw::Ref<fw::FolderItem> folder)
{
    // The row's folder is looked at on a worker, as going up looks at the folders above it.
    const uint64_t before = navigationStep_;
    const bool there = ReadOnWorker<bool>([folder] { return FileCommands::FileIsOK(folder); });
    if (!Destroying() && navigationStep_ == before && there) GoUp();
}

void TrovexWND::List1_OpenTab(fw::Ref<fw::FolderItem> folder) { CreateNewTab(folder, true); }

void TrovexWND::List1_Open()
{
    const fw::Ref<cFolderLister> tree = List1();
    tree->ScrollBarV = FolderListvScroll();
    tree->IconSize = PreferenceKeys::FolderIconSize();
    tree->SetView(FileColumns::kListView);
}
