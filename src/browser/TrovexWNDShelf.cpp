// The shelf row: its size (hidden or one of three heights, with the folder tree, the file pane
// and their bars laid out again below it), and the links on it: added and removed in every
// browser window at once.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <vector>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "core/StdAlert.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

namespace {

// The open browser windows, gathered first: a window may close while the caller yields.
std::vector<fw::Ref<TrovexWND>> BrowserWindows()
{
    std::vector<fw::Ref<TrovexWND>> windows;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (auto w = fw::WindowAt(i).As<TrovexWND>()) windows.push_back(w);
    return windows;
}

// Two records of one item: the same identity when recorded, else the same record.
bool SameRecordedItem(const pluginkit::MacAliasMBS& a, const pluginkit::MacAliasMBS& b)
{
    uint64_t devA = 0, inoA = 0, devB = 0, inoB = 0;
    if (a.RecordedIdentity(devA, inoA) && b.RecordedIdentity(devB, inoB)) return devA == devB && inoA == inoB;
    return !a.IsEmpty() && a.GetRecord() == b.GetRecord();
}

// A shelf message naming the item in single quotes.
std::string NamingItem(const std::string& text, const std::string& name)
{
    return fw::Replace(text, "^0", "'" + name + "'");
}

}   // namespace

void TrovexWND::ShowLinksBar(int32_t size)
{
    if (!PathField() || !List1() || !CanvFileList()) return;
    if (size == 0) {
        for (int32_t i = 1; auto link = FileLink(i); ++i) link->Visible = false;
        LinksSize = 0;
    }
    static constexpr int32_t kHeights[] = {0, 20, 48, 63};
    if (size >= 1 && size <= 3) LinksSize = kHeights[size];
    if (LinksSize > 0) {
        for (int32_t i = 1; auto link = FileLink(i); ++i) {
            link->Visible = true;
            link->Height = LinksSize - 4;
        }
    }
    PlacePanes();
}

void TrovexWND::PlacePanes()
{
    auto field = PathField();
    auto tree = List1();
    auto pane = CanvFileList();
    if (!field || !tree || !pane) return;
    // Below the path row and the shelf, down to the window's bottom, which the pane leaves to
    // its horizontal bar: every step that changes the rows above lays the panes out from here,
    // so none of them carries an earlier height along.
    const int32_t top = field->Top + field->Height + (LinksSize > 0 ? LinksSize + 2 : 5);
    const int32_t hBarHeight = ScrollBar2() ? static_cast<int32_t>(ScrollBar2()->Height) : 0;
    const int32_t paneHeight = std::max(0, Height - top - hBarHeight);
    tree->Top = top;
    for (const fw::Ref<fw::RectControl>& c :
         {fw::Ref<fw::RectControl>(FolderListvScroll()), fw::Ref<fw::RectControl>(RBar()),
          fw::Ref<fw::RectControl>(pane), fw::Ref<fw::RectControl>(ScrollBar1())})
        if (c) c->Top = top;
    pane->Height = paneHeight;
    if (auto c = ScrollBar1()) c->Height = paneHeight;
    if (auto c = ScrollBar2()) c->Top = top + paneHeight;
    if (auto c = RBar()) c->Height = paneHeight + hBarHeight;
    // The tree ends at the preview's splitter; a closed preview keeps only the splitter, at the
    // window's bottom, so the tree takes the whole column.
    auto split = HorizontalResize();
    auto preview = PagePanel1();
    if (split && preview && split->Left + split->Width > 0) {
        if (preview->Value() == 0) split->Top = Height - split->Height;
        HorizontalResize_windowSplit(0, 0, false);
    } else {
        tree->Height = std::max(0, Height - top);
        if (auto c = FolderListvScroll()) c->Height = tree->Height;
    }
}

