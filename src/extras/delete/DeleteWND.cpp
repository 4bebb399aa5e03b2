#include "extras/delete/DeleteWND.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "controls/Kit.h"
#include "core/StdAlert.h"
#include "fs/DeletionRun.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/Operation.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/EventLoop.h"
#include "strings/Localization.h"

namespace {

std::weak_ptr<DeleteWND> gInstance;

std::function<int32_t(const std::string&)>& Confirm()
{
    static std::function<int32_t(const std::string&)> confirm;
    return confirm;
}

// Whether something other than the listed item now stands at its path, or its folder's place
// is taken by another item (a link, say), rather than the item being just gone.
bool IsTakenByAnother(const fw::fsys::ItemRecord& listed)
{
    if (fw::fsys::StatPath(listed.path, false).ok) return true;
    const fw::fsys::Stat folder = fw::fsys::StatPath(fw::fsys::ParentPath(listed.path), false);
    return folder.ok && (folder.dev != listed.parentDev || folder.ino != listed.parentIno);
}

}   // namespace

// What adding an item takes, read on a worker: whether it is there and a volume, and the item
// named in its real folder (the deletion opens that folder by its path, never through a link)
// with its identity.
struct DeleteWND::Candidate {
    fw::Ref<fw::FolderItem> item;   // nil: gone
    bool volume = false;
    uint64_t dev = 0, ino = 0;
    ABetterListbox::RowFacts row;
};

DeleteWND::Candidate DeleteWND::ReadCandidate(const std::string& path, const ABetterListbox::RowFacts& columns)
{
    Candidate c;
    c.row = columns;
    fw::Ref<fw::FolderItem> given = fw::FolderItem::FromPath(path);
    if (!FileCommands::FileIsOK(given)) return c;
    c.item = given;
    c.volume = FileCommands::IsVolume(given);
    if (c.volume) return c;
    if (char* real = ::realpath(fw::fsys::ParentPath(path).c_str(), nullptr)) {
        const std::string inReal = fw::fsys::JoinPath(real, fw::fsys::BaseName(path));
        std::free(real);
        if (inReal != path) c.item = fw::FolderItem::FromPath(inReal);
    }
    c.dev = c.item->DeviceNumber();
    c.ino = c.item->InodeNumber();
    ABetterListbox::ReadRow(c.item, c.row);
    return c;
}

DeleteWND::DeleteWND() { Construct(); }
DeleteWND::~DeleteWND() = default;

fw::Ref<DeleteWND> DeleteWND::Instance() { return fw::SharedWindow(gInstance); }

void DeleteWND::SetConfirmForTesting(std::function<int32_t(const std::string&)> confirm)
{
    Confirm() = std::move(confirm);
}

void DeleteWND::Layout()
{
    kit::Apply(*this, {.title = Localization::kDeleteWindowTitle(),
                       .frame = kFrameSheet,
                       .placement = 3,
                       .width = 419,
                       .height = 382,
                       .minWidth = 320,
                       .minHeight = 200,
                       .resizeable = true,
                       .liveResize = true,
                       .maximizeButton = true,
                       .visible = false});
}

void DeleteWND::CreateControls()
{
    auto list = fw::NewControl<ListFiles>("ListBox1", 0, 19, 64, 380, 265);
    list->ColumnCount = 5;
    list->ColumnWidths = "220,110,110,50,180";
    list->HasHeading = true;
    list->SelectionType = fw::Listbox::kSelectionMultiple;
    list->EnableDrag = false;
    list->DefaultRowHeight = 18;
    list->TextFont = std::string("Geneva");
    list->TextSize = 10;
    list->LockLeft = true;
    list->LockTop = true;
    list->LockRight = true;
    list->LockBottom = true;
    list->DropObject = [this](int32_t row, fw::Ref<fw::FolderItem> file) { ListBox1_DropObject(row, file); };
    AddControl(list);

    auto text = kit::Label("s1", {.left = 20, .top = 14, .width = 390, .height = 45, .tab = 1},
                           Localization::kPermanentlyDeleteFilesDesc(), {.size = 10}, {.multiline = true});
    kit::Lock(*text, "LR");
    AddControl(text);

    // The buttons keep to the bottom, Cancel at the left and the others at the right.
    auto del =
        kit::Button("p1", {.left = 330, .top = 341, .width = 69, .height = 20, .tab = 2}, kCommonStrings::KDelete());
    kit::Lock(*del, "RB");
    del->Default = true;
    del->Action = [this] { p1_Action(); };
    AddControl(del);

    auto trash = kit::Button("p3", {.left = 194, .top = 341, .width = 128, .height = 21, .tab = 3},
                             Localization::kMoveToTrash());
    kit::Lock(*trash, "RB");
    trash->Action = [this] { p3_Action(); };
    AddControl(trash);

    auto cancel =
        kit::Button("p2", {.left = 20, .top = 341, .width = 69, .height = 20, .tab = 4}, kCommonStrings::kCancel());
    kit::Lock(*cancel, "LB");
    cancel->Cancel = true;
    cancel->Action = [this] { p2_Action(); };
    AddControl(cancel);
}

