// The file view's contextual menu: built from the selection at the click, it acts on the
// files selected then. Commands of a browser window go to the front one (AppShell::MainWin).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "core/AppShell.h"
#include "core/MGlobals.h"
#include "core/StdAlert.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/FileViewOwner.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "fs/FolderLook.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "strings/Localization.h"

using namespace fw;

namespace {
// Each value is the zero-based place of an item in the table that Event_ConstructContextualMenu
// appends, and separators count: the first one takes place 3, so Get Info is 4. Adding, removing
// or moving a table entry shifts the ones behind it, and these values must follow.
enum Position : int32_t {
    kOpen = 0,
    kOpenWith = 1,
    kOpenInNewTab = 2,
    kGetInfo = 4,
    kPasteInto = 7,
    kReveal = 13,
    kPackageContents = 14,
};

Ref<Window> MainWin()
{
    AppShell* shell = TheAppShell();
    return shell ? shell->MainWin : nullptr;
}

// Callers test the result for nil before using it, and the commands that need an owner beep when
// there is none.
FileViewOwner* MainOwner() { return FileViewOwner::Of(MainWin().get()); }

// The copy item's text: what it will put on the file clipboard (`file`: the last-selected
// row's, nil when it is gone).
std::string CopyText(int32_t selected, const Ref<FolderItem>& file)
{
    // Each of the three forms starts with the plain copy word. Event_ContextualMenuAction relies
    // on that, as it knows this item by its prefix only.
    if (selected > 1) return Localization::kEditCopy() + " " + std::to_string(selected) + " " + Localization::kItems();
    if (file) return Localization::kEditCopy() + " \"" + file->DisplayName() + "\"";
    return Localization::kEditCopy();
}

// Sets a flag for a scope and puts back the value it had, on every path.
class FlagRaised {
public:
    // The old value is read in the initialiser list, before the body raises the flag; reading it
    // later would always save true.
    explicit FlagRaised(bool& flag) : flag_(flag), was_(flag) { flag = true; }
    ~FlagRaised() { flag_ = was_; }
    FlagRaised(const FlagRaised&) = delete;
    FlagRaised& operator=(const FlagRaised&) = delete;

private:
    bool& flag_;
    bool was_;
};
}   // namespace

