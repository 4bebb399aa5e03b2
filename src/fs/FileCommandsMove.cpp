#include "fs/FileCommandsMove.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fw/gui/Dialogs.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FolderLook.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/finder/Trash.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace FileCommands {

bool TrashInto(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo);   // FileCommandsTrash.cpp

namespace {

int32_t Code(int err) { return ErrnoToStatus(err); }

bool SameObject(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// `existing` is the item at `src` under another name: a hard link of it, or a symbolic link
// that leads to it. Moving onto it is moving the item onto itself.
bool IsSameFile(const std::string& existing, const std::string& src)
{
    struct stat s {
    }, e{}, t{};
    if (::lstat(src.c_str(), &s) != 0 || ::lstat(existing.c_str(), &e) != 0) return false;
    if (e.st_dev == s.st_dev && e.st_ino == s.st_ino) return true;
    return S_ISLNK(e.st_mode) && ::stat(existing.c_str(), &t) == 0 && t.st_dev == s.st_dev && t.st_ino == s.st_ino;
}

void CantMove(int err) { DisplayFSError(Localization::kCantMoveFile(), Code(err)); }

// Replace: the new item is first brought next to the old one under a temporary name (copied
// completely when it comes from another file system), then the old item is deleted for good
// and the new one takes its name. Any failure before the delete changes nothing.
bool ReplaceWith(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& existing,
                 const std::string& target, std::vector<finder::OpFailure>& warnings)
{
    const std::string src = item->NativePath();
    const std::string tmp = finder::TemporarySibling(target, "replace");
    bool copied = false;
    int err = 0;
    fw::RunOnWorkerThread([&err, &src, &tmp] { err = fw::fsys::RenameNoReplace(src, tmp); });
    if (err == EXDEV) {
        finder::Operation op;
        finder::TreeCopier copier(src, tmp);
        bool ok = false;
        op.RunOnWorker([&] {
            ok = copier.Run(op.StopFlag());
            if (!ok) finder::DeleteTree(tmp, nullptr, nullptr);
        });
        if (!ok) {
            if (op.Stopped()) return false;
            err = copier.failures.empty() ? EIO : copier.failures.front().error;
        } else {
            err = 0;
            copied = true;
            warnings = copier.warnings;
        }
    }
    if (err != 0) {
        CantMove(err);
        return false;
    }
    auto putBack = [&] {
        fw::RunOnWorkerThread([copied, &src, &tmp] {
            if (copied) finder::DeleteTree(tmp, nullptr, nullptr);
            else fw::fsys::RenameNoReplace(tmp, src);
        });
    };
    if (!DeleteItem(existing)) {
        putBack();
        return false;
    }
    fw::RunOnWorkerThread([&err, &tmp, &target] { err = fw::fsys::RenameNoReplace(tmp, target); });
    if (err != 0) {
        putBack();
        CantMove(err);
        return false;
    }
    if (!copied) fw::fsys::NoteMove(src, target);
    if (copied) {
        finder::OpFailure f;
        bool deleted = false;
        fw::RunOnWorkerThread([&deleted, &f, &src] { deleted = finder::DeleteTree(src, nullptr, &f); });
        if (!deleted) {
            CantMove(f.error);
            return false;
        }
    }
    return true;
}

}   // namespace

bool FSCatMove(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destination,
               fw::Ref<fw::FolderItem>& result)
{
    if (!item || !destination) return false;
    const std::string src = item->NativePath();
    const std::string dst = destination->NativePath();
    // What the move checks before it begins is looked at on a worker, from the paths alone: a
    // disk that does not answer holds up the move, not the window. Input waits, so that a stop
    // key pressed meanwhile stops the move.
    struct Look {
        bool there = false, alreadyThere = false, inside = false, intoTrash = false;
        fw::Ref<fw::FolderItem> oldParent;
    };
    const Look look = ReadOnWorker<Look>(
        [src, dst] {
            Look l;
            const auto from = fw::FolderItem::FromPath(src), into = fw::FolderItem::FromPath(dst);
            l.there = FileIsOK(from) && FileIsOK(into);
            if (!l.there) return l;
            l.oldParent = from->Parent();
            l.alreadyThere = l.oldParent && EqualMBS(into, l.oldParent);
            l.inside = !l.alreadyThere && finder::IsSameOrInside(src, dst);
            const auto trash = l.alreadyThere || l.inside ? nullptr : fw::SpecialFolder::Trash();
            l.intoTrash = trash && trash->Exists() && EqualMBS(into, trash);
            return l;
        },
        fw::WorkerWait::HoldInput);
    if (!look.there) return false;
    const fw::Ref<fw::FolderItem>& oldParent = look.oldParent;

    // Already there: nothing to do.
    if (look.alreadyThere) {
        result = nullptr;
        return false;
    }
    // Never into itself or one of its own folders.
    if (look.inside) {
        DisplayFSError(Localization::kCantMoveFile(), fw::FileError::kBadMove);
        result = nullptr;
        return false;
    }
    // Into the Trash folder: a real trashing, with its information file.
    if (look.intoTrash) {
        fw::Ref<fw::FolderItem> moved;
        if (!TrashInto(item, &moved)) return false;
        result = moved;
        NotifyFolderChange(destination);
        if (oldParent) NotifyFolderChange(oldParent);
        return true;
    }

    const std::string name = item->Name();
    const std::string target = fw::fsys::JoinPath(dst, name);
    std::vector<finder::OpFailure> warnings;   // attributes a move between file systems could not keep
    for (;;) {
        int err = 0;
        {
            // A name taken at the destination gives EEXIST, whether the move renames or copies.
            finder::Operation op;
            std::vector<finder::OpFailure> failures;
            op.RunOnWorker([&] { err = finder::MoveItem(src, target, op.StopFlag(), &failures, &warnings); });
            if (err == 0) break;
            if (err == ECANCELED) {
                result = nullptr;
                return false;
            }
            if (err != EEXIST) {
                if (!failures.empty()) err = failures.front().error;
                CantMove(err);
                result = nullptr;
                return false;
            }
        }
        // The name is taken at the destination. By the item itself (a hard link of it, a link to
        // it): there is nothing to replace, and no question to ask.
        bool itself = false;
        fw::RunOnWorkerThread([&itself, &target, &src] { itself = IsSameFile(target, src); });
        if (itself) {
            DisplayFSError(Localization::kCantMoveFile(), fw::FileError::kDuplicateName);
            result = nullptr;
            return false;
        }
        std::string question = fw::ReplaceAll(Localization::kFileWithNameAlreadyExists(), "^0", item->DisplayName());
        // Replace is the destructive button, never the escape or failure answer: Esc, closing
        // the alert or an alert that cannot be shown all keep the existing item.
        const int32_t answer =
            fw::MessageDialog(question, "", Localization::kDontReplace(), "", Localization::kReplace(), 1);
        if (answer != 3) {
            result = nullptr;
            return false;
        }
        // The existing item must be neither the item itself nor one of its folders: deleting
        // it would delete what is being moved.
        fw::Ref<fw::FolderItem> existing;
        fw::RunOnWorkerThread([&existing, &dst, &name, &src] {
            existing = fw::FolderItem::FromPath(dst)->TrueChild(name);
            if (!existing || !existing->Exists() || SameObject(existing->NativePath(), src) ||
                finder::IsSameOrInside(existing->NativePath(), fw::fsys::ParentPath(src)))
                existing = nullptr;
        });
        if (!existing) {
            DisplayFSError(Localization::kCantMoveFile(), fw::FileError::kBadMove);
            result = nullptr;
            return false;
        }
        if (!ReplaceWith(item, existing, target, warnings)) {
            result = nullptr;
            return false;
        }
        break;
    }
    result = fw::FolderItem::FromPath(target);
    NotifyFolderChange(destination);
    if (oldParent) NotifyFolderChange(oldParent);
    if (!warnings.empty()) ReportAttributesNotKept(warnings.front().path);
    return true;
}

}   // namespace FileCommands