TrovexWND::ShelfCandidate TrovexWND::ReadShelfCandidate(const fw::Ref<fw::FolderItem>& item)
{
    ShelfCandidate c;
    c.item = item;
    // One status read tells whether it is there and which item it is.
    const fw::fsys::Stat st = item ? fw::fsys::StatPath(item->NativePath(), false) : fw::fsys::Stat{};
    c.there = st.ok;
    if (!c.there) return c;
    c.visible = item->Visible();
    c.device = st.dev;
    c.inode = st.ino;
    c.record = FileCommands::CreateAliasRecord(item);
    c.name = item->DisplayName();
    c.path = FileCommands::GetSafePath(item);
    return c;
}

std::vector<TrovexWND::ShelfFind> TrovexWND::FindShelfItems(bool onWorker) const
{
    std::vector<ShelfFind> finds;
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
    for (int32_t i = 1; auto link = FileLink(i); ++i) {
        finds.push_back({link.get()});
        records.push_back(RecordCopy(link->TheFile));
    }
    const auto find = [&finds, &records] {
        for (size_t i = 0; i < finds.size(); ++i) {
            const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(records[i]);
            if (!FileCommands::FileIsOK(item)) continue;
            finds[i].found = true;
            finds[i].device = item->DeviceNumber();
            finds[i].inode = item->InodeNumber();
        }
    };
    if (onWorker) fw::RunOnWorkerThread(find, fw::WorkerWait::HoldInput);
    else find();
    return finds;
}

fw::Ref<NavLink> TrovexWND::ShelveItem(const fw::Ref<fw::FolderItem>& item, int32_t index)
{
    return ShelveItem(ReadShelfCandidate(item), index, FindShelfItems(false));
}

fw::Ref<NavLink> TrovexWND::ShelveItem(const ShelfCandidate& candidate, int32_t index,
                                       const std::vector<ShelfFind>& finds)
{
    auto field = PathField();
    if (!field || !candidate.there) return nullptr;
    // Element 0 is the template and never holds an item.
    if (index < 1) index = -1;
    int32_t last = 0;
    while (FileLink(last + 1)) ++last;

    // A hidden last button normally lost its item; on a hidden shelf every button is hidden,
    // so there only a button whose item is gone may take the new one.
    fw::Ref<NavLink> link = last > 0 ? FileLink(last) : nullptr;
    const auto vanished = [&finds](const NavLink& button) {
        for (const ShelfFind& find : finds)
            if (find.link == &button) return !find.found;
        return !button.TheFile;
    };
    if (!link || link->Visible() || (LinksSize == 0 && !vanished(*link))) link = nullptr;
    if (!link && index != -1) link = FileLink(index);
    if (!link) {
        link = NewFileLink(last + 1);
        link->Left = OldLW + 5;
    }

    link->Top = field->Top + field->Height + 1;
    link->Width = LinksSize * 3 + 60;
    link->Height = std::max<int32_t>(0, LinksSize - 4);
    link->Enabled = true;
    // A record of the button's own; it and the Favorites menu name the item by what was read.
    link->TheFile = RecordCopy(candidate.record);
    link->Setup(candidate.name, candidate.path);
    recordLooks_.Note(link->TheFile, {true, candidate.path, candidate.name});
    // Setup shows the button; on a hidden shelf it waits for the shelf to be shown.
    link->Visible = LinksSize > 0;

    if (index == -1) {
        OldLW = link->Left + link->Width;
        // The empty-shelf hint drawn in the row goes with the first button.
        if (link->Index() == 1) RefreshRect(0, field->Top + field->Height, Width, LinksSize);
    }
    return link;
}

int32_t TrovexWND::ShelfIndexOf(const fw::Ref<pluginkit::MacAliasMBS>& record) const
{
    if (!record) return -1;
    for (int32_t i = 1; auto link = FileLink(i); ++i)
        if (link->TheFile && SameRecordedItem(*link->TheFile, *record)) return i;
    return -1;
}

void TrovexWND::AddLink(fw::Ref<fw::FolderItem> item, bool allWindows, int32_t index)
{
    fw::AutoWaitCursorOff busy;
    // Looked at on a worker, a copy: a disk that does not answer holds up the command, not the
    // window, and keys typed meanwhile are applied afterwards, in order.
    const ShelfCandidate candidate = ReadOnWorker<ShelfCandidate>(
        [copy = item ? fw::FolderItem::FromPath(item->NativePath()) : nullptr] { return ReadShelfCandidate(copy); },
        fw::WorkerWait::HoldInput);
    if (Destroying()) return;
    AddLink(candidate, allWindows, index);
}