void DeleteWND::Event_Open()
{
    const std::string headings = kCommonStrings::kName() + "\t" + Localization::kDateCreated() + "\t" +
                                 Localization::kDateModified() + "\t" + Localization::kSize() + "\t" +
                                 Localization::kKind();
    ListBox1()->SetHeading(-1, headings);
}

bool DeleteWND::Event_KeyDown(const std::string& key)
{
    // Ctrl+. is Command-period, the other key of Cancel (Escape is the button's own).
    if (key == "." && fw::Keyboard::CommandKey()) {
        p2()->Push();
        return true;
    }
    return false;
}

void DeleteWND::OpenFor(const fw::Array<fw::Ref<fw::FolderItem>>& items, fw::Window& browser)
{
    fw::Ref<DeleteWND> w = Instance();
    const bool showing = w->Visible();
    if (!showing) w->SetBrowserWindow(&browser);
    w->AddItems(items);
    if (showing) {
        w->BringToFront();
        return;
    }
    w->ShowModalWithin(browser);
}

void DeleteWND::SetBrowserWindow(fw::Window* browser)
{
    browser_ = browser ? std::weak_ptr<fw::Window>(browser->shared_from_this()) : std::weak_ptr<fw::Window>();
}

fw::Ref<fw::Window> DeleteWND::PaneWindow() const
{
    if (auto w = browser_.lock(); w && w->IsOpen()) return fw::Ref<fw::Window>(w);
    BrowserHost* host = BrowserHost::Get();
    return host ? host->FrontBrowserWindow() : nullptr;
}

void DeleteWND::SyncListed()
{
    auto list = ListBox1();
    if (list->ListCount() == listedRows_) return;
    listed_.clear();
    // From the rows' records, as AddOne noted them: nothing is read from the disk.
    for (int32_t row = 0; row < list->ListCount(); ++row) {
        fw::fsys::ItemRecord r;
        if (list->GetFileRecord(row, r)) listed_.emplace(r.dev, r.ino, r.path);
    }
    listedRows_ = list->ListCount();
}

void DeleteWND::AddItems(const fw::Array<fw::Ref<fw::FolderItem>>& items)
{
    std::vector<std::string> paths;
    for (int64_t i = 0; i <= items.Ubound(); ++i)
        if (items[i]) paths.push_back(items[i]->NativePath());
    // Read as a folder is listed: the window goes on meanwhile, and may even close.
    std::vector<Candidate> found;
    const ABetterListbox::RowFacts columns = ListBox1()->ColumnsToRead();
    const std::weak_ptr<fw::Window> self = weak_from_this();
    fw::RunOnWorkerThread(
        [&paths, &found, &columns] {
            for (const std::string& path : paths) found.push_back(ReadCandidate(path, columns));
        },
        fw::WorkerWait::TakeInput);
    if (self.expired() || !IsOpen()) return;
    SyncListed();
    for (const Candidate& c : found) {
        AddOne(c);
        fw::YieldToEventLoop();
    }
}

