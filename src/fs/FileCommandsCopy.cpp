/*
 * Copies a file or a folder tree into a folder under the first free name and tells the user how it
 * went. CopyFolder checks both paths on a worker, picks a name with FreeCopyName, scans the source
 * with a TreeCopier, then copies the single file or makes the top folder and fills it. One
 * Operation spans everything from the name search on and carries the stop flag and the progress
 * shown in the copy window. Errno values go through ErrnoToStatus before they are shown.
 */
#include "fs/FileCommandsCopy.h"

#include <QString>

#include <cerrno>

#include "fs/CopyWND.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "fs/FolderLook.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace FileCommands {

namespace {

// At most `chars` characters, and no more bytes than `bytes`, never splitting a UTF-8 sequence.
std::string CutText(const std::string& s, size_t chars, size_t bytes)
{
    size_t pos = 0, count = 0;
    while (pos < s.size() && count < chars) {
        size_t next = pos + 1;
        while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
        // Tested before the character is accepted, so a sequence that would cross the limit is
        // left out whole: with bytes = 4, "aéé" (1 + 2 + 2 bytes) stops at 3 bytes, "aé".
        if (next > bytes) break;
        pos = next;
        ++count;
    }
    return s.substr(0, pos);
}

// Lowercased through QString because the word is localized UTF-8, which a byte-by-byte conversion
// would not handle beyond ASCII.
std::string LowerCopyWord()
{
    const std::string word = kCommonStrings::kCopy();
    return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())).toLower().toStdString();
}

int32_t Code(int err) { return ErrnoToStatus(err); }

// Lists what could not be copied, with the system's reason for each.
void ReportFailures(const std::vector<finder::OpFailure>& failures)
{
    std::string text = Localization::kSystemReportedError();
    size_t shown = 0;
    for (auto& f : failures) {
        // Ten entries are spelled out and the rest only counted: with 13 failures the list ends in
        // "… (3)".
        if (shown == 10) {
            text += "\r… (" + std::to_string(failures.size() - shown) + ")";
            break;
        }
        text += "\r" + fw::fsys::DisplayText(f.path) + " " + GetFileSystemError(Code(f.error));
        ++shown;
    }
    fw::Beep();
    fw::MsgBox(text);
}

}   // namespace

// A full disk and an exhausted quota share one status, as do the two permission errors; both
// statuses have their own text in ErrorText. Other values take the general conversion.
int32_t ErrnoToStatus(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return -5008;
    case EACCES:
    case EPERM:
        return -5000;
    default:
        return fw::fsys::ErrnoToOSErr(err);
    }
}

std::string CopyName(const std::string& name, const std::string& extension, int32_t n)
{
    std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string base = name;
    if (!suffix.empty()) {
        auto pos = name.find(suffix);
        // An extension that does not occur in the name is dropped, so the copy gains no ending the
        // original lacked.
        if (pos == std::string::npos) suffix.clear();
        else base = name.substr(0, pos);
    }
    const std::string tail = " " + LowerCopyWord() + " " + std::to_string(n) + suffix;
    // A name is one component of at most 255 bytes.
    if (tail.size() >= 255) return {};
    // The counter and extension are kept whole and only the base is shortened. For "Report.txt", n
    // = 1 and the word "copy", the tail " copy 1.txt" takes 11 bytes, which leaves the base at
    // most 244.
    return CutText(base, 246, 255 - tail.size()) + tail;
}

std::string FreeCopyName(const std::string& name, const std::string& ext, const std::string& folder,
                         const std::atomic<bool>* stop)
{
    if (!finder::PathExistsNoFollow(fw::fsys::JoinPath(folder, name))) return name;
    for (int32_t n = 1; n <= 1000; ++n) {
        std::string candidate = CopyName(name, ext, n);
        // The tail alone has filled the name limit, and a higher counter cannot make it shorter,
        // so the search ends.
        if (candidate.empty()) return {};
        if (!finder::PathExistsNoFollow(fw::fsys::JoinPath(folder, candidate))) return candidate;
        // Checked after the look-up, so a free name already found is still returned. The caller
        // has to ask the operation whether an empty answer means a stop or no free name.
        if (stop && stop->load()) return {};
    }
    return {};
}