void TrovexWND::AddLink(ShelfCandidate candidate, bool allWindows, int32_t index)
{
    fw::AutoWaitCursorOff busy;
    if (!candidate.there) return;
    // Asked once, by the window the user acted in; the others only follow.
    if (allWindows && !candidate.visible) {
        const int32_t answer =
            StdAlert::StdAlert(1, NamingItem(Localization::kCantAddToShelfInvisible(), candidate.name), "",
                               kCommonStrings::kOK(), kCommonStrings::kCancel(), "", false);
        if (answer != StdAlert::kDefaultButton) return;
        fw::RunOnWorkerThread([item = candidate.item] { item->Visible(true); }, fw::WorkerWait::HoldInput);
        candidate.visible = true;
    }
    const std::vector<ShelfFind> finds = FindShelfItems(true);
    if (Destroying()) return;
    for (const ShelfFind& find : finds) {
        if (find.found && find.device == candidate.device && find.inode == candidate.inode) {
            StdAlert::STDMsg(NamingItem(Localization::kCantAddToShelf(), candidate.name));
            return;
        }
    }
    if (!allWindows) {
        ShelveItem(candidate, index, finds);
        return;
    }
    // The other windows find the link to replace by its item, not by its place: their shelves
    // may differ (a window opened later starts empty), and one without it appends.
    const fw::Ref<NavLink> replaced = index >= 1 ? FileLink(index) : nullptr;
    const fw::Ref<pluginkit::MacAliasMBS> record = replaced ? replaced->TheFile : nullptr;
    for (const auto& w : BrowserWindows()) {
        if (!w->IsOpen()) continue;
        const int32_t at = w.get() == this ? (replaced ? index : -1) : w->ShelfIndexOf(record);
        w->AddLink(candidate, false, at);
    }
}

void TrovexWND::DeleteMe(int32_t index, bool allWindows)
{
    // The template (element 0) holds no link.
    const fw::Ref<NavLink> link = index >= 1 ? FileLink(index) : nullptr;
    if (!link || !link->Visible()) {
        fw::Beep();
        return;
    }
    if (!allWindows) {
        RemoveShelfLink(index);
        return;
    }
    // Found by the item in the other windows, where a hidden shelf or a button hidden for a
    // gone item must follow as well.
    const fw::Ref<pluginkit::MacAliasMBS> record = link->TheFile;
    for (const auto& w : BrowserWindows()) {
        if (!w->IsOpen()) continue;
        const int32_t at = w.get() == this ? index : w->ShelfIndexOf(record);
        if (at >= 1) w->RemoveShelfLink(at);
        fw::YieldToEventLoop();
    }
}

void TrovexWND::RemoveShelfLink(int32_t index)
{
    int32_t last = index;
    while (FileLink(last + 1)) ++last;
    // Each later link moves into the button before it, shown or hidden as it was, so no gap
    // opens in the row of buttons.
    for (int32_t at = index; at < last; ++at) {
        const fw::Ref<NavLink> here = FileLink(at), next = FileLink(at + 1);
        if (!here || !next) return;   // the window closed while yielding
        here->TheFile = next->TheFile;
        here->Caption = next->Caption;
        here->HelpTag = next->HelpTag();
        here->Visible = next->Visible();
        here->Refresh();
        fw::YieldToEventLoop();
    }
    const fw::Ref<NavLink> gone = FileLink(last);
    if (!gone) return;
    gone->TheFile = nullptr;
    OldLW -= gone->Width() + 5;
    closedShelfLink_ = gone;
    RemoveControl(gone);
    // The empty-shelf hint comes back with the last button.
    if (!FileLink(1))
        if (const auto field = PathField()) RefreshRect(0, field->Top() + field->Height(), Width(), LinksSize);
}
