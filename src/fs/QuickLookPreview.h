#pragma once

#include <string>
#include <vector>

#include "platform/fw/values/Array.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/runtime/Thread.h"

// Shows the preview panel for a set of files and folders, and keeps track of it so it can be
// replaced, tested for being open and closed. The panel is the platform's own preview window;
// the paths are handed over as a list (raw bytes), never through a shell.
class QuickLookPreview : public fw::Thread {
public:
    QuickLookPreview();
    ~QuickLookPreview() override;

    // Previews the items, in order; an empty list closes an open panel quietly.
    // A nil element raises NilObjectException before anything is shown.
    void Open(const fw::Array<fw::Ref<fw::FolderItem>>& items);
    void Open(const std::vector<fw::Ref<fw::FolderItem>>& items);
    void Close();
    bool IsOpen();
    // The platform's preview window is always there.
    bool IsQuickLooksupported();

protected:
    void Event_Run() override;

private:
    std::vector<std::string> sPath;
};
