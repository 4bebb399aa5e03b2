/*
 * Draws and edits a pile of files kept as alias records, so an entry is looked up again whenever
 * it is needed and may turn out to be gone. Drops pass through AddFiles, which appends records to
 * Files; painting, the menu and drags turn records back into items through GetFileRef. The last
 * record is the top, and FileCount is its index rather than a size, so loops include it.
 * Event_Paint leaves the icon square in IconRect for the mouse handlers, and Event_MouseDown sets
 * the point from which Event_MouseDrag measures.
 */
#include "tools/stacks/cFileStacks.h"

#include <cstdlib>
#include <set>
#include <utility>

#include "host/BrowserHost.h"
#include "core/MGlobals.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/DesktopApplications.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/IconMBS.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

namespace {

constexpr int32_t kSelectedTransform = 0x4000;
// Command items carry this tag prefix; entry items carry their index, so an entry whose name
// reads like a command is still an entry.
const std::string kCommandTag = "command:";

using Identity = std::pair<uint64_t, uint64_t>;

// Inode numbers repeat from one device to another, so both numbers are needed. Two hard links to
// one file give the same pair and count as one item. The item is used unchecked: ask FileIsOK
// first, as both callers do.
Identity IdentityOf(const fw::Ref<fw::FolderItem>& item) { return {item->DeviceNumber(), item->InodeNumber()}; }

// Hands a document to the desktop's opener; a program in the pile is never started by itself.
void OpenWithDesktop(const fw::Ref<fw::FolderItem>& item)
{
    const std::string path = item->NativePath();
    if (!fw::HasApplicationFor(path)) {
        fw::MsgBox(fw::Replace(Localization::kNoApplicationForDocument(), "^0", item->DisplayName()));
        return;
    }
    // The path is an argument of its own, so spaces in it need no quoting.
    fw::LaunchArgv({"xdg-open", path});
}

}   // namespace

cFileStacks::cFileStacks()
{
    fw::Canvas::Paint = [this](fw::Ref<fw::Graphics> g) { Event_Paint(g); };
    fw::RectControl::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    fw::RectControl::MouseDrag = [this](int32_t x, int32_t y) { Event_MouseDrag(x, y); };
    fw::RectControl::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    fw::RectControl::DragOver = [](int32_t, int32_t, fw::Ref<fw::DragItem>, int32_t) { return false; };
    fw::RectControl::DropObject = [this](fw::Ref<fw::DragItem> drag, int32_t action) {
        Event_DropObject(drag, action);
    };
    fw::RectControl::Open = [this] { Event_Open(); };
}

cFileStacks::~cFileStacks() = default;

// Answers an empty string when no alias can be made (Create answers 0 on success). Both ways of
// adding skip an empty record, so Files never receives one from them.
std::string cFileStacks::Record(const fw::Ref<fw::FolderItem>& item)
{
    auto record = fw::New<pluginkit::MacAliasMBS>();
    if (record->Create(nullptr, item) != 0) return {};
    return record->GetRecord();
}

fw::Ref<fw::FolderItem> cFileStacks::Resolve(const std::string& record)
{
    auto alias = fw::New<pluginkit::MacAliasMBS>();
    if (!alias->SetRecord(record)) return nullptr;
    return FileCommands::ResolveAlias(alias);
}

void cFileStacks::Event_Open()
{
    // IconSize is 0 until the control opens. The painted square, the hit test and the size of a
    // top-entry drag all follow from it.
    IconSize = 32;
    AcceptFileDrop("any");
}

void cFileStacks::AddFile(const fw::Ref<fw::FolderItem>& item)
{
    // InStack resolves the pile's records again for this one item; AddFiles is the cheaper way in
    // for several.
    if (!FileCommands::FileIsOK(item) || InStack(item)) return;
    std::string record = Record(item);
    if (!record.empty()) Files.push_back(std::move(record));
}

int32_t cFileStacks::AddFiles(const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    // The pile is resolved once for the whole drop. With 100 entries and 50 new items that is 100
    // lookups, where asking InStack for each item would take 5000 or more.
    std::set<Identity> inPile;
    for (const std::string& record : Files) {
        fw::Ref<fw::FolderItem> f = Resolve(record);
        // An entry whose item is gone has no identity to compare, but its record stays in the
        // pile.
        if (FileCommands::FileIsOK(f)) inPile.insert(IdentityOf(f));
    }
    int32_t added = 0;
    for (const auto& item : items) {
        // The insert fails for an identity already in the set, which rules out both the pile's own
        // entries and a repeat within the drop.
        if (FileCommands::FileIsOK(item) && inPile.insert(IdentityOf(item)).second) {
            std::string record = Record(item);
            if (!record.empty()) {
                Files.push_back(std::move(record));
                ++added;
            }
        }
        fw::YieldToEventLoop();
    }
    return added;
}

void cFileStacks::RemoveFile(int32_t index)
{
    // FileCount is the last valid index, hence > and not >=. With three entries it is 2 and index
    // 2 passes; in an empty pile it is -1 and even index 0 is refused.
    if (index < 0 || index > FileCount()) return;
    Files.erase(Files.begin() + index);
}