bool DragCanvas::Event_ConstructContextualMenu(const Ref<MenuItem>& base, int32_t, int32_t)
{
    // Ctrl+click is a Command-click here, never a contextual one.
    if (IsContextualClick() && !IsRightButtonPress()) return false;
    const int32_t n = SelCount();
    // The files are found where they are now, and what the items' states need is looked at,
    // on a worker: the click's folder may be on a disk that does not answer.
    struct Look {
        std::vector<Ref<FolderItem>> files;   // the selected rows', highest index first
        Ref<FolderItem> last, folder;         // the last-selected row's; the view's own
        bool directory = false, package = false, aliasDir = false;
    };
    // Rows are reduced to their whereabouts here, so that the worker does not touch the view's
    // items. A row without a record leaves an empty entry, which the worker skips.
    std::vector<std::optional<DragPic::Whereabouts>> rows;
    for (int32_t i = ListCount(); i >= 0 && n > 0; --i)
        if (IsSelected(i)) {
            const auto record = Item(i)->GetNativeFileRecord();
            rows.push_back(record ? std::optional(DragPic::WhereaboutsOf(*record)) : std::nullopt);
        }
    std::optional<DragPic::Whereabouts> lastRow;
    if (auto item = Item(ListIndex()))
        if (auto record = item->GetNativeFileRecord()) lastRow = DragPic::WhereaboutsOf(*record);
    auto look = std::make_shared<Look>();
    // The view's own folder is copied only when nothing is selected, since it serves only the
    // click beside the files. What the worker puts in `look` is read straight after this call, so
    // the call must not return before the work is done.
    RunOnWorkerThread([look, rows, lastRow, own = n == 0 ? RecordCopy(Folder) : nullptr] {
        for (const auto& row : rows)
            if (auto f = row ? DragPic::Locate(*row) : nullptr) look->files.push_back(f);
        if (own) look->folder = FileCommands::ResolveAlias(own);
        look->last = lastRow ? DragPic::Locate(*lastRow) : nullptr;
        // When the last-selected file is gone, the three flags stay false: the copy item then
        // names no file, and pasting, opening in a new tab and showing package contents end up
        // disabled.
        if (!FileCommands::FileIsOK(look->last)) {
            look->last = nullptr;
            return;
        }
        look->directory = look->last->Directory();
        look->package = FileCommands::IsPackage(look->last);
        look->aliasDir = FileCommands::IsAliasDir(look->last);
    });
    const Ref<FolderItem>& file = look->last;
    // Both members are replaced before the early return below, so a click beside the files leaves
    // no selection from an earlier menu behind.
    menuFiles_.clear();
    menuLastSelected_ = file;
    if (n == 0) {
        if (NoFileCMMClick.IsBound()) NoFileCMMClick(look->folder);
        return true;
    }
    // Files that could not be found are left out, so this list can be shorter than `n`. The item
    // texts and states go by `n`, the actions by this list.
    menuFiles_ = look->files;

    const struct {
        std::string text;
        const char* key;
    } items[] = {
        {Localization::kFileOpen(), "O"},
        {Localization::kFileOpenWith(), ""},
        {Localization::kOpenInNewTab(), ""},
        {"-", ""},
        {Localization::kFileGetInfo(), "I"},
        {Localization::kFileDuplicate(), "D"},
        {CopyText(n, file), "C"},
        {Localization::kPasteInFolder(), "V"},
        {Localization::kFileMakeAlias(), "L"},
        {Localization::kFileAddToShelf(), ""},
        {"-", ""},
        {Localization::kFileMoveToTrash(), ""},
        {"-", ""},
        {Localization::kFileRevealInFinder(), ""},
        {Localization::kShowPackageContents(), ""},
    };
    for (const auto& entry : items) {
        auto item = New<MenuItem>(entry.text);
        // An empty key string ends at its first character, so such an item gets no command key.
        if (*entry.key) item->CommandKey = std::string(entry.key);
        base->Append(item);
    }
    // Positions are looked up in `base` itself, so they fit only if it held no items before the
    // table was appended.
    const auto enable = [&base](int32_t position, bool on) { base->Item(position)->Enabled = on; };
    if (n == 1) {
        enable(kPackageContents, look->package);
        enable(kReveal, true);
    } else {
        enable(kReveal, false);
        enable(kPackageContents, false);
    }
    // An Ubound below zero means that the file clipboard is empty.
    if (MGlobals::ToPaste.Ubound() < 0 || !look->directory) enable(kPasteInto, false);
    if (!BrowserHost::Installed().getInfo) enable(kGetInfo, false);
    const bool folderLike = (look->directory || look->aliasDir) && !look->package;
    // Exactly one of the two is disabled. A folder, or an alias to one, loses Open With; a plain
    // file or a package loses Open in New Tab, even though a package is a directory on disk.
    enable(folderLike ? kOpenWith : kOpenInNewTab, false);
    return true;
}

bool DragCanvas::Event_ContextualMenuAction(const Ref<MenuItem>& hitItem)
{
    if (!hitItem) return false;
    const std::string text = hitItem->Text();
    std::string command;
    for (const std::string& known :
         {Localization::kFileOpen(), Localization::kFileOpenWith(), Localization::kOpenInNewTab(),
          Localization::kFileGetInfo(), Localization::kFileDuplicate(), Localization::kPasteInFolder(),
          Localization::kFileMakeAlias(), Localization::kFileAddToShelf(), Localization::kFileMoveToTrash(),
          Localization::kFileRevealInFinder(), Localization::kShowPackageContents()})
        if (text == known) {
            command = known;
            break;
        }
    // The copy item's text varies with the selection, so only its beginning is compared. This
    // comes after the exact matches, so that another command whose text starts with the same word
    // is not taken for a copy.
    if (command.empty() && text.rfind(Localization::kEditCopy(), 0) == 0) command = Localization::kEditCopy();
    if (command.empty()) return true;

    // The files selected when the menu was built, whatever the view lists by now.
    const std::vector<Ref<FolderItem>> files = menuFiles_;
    // Gathered over all files, so the view is refreshed once at the end, also when a later file
    // stops the loop.
    bool changed = false;
    size_t count = 0;
    // With no file found the loop does not run, so even commands that ignore `file`, such as the
    // copy, do nothing.
    for (const auto& file : files) {
        if (!ContextualCommand(command, file, changed)) break;
        // Leaves before the yield once the last file is done; events are let in only between
        // files.
        if (++count >= files.size()) break;
        YieldToEventLoop();
    }
    if (changed) {
        NoUpdate = false;
        Update();
    }
    return true;
}

