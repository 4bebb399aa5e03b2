#pragma once

#include <memory>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/pluginkit/DirectorySizeMBS.h"

// What the folder-size thread needs of a file view, so the view (which lives above this
// layer) can be sized without this layer knowing it.
class FolderSizeRow {
public:
    virtual ~FolderSizeRow() = default;
    virtual double FileSize() const = 0;   // -1: a folder not yet sized
    virtual void SetFileSize(double bytes) = 0;
    virtual bool IsDirectory() const = 0;               // the stored record's Directory flag
    virtual fw::Ref<fw::FolderItem> File() const = 0;   // the row's file object
    // What the row shows: the same token for as long as the row shows the same file, however
    // the rows move (inserts, removals, sorts), so a size lands only on the row of its folder.
    virtual const void* Shown() const { return this; }
};
class FolderSizeList {
public:
    virtual ~FolderSizeList() = default;
    virtual int32_t ListCount() = 0;                          // last index, -1 when empty
    virtual fw::Ref<FolderSizeRow> Item(int32_t index) = 0;   // nil outside the range
    virtual void RefreshPic(const fw::Ref<FolderSizeRow>& row) = 0;
    virtual void KillFolderSizeCounter() = 0;   // stops and drops the thread
};

// Sizes folders in the background: one folder into a label (sText, sFIle; a failed walk
// writes the unknown size "- -"), or every folder row of a view whose size is still -1
// (List). After Stop it writes nothing more.
class FolderSize : public fw::Thread {
public:
    FolderSize();
    ~FolderSize() override;

    std::shared_ptr<FolderSizeList> List;   // view mode
    fw::Ref<fw::StaticText> sText;          // label mode
    fw::Ref<fw::FolderItem> sFIle;

    void Stop();

    // The label text for a size and an item count.
    static std::string LabelText(double bytes, int32_t items);

protected:
    void Event_Run() override;

private:
    std::shared_ptr<pluginkit::DirectorySizeMBS> f;
};
