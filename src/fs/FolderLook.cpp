/*
 * Gathers a FolderLook through a chain of reads that stops at the first failure, leaving the
 * remaining fields at their defaults. OfRecord copies the alias record first, then resolves the
 * copy and calls Read on a worker.
 */
#include "fs/FolderLook.h"

#include <memory>

#include "fs/FileCommands.h"
#include "platform/fw/fsys/Stat.h"

FolderLook FolderLook::Read(const fw::Ref<fw::FolderItem>& item, bool followLink)
{
    FolderLook look;
    fw::Ref<fw::FolderItem> target = item;
    if (!target) return look;
    fw::fsys::Stat st = fw::fsys::StatPath(target->NativePath(), false);
    if (followLink && st.ok && st.IsLink()) {
        const auto parent = target->Parent();
        target = parent ? parent->Child(target->Name()) : nullptr;
        if (!target) return look;
        st = fw::fsys::StatPath(target->NativePath(), false);
    }
    // Set before the status is judged, so a missing item is still named while exists stays false.
    look.folder = target;
    if (!st.ok) return look;
    look.exists = true;
    look.directory = st.IsDir();
    look.device = st.dev;
    look.inode = st.ino;
    // The status already read is handed on, sparing another read.
    look.volume = FileCommands::IsVolume(target, st);
    look.record = FileCommands::CreateAliasRecord(target);
    look.name = target->DisplayName();
    return look;
}

fw::Ref<pluginkit::MacAliasMBS> RecordCopy(const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    // Copied as it is: taking its bytes anew would resolve them here.
    if (!record) return nullptr;
    return fw::Ref<pluginkit::MacAliasMBS>(std::make_shared<pluginkit::MacAliasMBS>(*record));
}

FolderLook FolderLook::OfRecord(const fw::Ref<pluginkit::MacAliasMBS>& record, bool followLink)
{
    auto copy = RecordCopy(record);
    // A nil record gives an empty look without starting a worker.
    if (!copy) return {};
    return ReadOnWorker<FolderLook>([copy, followLink] { return Read(FileCommands::ResolveAlias(copy), followLink); });
}
