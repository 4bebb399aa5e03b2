/*
 * Shows the chosen files in the preview window. Open collects their native paths in sPath before
 * it calls Run, and Event_Run takes them from there.
 */
#include "fs/QuickLookPreview.h"

#include "platform/finder/PreviewWindow.h"
#include "platform/fw/values/Exceptions.h"

QuickLookPreview::QuickLookPreview() = default;
QuickLookPreview::~QuickLookPreview() = default;

void QuickLookPreview::Open(const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    sPath.clear();
    for (auto& item : items) {
        // A nil item ends Open before Run; the paths gathered so far are cleared by the next Open.
        if (!item) throw fw::NilObjectException();
        sPath.push_back(item->NativePath());
        fw::Thread::YieldNow();
    }
    Run();
}

void QuickLookPreview::Open(const fw::Array<fw::Ref<fw::FolderItem>>& items)
{
    std::vector<fw::Ref<fw::FolderItem>> list;
    // Ubound is the last index, hence <=.
    for (int64_t i = 0; i <= items.Ubound(); ++i) list.push_back(items[i]);
    Open(list);
}

void QuickLookPreview::Close() { finder::PreviewWindow::Close(); }

bool QuickLookPreview::IsOpen() { return finder::PreviewWindow::IsOpen(); }

bool QuickLookPreview::IsQuickLooksupported() { return true; }

void QuickLookPreview::Event_Run()
{
    // An empty selection closes the panel; there is nothing to show and nothing to complain of.
    std::vector<std::string> paths = std::move(sPath);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    sPath.clear();
    finder::PreviewWindow::Show(paths);
}
