#pragma once

#include <cstdint>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

// What a folder watcher tells: the file view implements it (DragCanvas::FolderChanged).
class FolderChangeListener {
public:
    virtual ~FolderChangeListener() = default;
    virtual void FolderChanged(const fw::Ref<fw::FolderItem>& folder) = 0;
};

// The folder watcher of one file view: every change of the subscribed folder (another
// program's, or one this program announces with FileCommands::NotifyFolderChange) calls
// the view's FolderChanged with that folder. The view must outlive the watcher, or clear
// it with SetList(nullptr) first.
class FolderNotification : public pluginkit::FolderChangedNotificationMBS {
public:
    explicit FolderNotification(FolderChangeListener* view);
    void SetList(FolderChangeListener* view) { List = view; }

protected:
    void Event_DirectoryChanged(int32_t changes, int32_t overflow) override;

private:
    FolderChangeListener* List = nullptr;
};