// Returns whether the caller should go on with the next file. Commands that deal with the whole
// selection, or with the last-selected file, return false so that they run once. `changed` is only
// ever set to true here, so an earlier file's change is not lost.
bool DragCanvas::ContextualCommand(const std::string& command, const Ref<FolderItem>& file, bool& changed)
{
    const size_t selected = menuFiles_.size();
    if (command == Localization::kFileOpen()) {
        mFileDoubleClicked(file);
        // A real folder ends the run: with a document, a folder and another document selected, the
        // first two are opened and the third is not.
        return !FileCommands::IsRealDirectory(file);
    }
    if (command == Localization::kFileOpenWith()) {
        Ref<fw::Window> main = MainWin();
        if (!main) {
            Beep();
            return false;
        }
        OpenDialog dialog;
        dialog.Filter = "APPL";
        dialog.PromptText = Localization::kSelectAppToOpenWith();
        dialog.InitialDirectory = pluginkit::ApplicationsFolderMBS(-32768);
        Ref<FolderItem> app = dialog.ShowModalWithin(*main);
        if (!app) return true;   // asked again for the next file
        for (const auto& each : menuFiles_) {
            FileCommands::LaunchApp(each, app, false);
            YieldToEventLoop();
        }
        // The inner loop has already launched every file with the chosen application, so the
        // caller must not ask again.
        return false;
    }
    if (command == Localization::kOpenInNewTab()) {
        Ref<FolderItem> target = menuLastSelected_;
        // Asking the parent for the child by name yields the alias's target. An alias without a
        // parent is passed on as it is.
        if (target && target->Alias())
            if (auto parent = target->Parent()) target = parent->Child(target->Name());
        if (target && OpenTab.IsBound()) OpenTab(target);
        return false;
    }
    if (command == Localization::kFileGetInfo()) {
        return BrowserHost::Call(BrowserHost::Installed().getInfo, fw::Array<Ref<FolderItem>>{file},
                                 BrowserHost::GetInfoMode::NewWindowPerItem);
    }
    if (command == Localization::kFileDuplicate()) {
        Ref<FolderItem> copy;
        if (auto parent = file->Parent(); FileCommands::FileIsOK(parent))
            if (FileCommands::CopyFolder(file, parent, copy)) changed = true;
        return true;
    }
    if (command == Localization::kPasteInFolder()) {
        if (FileViewOwner* owner = MainOwner()) owner->PasteFiles(menuLastSelected_);
        else Beep();
        return false;
    }
    if (command == Localization::kFileMakeAlias()) {
        if (auto parent = file->Parent()) {
            Ref<FolderItem> alias;
            // Zero means that the alias was made; any other result shows the alert, and the
            // remaining files still get their turn.
            if (FileCommands::MakeAlias(file, parent, alias) == 0) changed = true;
            else StdAlert::STDMsg(Localization::kCantCreateAlias());
        }
        return true;
    }
    if (command == Localization::kFileAddToShelf()) {
        FileViewOwner* owner = MainOwner();
        if (!owner) {
            Beep();
            return false;
        }
        owner->AddLink(file, true, -1);
        return true;
    }
    if (command == Localization::kFileMoveToTrash()) {
        if (FileCommands::MoveFileToTrash(file)) changed = true;
        return true;
    }
    if (command == Localization::kFileRevealInFinder()) {
        if (selected == 1) MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(file));
        return true;
    }
    if (command == Localization::kShowPackageContents()) {
        // The flag stays raised just for the double-click handling below and gets its former value
        // back when this block is left, by an exception too.
        FlagRaised showContents(MGlobals::HidePackageContents);
        mFileDoubleClicked(file);
        return true;
    }
    // The copy item puts the front window's selection on the clipboard.
    if (FileViewOwner* owner = MainOwner()) owner->ToPasteFiles(false);
    else Beep();
    // The copy took in the whole selection at once, so a second round for the next file would only
    // repeat it.
    return false;
}
