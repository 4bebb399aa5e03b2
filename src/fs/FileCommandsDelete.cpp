#include <chrono>

#include "fs/CopyWND.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/fw/runtime/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace FileCommands {

namespace {

struct NoAutoWaitCursor {
    NoAutoWaitCursor() { fw::DisableAutoWaitCursor(); }
    ~NoAutoWaitCursor() { fw::EnableAutoWaitCursor(); }
};

// The progress window appears only for a deletion that takes a while.
constexpr auto kWindowDelay = std::chrono::milliseconds(500);

}  // namespace

bool DeleteItem(const fw::Ref<fw::FolderItem>& item)
{
    NoAutoWaitCursor cursor;
    if (!FileIsOK(item)) {
        fw::Beep();
        fw::MsgBox("File does not exist");
        return false;
    }
    fw::Ref<fw::FolderItem> parent = item->Parent();
    finder::TreeDeleter deleter(item->NativePath());
    auto report = [&](const finder::OpFailure& f) {
        std::string caption = fw::ReplaceAll(Localization::kCantDeleteItem(), "^0", fw::fsys::DisplayText(finder::BaseName(f.path)));
        DisplayFSError(caption, ErrnoToStatus(f.error));
    };

    fw::Ref<CopyWND> w;
    bool deleted = false;
    bool scanFailed = false;
    {
        finder::Operation op;
        auto start = std::chrono::steady_clock::now();
        bool scanned = false;
        op.RunOnWorker([&] { scanned = deleter.Scan(op.StopFlag()); });
        if (!scanned) {
            if (op.Stopped() || deleter.failure.error == 0) return false;
            scanFailed = true;
        }
        finder::TreeDeleter::Result r = scanFailed ? finder::TreeDeleter::Result::Failed : finder::TreeDeleter::Result::More;
        while (r == finder::TreeDeleter::Result::More) {
            op.RunOnWorker([&] { r = deleter.Step(op.StopFlag(), 50); });
            if (!w && r == finder::TreeDeleter::Result::More && std::chrono::steady_clock::now() - start > kWindowDelay) {
                w = CopyWND::Instance();
                w->s4()->Visible = false;
                w->bar()->Maximum = static_cast<int32_t>(deleter.Total());
                w->Show();
            }
            if (w) {
                w->bar()->Value = static_cast<int32_t>(deleter.done);
                w->s2()->Text = fw::fsys::DisplayText(deleter.CurrentName());
                w->s3()->Text = std::to_string(deleter.Total() - deleter.done);
                w->UpdateNow();
            }
            if (r == finder::TreeDeleter::Result::More && op.Stopped()) r = finder::TreeDeleter::Result::Stopped;
        }
        if (w) w->Close();
        deleted = r == finder::TreeDeleter::Result::Done;
        if (r == finder::TreeDeleter::Result::Stopped) {
            if (parent && deleter.done > 0) NotifyFolderChange(parent);
            return false;
        }
    }
    if (!deleted) {
        // A folder that cannot be read is not taken for empty: then nothing was deleted.
        report(deleter.failure);
        if (parent && deleter.done > 0) NotifyFolderChange(parent);
        return false;
    }
    if (parent) NotifyFolderChange(parent);
    return true;
}

}  // namespace FileCommands