void DeleteWND::AddOne(const Candidate& c)
{
    if (!c.item) return;
    if (c.volume) {
        FileCommands::SayVolumeIsKept(c.item);
        return;
    }
    if (!c.row.exists) return;
    if (!listed_.emplace(c.dev, c.ino, c.item->NativePath()).second) return;
    auto list = ListBox1();
    list->AddReadFile(c.item, c.row);
    listedRows_ = list->ListCount();
}

void DeleteWND::ListBox1_DropObject(int32_t, const fw::Ref<fw::FolderItem>& file)
{
    fw::Array<fw::Ref<fw::FolderItem>> items;
    items.Append(file);
    AddItems(items);
}

void DeleteWND::ActOnRows(
    bool lastFirst, const std::string& notListedText,
    const std::function<bool(const fw::Ref<fw::FolderItem>&, const fw::fsys::ItemRecord&, bool&)>& act,
    const std::function<bool()>& stopped)
{
    auto list = ListBox1();
    const int32_t count = list->ListCount();
    std::string names;
    // The rows are one operation, each row's own inside it: a stop key during a row or between
    // two ends the run, in whichever window it is pressed (this modal one included).
    {
        finder::Operation run;
        for (int32_t i = 0; i < count && !run.Stopped() && !(stopped && stopped()); ++i) {
            const int32_t row = lastFirst ? count - 1 - i : i;
            fw::fsys::ItemRecord listed;
            if (!list->GetFileRecord(row, listed)) continue;
            // Nil when the listed item is gone or another stands in its place; only the first
            // reaches the file layer, which says that it does not exist. Read on a worker: the
            // window is drawn meanwhile, but takes no input until the row is done.
            fw::Ref<fw::FolderItem> item;
            bool notListed = false, volume = false;
            fw::RunOnWorkerThread([&listed, &item, &notListed, &volume] {
                item = ABetterListbox::FindListed(listed);
                notListed = !item && IsTakenByAnother(listed);
                volume = item && FileCommands::IsVolume(item);
            });
            // A volume mounted on a listed folder since is never taken.
            if (volume) FileCommands::SayVolumeIsKept(item);
            else if (!notListed) act(item, listed, notListed);
            if (notListed) names += "\r" + fw::fsys::DisplayText(listed.path);
            fw::YieldToEventLoop();
        }
    }
    if (!names.empty()) fw::MsgBox(notListedText + names);
}

void DeleteWND::p1_Action()
{
    const std::string question = Localization::kConfirmDeleteSelectedFiles();
    const int32_t answer = Confirm() ? Confirm()(question) : StdAlert::STDAsk(question, 0, 0);
    // Only an explicit OK deletes: Cancel, and an alert that could not be shown, keep it all.
    if (answer != StdAlert::kDefaultButton) return;
    {
        BrowserHost::PaneHold hold(BrowserHost::Get(), PaneWindow(), BrowserHost::PaneHold::kAnnounceChange);
        // The rows go as one deletion: one progress window and one count, and a stop ends them all.
        DeletionRun run(static_cast<size_t>(ListBox1()->ListCount()));
        // DeleteItem refuses a volume with its message and reports every failure itself.
        ActOnRows(
            true, Localization::kListedItemsNotDeleted(),
            [&run](const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed) {
                return FileCommands::DeleteItem(item, listed, notListed, &run);
            },
            [&run] { return run.Stopped(); });
    }
    Close();
}

void DeleteWND::p3_Action()
{
    // A failed move is reported by MoveFileToTrash and leaves the item where it was.
    ActOnRows(false, Localization::kListedItemsNotTrashed(),
              [](const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed) {
                  return FileCommands::MoveFileToTrash(item, listed, notListed);
              });
    Close();
}

void DeleteWND::p2_Action() { Close(); }

fw::Ref<ListFiles> DeleteWND::ListBox1() { return ControlAs<ListFiles>("ListBox1"); }
fw::Ref<fw::StaticText> DeleteWND::s1() { return ControlAs<fw::StaticText>("s1"); }
fw::Ref<fw::PushButton> DeleteWND::p1() { return ControlAs<fw::PushButton>("p1"); }
fw::Ref<fw::PushButton> DeleteWND::p3() { return ControlAs<fw::PushButton>("p3"); }
fw::Ref<fw::PushButton> DeleteWND::p2() { return ControlAs<fw::PushButton>("p2"); }