bool CopyFolder(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destination,
                fw::Ref<fw::FolderItem>& result)
{
    using Phase = finder::OperationProgress::Phase;
    try {
        if (!source || !destination) {
            DisplayFSError(!source ? fw::FileError::kFileNotFound : fw::FileError::kDestDoesNotExist);
            return false;
        }
        // What the copy checks before it begins is looked at on a worker, from the paths alone:
        // a disk that does not answer holds up the copy, not the window. Input waits, so that a
        // stop key pressed meanwhile stops the copy.
        const std::string src = source->NativePath();
        const std::string dstFolder = destination->NativePath();
        // Carries the worker's findings back as plain flags, so the messages are shown on the
        // calling side. Each flag starts false, and a later one is worked out only if the earlier
        // ones it depends on hold.
        struct Look {
            bool sourceThere = false, destinationFolder = false, isFolder = false, inside = false;
        };
        const Look look = ReadOnWorker<Look>(
            [src, dstFolder] {
                Look l;
                const fw::fsys::Stat from = fw::fsys::StatPath(src, false);
                l.sourceThere = from.ok;
                l.isFolder = from.IsDir();
                l.destinationFolder = l.sourceThere && fw::fsys::StatPath(dstFolder, false).IsDir();
                // Matters only for folders: copying /a/b into /a/b/c would place the copy inside
                // the tree being read.
                l.inside = l.destinationFolder && l.isFolder && finder::IsSameOrInside(src, dstFolder);
                return l;
            },
            fw::WorkerWait::HoldInput);
        if (!look.sourceThere) {
            DisplayFSError(fw::FileError::kFileNotFound);
            return false;
        }
        if (!look.destinationFolder) {
            DisplayFSError(fw::FileError::kDestDoesNotExist);
            return false;
        }
        if (look.inside) {
            DisplayFSError(fw::FileError::kBadMove);
            return false;
        }

        finder::Operation op;
        std::string name;
        // The name and extension are captured by value, so they are read from source before the
        // worker starts; name is written by reference and read once the call returns.
        op.RunOnWorker([&, base = source->Name(), ext = ExtractExtension(source)] {
            name = FreeCopyName(base, ext, dstFolder, op.StopFlag());
        });
        if (name.empty()) {
            if (!op.Stopped()) DisplayFSError(fw::FileError::kDuplicateName);
            return false;
        }
        const std::string target = fw::fsys::JoinPath(dstFolder, name);
        finder::TreeCopier copier(src, target);
        const bool isFolder = look.isFolder;
        // The progress window follows the operation until it reports Finished (at the latest
        // when the operation ends).
        CopyWND::Follow(op, CopyWND::Purpose::Copy, source->DisplayName(), destination->DisplayName());
        // Called ahead of the messages below, so that the progress window is told to go before an
        // alert appears.
        auto finish = [&] { op.Report(Phase::Finished, 0, 0); };

        op.Report(Phase::Preparing, 0, 0);
        op.Pump(true);

        // The walk: on a worker, stoppable, before anything is made.
        op.RunOnWorker([&] { copier.Scan(op.StopFlag()); });
        if (copier.scan.cancelled || op.Stopped()) return false;
        // Nothing was found to copy, not even the top item. The first recorded failure gives the
        // reason, and ENOENT stands in when none was recorded.
        if (copier.scan.folders.empty() && copier.scan.files.empty()) {
            int err = copier.failures.empty() ? ENOENT : copier.failures.front().error;
            finish();
            DisplayFSError(Code(err));
            return false;
        }

        if (!isFolder) {
            const int err = op.CopyScannedFile(copier);
            finish();
            // A stop is the user's own choice, so it ends quietly, with no message and result
            // untouched.
            if (err == ECANCELED) return false;
            if (err != 0) {
                DisplayFSError(Code(err));
                return false;
            }
            result = fw::FolderItem::FromPath(target);
            NotifyFolderChange(destination);
            NotifyFolderChange(source);
            if (!copier.warnings.empty()) ReportAttributesNotKept(copier.warnings.front().path);
            return true;
        }

        int made = 0;
        // The top folder is made on its own first: if that fails, nothing else is tried, and if it
        // succeeds, the notification below can show the new folder while its contents are still
        // being copied.
        op.RunOnWorker([&] { made = copier.MakeFolder(0); });
        if (int err = made) {
            finish();
            DisplayFSError(Code(err));
            return false;
        }
        NotifyFolderChange(destination);

        if (!op.CopyScannedTree(copier)) {
            // Stopped before any file was copied: nothing is left of the copy.
            finish();
            NotifyFolderChange(destination);
            return false;
        }
        finish();
        NotifyFolderChange(destination);
        NotifyFolderChange(source);
        // The entries that did copy stay on the disk, but result is not set, because the tree is
        // incomplete.
        if (!copier.failures.empty()) {
            ReportFailures(copier.failures);
            return false;
        }
        result = fw::FolderItem::FromPath(target);
        if (!copier.warnings.empty()) ReportAttributesNotKept(copier.warnings.front().path);
        return true;
    } catch (const fw::ThreadEndException&) {
        throw;   // a cooperative thread being ended must unwind
    } catch (...) {
        // The operation has ended, and with it its window.
        fw::MsgBox("Error:Copying Files");
        return false;
    }
}

}   // namespace FileCommands
