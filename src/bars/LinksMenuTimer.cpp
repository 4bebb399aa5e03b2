#include "bars/LinksMenuTimer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

// An entry of the menu as it was listed: its path bytes and identity.
struct ListedEntry {
    std::string path;
    uint64_t dev = 0, ino = 0;
    std::string name;   // as the menu shows it
};

bool StillListed(const ListedEntry& e)
{
    const fsys::Stat now = fsys::StatPath(e.path, false);
    return now.ok && now.dev == e.dev && now.ino == e.ino;
}

// The visible items of the folder that the record names (the folder an alias of one leads to),
// read on the calling thread; nothing when there is no such folder.
std::optional<std::vector<ListedEntry>> ListLinkedFolder(const Ref<pluginkit::MacAliasMBS>& record)
{
    Ref<FolderItem> folder = FileCommands::ResolveAlias(record);
    if (!folder) return std::nullopt;
    // A link to an alias of a folder lists the folder the alias points at.
    if (folder->Alias())
        if (const Ref<FolderItem> parent = folder->Parent()) folder = parent->Child(folder->Name());
    if (!folder) return std::nullopt;
    std::vector<ListedEntry> entries;
    const int32_t count = folder->Count();
    for (int32_t i = 1; i <= count; ++i) {
        const Ref<FolderItem> item = folder->TrueItem(i);
        if (!item || FileCommands::IsInvisibleFile(item, " ")) continue;
        const fsys::Stat st = fsys::StatPath(item->NativePath(), false);
        if (!st.ok) continue;
        entries.push_back({item->NativePath(), st.dev, st.ino, item->DisplayName()});
    }
    return entries;
}

}   // namespace

void LinksMenuTimer::Event_Action()
{
    if (!Link) return;
    // The folder is listed on a worker, a copy of the link's record: its disk may not answer,
    // and the release and what else the user does meanwhile come after the menu.
    const Ref<NavLink> link = Link;
    const auto listed = ReadOnWorker<std::optional<std::vector<ListedEntry>>>(
        [record = RecordCopy(link->TheFile)] { return ListLinkedFolder(record); }, WorkerWait::HoldInput);
    if (!listed) return;
    const std::vector<ListedEntry>& entries = *listed;

    auto menu = New<MenuItem>();
    for (size_t i = 0; i < entries.size(); ++i)
        menu->Append(New<MenuItem>(entries[i].name, Str(static_cast<int64_t>(i + 1))));
    const Ref<MenuItem> chosen = menu->PopUp();
    if (!chosen) return;
    const int64_t n = static_cast<int64_t>(Val(chosen->Tag()));
    if (n <= 0 || n > static_cast<int64_t>(entries.size())) return;
    const ListedEntry& entry = entries[static_cast<size_t>(n - 1)];
    const Ref<pluginkit::MacAliasMBS> record = ReadOnWorker<Ref<pluginkit::MacAliasMBS>>(
        [entry] { return StillListed(entry) ? FileCommands::CreateAliasRecord(New<FolderItem>(entry.path)) : nullptr; },
        WorkerWait::HoldInput);
    if (!record) {
        Beep();
        return;
    }
    const Ref<pluginkit::MacAliasMBS> own = link->TheFile;
    link->TheFile = record;
    link->doAction();
    link->TheFile = own;
    link->Refresh();
}
