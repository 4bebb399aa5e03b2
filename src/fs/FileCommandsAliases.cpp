#include "fs/FileCommands.h"

#include <unistd.h>

#include <cerrno>

#include "fs/FileCommandsSounds.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Thread.h"

namespace FileCommands {

namespace {

// Longest display name an alias keeps before " Alias" is added.
constexpr int64_t kAliasBaseLength = 245;

}   // namespace

fw::Ref<pluginkit::MacAliasMBS> CreateAliasRecord(const fw::Ref<fw::FolderItem>& item)
{
    auto record = fw::New<pluginkit::MacAliasMBS>();
    if (record->Create(nullptr, item) != 0) return nullptr;
    return record;
}

fw::Ref<fw::FolderItem> ResolveAlias(const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    if (!record) return nullptr;
    fw::Ref<fw::FolderItem> item = record->Resolve(nullptr, 0);
    if (record->needsUpdate && item) record->Update(nullptr, item);
    return item;
}

std::string FreeAliasName(const fw::Ref<fw::FolderItem>& folder, const std::string& baseName)
{
    std::string name = baseName + " Alias";
    for (int64_t n = 1; fw::fsys::StatPath(fw::fsys::JoinPath(folder->NativePath(), name), false).ok; ++n) {
        name = baseName + " Alias " + std::to_string(n);
        fw::Thread::YieldNow();
    }
    return name;
}

namespace {

// The link itself: everything MakeAlias does on the disk. Reads no program state, so a worker
// may make it.
int32_t MakeAliasFile(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destinationFolder,
                      fw::Ref<fw::FolderItem>& newItem)
{
    auto record = fw::New<pluginkit::MacAliasMBS>();
    const int32_t status = record->Create(nullptr, source);
    if (status != 0) return status;
    if (!FileIsOK(destinationFolder) || !destinationFolder->Directory()) return -1;

    // The display name is cut by characters; the link keeps the source's raw bytes when
    // they are valid text, so a name that is not UTF-8 is not mangled.
    const std::string raw = source->Name();
    std::string baseName = fw::Left(raw, kAliasBaseLength);
    if (fw::fsys::DisplayText(raw) != raw) baseName = raw.substr(0, std::min<size_t>(raw.size(), kAliasBaseLength));
    // Names are limited to 255 bytes: leave room for " Alias" and a counter.
    while (baseName.size() > static_cast<size_t>(kAliasBaseLength))
        baseName = fw::Left(baseName, fw::Len(baseName) - 1);
    if (!fw::fsys::IsValidName(baseName + " Alias")) return -1;

    const std::string folder = destinationFolder->NativePath();
    const std::string target = source->NativePath();
    std::string name;
    // Another program may take the name between the look-up and the link: try the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = FreeAliasName(destinationFolder, baseName);
        if (::symlink(target.c_str(), fw::fsys::JoinPath(folder, name).c_str()) == 0) break;
        if (errno != EEXIST) return fw::fsys::ErrnoToOSErr(errno);
        name.clear();
    }
    if (name.empty()) return -1;
    fw::Ref<fw::FolderItem> candidate = destinationFolder->TrueChild(name);
    if (!candidate) return -1;
    // The bare name when it is free here; when it is taken the alias keeps its " Alias" name.
    if (fw::fsys::IsValidName(baseName)) {
        candidate->Name(baseName);
        if (candidate->LastErrorCode() != 0) candidate = destinationFolder->TrueChild(name);
    }
    newItem = candidate;
    return 0;
}

}   // namespace

int32_t MakeAlias(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destinationFolder,
                  fw::Ref<fw::FolderItem>& newItem)
{
    // Made on a worker, of copies of the items: a disk that does not answer holds up the
    // command, not the window.
    const auto copy = [](const fw::Ref<fw::FolderItem>& item) {
        return item ? fw::FolderItem::FromPath(item->NativePath()) : nullptr;
    };
    int32_t status = 0;
    fw::Ref<fw::FolderItem> made;
    fw::RunOnWorkerThread([&status, &made, source = copy(source), folder = copy(destinationFolder)] {
        status = MakeAliasFile(source, folder, made);
    });
    if (status != 0) return status;
    PlayThemeSound("frel");
    newItem = made;
    NotifyFolderChange(destinationFolder);
    return 0;
}

bool SymbolicLink(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destinationFolder,
                  fw::Ref<fw::FolderItem>& newItem)
{
    if (!source || !destinationFolder) return false;
    return MakeAlias(source, destinationFolder, newItem) == 0;
}

}   // namespace FileCommands
