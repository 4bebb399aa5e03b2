#include "bars/LinksMenuTimer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

// An entry of the menu as it was listed: its path bytes and identity.
struct ListedEntry {
    std::string path;
    uint64_t dev = 0, ino = 0;
};

bool StillListed(const ListedEntry& e)
{
    const fsys::Stat now = fsys::StatPath(e.path, false);
    return now.ok && now.dev == e.dev && now.ino == e.ino;
}

}   // namespace

void LinksMenuTimer::Event_Action()
{
    if (!Link) return;
    Ref<FolderItem> folder = FileCommands::ResolveAlias(Link->TheFile);
    if (!folder) return;
    // A link to an alias of a folder lists the folder the alias points at.
    if (folder->Alias())
        if (const Ref<FolderItem> parent = folder->Parent()) folder = parent->Child(folder->Name());
    if (!folder) return;

    auto menu = New<MenuItem>();
    std::vector<ListedEntry> entries;
    const int32_t count = folder->Count();
    for (int32_t i = 1; i <= count; ++i) {
        const Ref<FolderItem> item = folder->TrueItem(i);
        if (!item || FileCommands::IsInvisibleFile(item, " ")) continue;
        const fsys::Stat st = fsys::StatPath(item->NativePath(), false);
        if (!st.ok) continue;
        entries.push_back({item->NativePath(), st.dev, st.ino});
        menu->Append(New<MenuItem>(item->DisplayName(), Str(static_cast<int64_t>(entries.size()))));
    }

    const Ref<MenuItem> chosen = menu->PopUp();
    if (!chosen) return;
    const int64_t n = static_cast<int64_t>(Val(chosen->Tag()));
    if (n <= 0 || n > static_cast<int64_t>(entries.size())) return;
    const ListedEntry& entry = entries[static_cast<size_t>(n - 1)];
    if (!StillListed(entry)) {
        Beep();
        return;
    }
    const Ref<pluginkit::MacAliasMBS> own = Link->TheFile;
    Link->TheFile = FileCommands::CreateAliasRecord(New<FolderItem>(entry.path));
    Link->doAction();
    Link->TheFile = own;
    Link->Refresh();
}
