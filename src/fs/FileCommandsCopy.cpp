#include "fs/FileCommandsCopy.h"

#include <QString>

#include <cerrno>
#include <chrono>

#include "fs/CopyWND.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/fw/runtime/Application.h"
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
        if (next > bytes) break;
        pos = next;
        ++count;
    }
    return s.substr(0, pos);
}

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

struct WindowCloser {
    bool armed = true;
    ~WindowCloser()
    {
        if (armed && CopyWND::InstanceOpen()) CopyWND::Instance()->Close();
    }
};

std::string CopyingLine(const std::string& name, const std::string& where)
{
    return Localization::kCopying() + " " + name + " " + Localization::kTo() + " " + where;
}

}  // namespace

int32_t ErrnoToStatus(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return -5008;
    case EACCES:
    case EPERM: return -5000;
    default: return fw::fsys::ErrnoToOSErr(err);
    }
}

std::string CopyName(const std::string& name, const std::string& extension, int32_t n)
{
    std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string base = name;
    if (!suffix.empty()) {
        auto pos = name.find(suffix);
        if (pos == std::string::npos) suffix.clear();
        else base = name.substr(0, pos);
    }
    const std::string tail = " " + LowerCopyWord() + " " + std::to_string(n) + suffix;
    // A name is one component of at most 255 bytes.
    if (tail.size() >= 255) return {};
    return CutText(base, 246, 255 - tail.size()) + tail;
}

std::string FreeCopyName(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destination)
{
    const std::string name = source->Name();
    const std::string folder = destination->NativePath();
    if (!finder::PathExistsNoFollow(finder::JoinPath(folder, name))) return name;
    const std::string ext = ExtractExtension(source);
    finder::Operation* op = finder::Operation::Current();
    for (int32_t n = 1; n <= 1000; ++n) {
        std::string candidate = CopyName(name, ext, n);
        if (candidate.empty()) return {};
        if (!finder::PathExistsNoFollow(finder::JoinPath(folder, candidate))) return candidate;
        if (op && op->Stopped()) return {};
    }
    return {};
}

bool CopyFolder(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destination,
                fw::Ref<fw::FolderItem>& result)
{
    WindowCloser closer;
    closer.armed = false;
    try {
        if (!FileIsOK(source)) {
            DisplayFSError(fw::FileError::kFileNotFound);
            return false;
        }
        if (!FileIsOK(destination) || !destination->Directory()) {
            DisplayFSError(fw::FileError::kDestDoesNotExist);
            return false;
        }
        const std::string src = source->NativePath();
        const std::string dstFolder = destination->NativePath();
        if (source->Directory() && finder::IsSameOrInside(src, dstFolder)) {
            DisplayFSError(fw::FileError::kBadMove);
            return false;
        }

        finder::Operation op;
        const std::string name = FreeCopyName(source, destination);
        if (name.empty()) {
            if (!op.Stopped()) DisplayFSError(fw::FileError::kDuplicateName);
            return false;
        }
        const std::string target = finder::JoinPath(dstFolder, name);
        finder::TreeCopier copier(src, target);
        const bool isFolder = source->Directory();

        closer.armed = true;
        fw::Ref<CopyWND> w = CopyWND::Instance();
        w->Show();
        if (isFolder) w->Refresh(true);
        op.Pump(true);

        // The walk: on a worker, stoppable, before anything is made.
        op.RunOnWorker([&] { copier.Scan(op.StopFlag()); });
        if (copier.scan.cancelled || op.Stopped()) return false;
        if (copier.scan.folders.empty() && copier.scan.files.empty()) {
            int err = copier.failures.empty() ? ENOENT : copier.failures.front().error;
            w->Close();
            DisplayFSError(Code(err));
            return false;
        }

        if (!isFolder) {
            int err = 0;
            op.RunOnWorker([&] { err = copier.CopyFile(0, op.StopFlag()); });
            w->Close();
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

        if (int err = copier.MakeFolder(0)) {
            w->Close();
            DisplayFSError(Code(err));
            return false;
        }
        NotifyFolderChange(destination);

        const size_t folders = copier.scan.folders.size();
        const size_t files = copier.scan.files.size();
        auto bar = w->bar();
        bar->Maximum = static_cast<int32_t>(files);
        bar->Value = 0;
        bar->Visible = true;

        bool stopped = false;
        for (size_t i = 1; i < folders; ++i) {
            copier.MakeFolder(i);
            w->s2()->Text = CopyingLine(fw::fsys::DisplayText(copier.scan.folders[i].name), source->DisplayName());
            w->s3()->Text = std::to_string(folders - 1 - i + files);
            w->UpdateNow();
            if (op.Stopped()) {
                stopped = true;
                break;
            }
        }
        if (stopped) {
            // Stopped before any file was copied: the folders made so far are removed again.
            copier.Finish();
            finder::DeleteTree(target, nullptr, nullptr);
            w->Close();
            NotifyFolderChange(destination);
            return false;
        }

        // The files, in slices on a worker so the window keeps drawing and the stop keys work.
        size_t next = 0;
        while (next < files && !stopped) {
            size_t last = next;
            op.RunOnWorker([&] {
                auto start = std::chrono::steady_clock::now();
                while (next < files) {
                    last = next;
                    copier.CopyFile(next, op.StopFlag());
                    ++next;
                    if (op.StopFlag()->load()) break;
                    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(50)) break;
                }
            });
            w->s2()->Text = CopyingLine(fw::fsys::DisplayText(copier.scan.files[last].name), destination->DisplayName());
            w->s2()->Refresh(true);
            w->s3()->Text = std::to_string(files - next);
            w->s3()->Refresh(true);
            bar->Value = static_cast<int32_t>(next);
            if (op.Stopped()) stopped = true;
        }
        copier.Finish();
        w->Close();
        closer.armed = false;
        NotifyFolderChange(destination);
        NotifyFolderChange(source);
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
        if (CopyWND::InstanceOpen()) CopyWND::Instance()->Close();
        closer.armed = false;
        fw::MsgBox("Error:Copying Files");
        return false;
    }
}

}  // namespace FileCommands