// The cast to a signed type comes before the subtraction, so an empty pile gives 0 - 1 = -1 and a
// loop from 0 up to it does not run.
int32_t cFileStacks::FileCount() const { return static_cast<int32_t>(Files.size()) - 1; }

fw::Ref<fw::FolderItem> cFileStacks::GetFileRef(int32_t index) const
{
    if (index < 0 || index > FileCount()) return nullptr;
    return Resolve(Files[static_cast<size_t>(index)]);
}

bool cFileStacks::InStack(const fw::Ref<fw::FolderItem>& item) const
{
    for (int32_t i = 0; i <= FileCount(); ++i) {
        if (FileCommands::EqualMBS(item, GetFileRef(i))) return true;
        fw::YieldToEventLoop();
    }
    return false;
}

void cFileStacks::Event_Paint(const fw::Ref<fw::Graphics>& g)
{
    const int32_t w = Width(), h = Height();
    g->ForeColor = fw::Color(255, 255, 255);
    g->FillRect(0, 0, w, h);
    g->ForeColor = fw::DarkBevelColor();
    g->DrawRect(1, 1, w - 1, h - 1);
    if (DragOver) {
        g->ForeColor = fw::Color::FromValue(0x7EADD9);
        g->PenWidth = 3;
        g->PenHeight = 3;
        g->DrawRect(0, 0, w, h);
    } else {
        g->ClearRect(2, 2, w - 3, h - 3);
    }
    g->DrawString(std::to_string(FileCount() + 1), 5, g->TextAscent() + 5);

    // The square is centred in the pile: at 100 by 94 with an icon size of 32, left is 50 - 16 =
    // 34 and top is 47 - 16 = 31.
    const int32_t left = fw::ToInt32(w * 0.5 - IconSize * 0.5);
    const int32_t top = fw::ToInt32(h * 0.5 - IconSize * 0.5);
    // Stored before the early returns below, so an empty pile has a square to hit as well.
    IconRect = MGlobals::MakeRect(left, top, IconSize, IconSize);
    g->DrawRect(left, top, IconSize, IconSize);

    if (FileCount() < 0) return;
    fw::Ref<fw::FolderItem> item = GetFileRef(FileCount());
    // When the top item is gone the square stays empty, though the number drawn above still counts
    // the entry.
    if (!FileCommands::FileIsOK(item)) return;
    // The icon goes into this pile's own square, whichever bank of the drawer it is.
    pluginkit::IconMBS icon(item);
    icon.DrawIcon(g, left, top, IconSize, IconSize, 0, TransForm);
    // A name wider than the pile runs past both edges and is clipped there.
    const std::string name = item->DisplayName();
    // The middle is taken from a width 6 smaller, so the name sits 3 left of the true centre: 40
    // wide in a pile of 100, it starts at 47 - 20 = 27.
    const int32_t x = fw::ToInt32((w - 6) * 0.5 - g->StringWidth(name) * 0.5);
    // DrawString takes the baseline, so adding the ascent puts the top of the text at the square's
    // lower edge.
    const int32_t y = fw::ToInt32(h * 0.5 + IconSize * 0.5 + g->TextAscent());
    g->DrawString(name, x, y);
}

bool cFileStacks::Event_MouseDown(int32_t x, int32_t y)
{
    MLAstX = x;
    MLAstY = y;
    if (MGlobals::PointInRect(x, y, IconRect)) {
        TransForm = kSelectedTransform;
        Refresh();
    }
    // An ordinary press answers true. A contextual one answers true only after a choice, and false
    // when no menu came up or it was dismissed.
    if (!fw::IsContextualClick()) return true;
    return ContextualMenu();
}

bool cFileStacks::ContextualMenu()
{
    const int32_t top = FileCount();
    if (top == -1) {
        fw::Beep();
        return false;
    }
    auto menu = fw::New<fw::MenuItem>();
    // The texts change with the language while the tags stay fixed, so the choice is told by its
    // tag.
    const std::pair<std::string, std::string> commands[] = {
        {Localization::kRemoveTop(), "RemoveTop"},
        {Localization::kSendToBack(), "SendToBack"},
        {Localization::kRemoveAll(), "RemoveAll"},
        {"-", ""},
        {Localization::kFileOpen(), "Open"},
        {Localization::kFileGetInfo(), "GetInfo"},
        {Localization::kFileRevealInFinder(), "Reveal"},
        {"-", ""},
    };
    for (const auto& [text, tag] : commands)
        menu->Append(fw::New<fw::MenuItem>(text, tag.empty() ? std::string() : kCommandTag + tag));

    // Entries from the top down; one whose item has gone leaves the pile now.
    for (int32_t i = top; i >= 0; --i) {
        fw::Ref<fw::FolderItem> f = GetFileRef(i);
        // Take entries 0 to 3 with 1 gone: 3 and 2 already carry their tags when the removal moves
        // them to 2 and 1. GetFileRef(3) then answers nil below, and the menu with the old tags is
        // dropped.
        if (FileCommands::FileIsOK(f)) menu->Append(fw::New<fw::MenuItem>(f->DisplayName(), std::to_string(i)));
        else RemoveFile(i);
        fw::YieldToEventLoop();
    }
    // The top entry is what Open, Get Info and Reveal act on; when the walk took anything
    // away that index is past the end, and the click shows no menu.
    fw::Ref<fw::FolderItem> item = GetFileRef(top);
    if (!FileCommands::FileIsOK(item)) {
        fw::Beep();
        return false;
    }
    fw::Ref<fw::MenuItem> chosen = menu->PopUp();
    if (!chosen) return false;

    const std::string tag = chosen->Tag();
    // rfind from position 0 finds the prefix only at the very start. Entry tags are plain digits
    // and never match it.
    if (tag.rfind(kCommandTag, 0) != 0) {
        const int32_t index = std::atoi(tag.c_str());
        if (index >= 0 && index <= FileCount()) {
            // Copying to the end first leaves `index` pointing at the old entry. Choosing 0 in A B
            // C gives A B C A, then B C A.
            Files.push_back(Files[static_cast<size_t>(index)]);
            RemoveFile(index);
        }
        return true;
    }
    const std::string command = tag.substr(kCommandTag.size());
    if (command == "RemoveTop") {
        RemoveFile(top);
    } else if (command == "SendToBack") {
        // The insertion moves the old top up by one, and FileCount, asked again, finds it there: A
        // B C becomes C A B C, then C A B.
        Files.insert(Files.begin(), Files[static_cast<size_t>(FileCount())]);
        RemoveFile(FileCount());
    } else if (command == "RemoveAll") {
        for (int32_t n = FileCount(); n >= 0; --n) {
            RemoveFile(n);
            fw::YieldToEventLoop();
        }
    } else if (command == "Open") {
        if (item->Directory() || FileCommands::IsAliasDir(item))
            MGlobals::CheckAESent(AppleEventMaster::AE_DoOpenFolder(item));
        else OpenWithDesktop(item);
    } else if (command == "GetInfo") {
        BrowserHost::Call(BrowserHost::Installed().getInfo, BrowserHost::Items{item},
                          BrowserHost::GetInfoMode::SharedWindow);
    } else if (command == "Reveal") {
        MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item));
    }
    return true;
}

void cFileStacks::Event_MouseDrag(int32_t x, int32_t y)
{
    // Up to 5 pixels each way from the press still counts as a click: pressed at 40,40, the point
    // 45,35 starts nothing and 46,40 starts a drag.
    if (std::abs(x - MLAstX) <= 5 && std::abs(y - MLAstY) <= 5) return;
    // The pointer's present place decides, not where it was pressed: inside the square the top
    // entry goes alone, elsewhere the whole pile.
    if (MGlobals::PointInRect(x, y, IconRect)) {
        DragStarted = 1;
        // A Carbon rectangle holds 16-bit top, left, bottom and right in that order, so top is at
        // byte 0 and left at byte 2. Adding the pile's own Left and Top turns them into window
        // coordinates.
        const int32_t squareLeft = IconRect->Int16Value(2), squareTop = IconRect->Int16Value(0);
        fw::Ref<fw::DragItem> drag = NewDragItem(Left() + squareLeft, Top() + squareTop, IconSize, IconSize);
        drag->FolderItem = GetFileRef(FileCount());
        drag->Drag();
        return;
    }
    if (FileCount() < 0) return;
    fw::Ref<fw::DragItem> drag = NewDragItem(Left(), Top(), Width(), Height());
    // The new drag already has room for one item, which takes the bottom entry. Each AddItem then
    // opens a further one for the next line to fill, so the loop starts at 1.
    drag->FolderItem = GetFileRef(0);
    for (int32_t i = 1; i <= FileCount(); ++i) {
        drag->AddItem(0, 0, 0, 0);
        drag->FolderItem = GetFileRef(i);
        fw::YieldToEventLoop();
    }
    DragStarted = 2;
    drag->Drag();
}

void cFileStacks::Event_MouseUp(int32_t, int32_t)
{
    TransForm = 0;
    Refresh();
}

void cFileStacks::Event_DropObject(const fw::Ref<fw::DragItem>& drag, int32_t)
{
    // The list is complete before AddFiles yields to the event loop, so the drag is not read after
    // that.
    std::vector<fw::Ref<fw::FolderItem>> items;
    if (drag) {
        drag->Reset();
        do {
            items.push_back(drag->FolderItem());
        } while (drag->NextItem());
    }
    AddFiles(items);
    Refresh();
}

void cFileStacks::DragStop(int32_t x, int32_t y)
{
    try {
        if (fw::System::MouseDown()) return;
        const bool inside = Left() < x && x < Left() + Width() && Top() < y && y < Top() + Height();
        if (DragStarted > 0 && !inside) {
            if (DragStarted == 1) {
                RemoveFile(FileCount());
            } else {
                for (int32_t n = FileCount(); n >= 0; --n) RemoveFile(n);
            }
        }
        Refresh();
        DragStarted = 0;
    } catch (...) {
        fw::Beep();
        fw::Beep();
    }
}
