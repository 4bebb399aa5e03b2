#pragma once

// What the search thread uses of the plug-in kit and of the framework's volume list: the
// catalogue search, the remote-volume test and the users folder. The thread takes the real
// kit by default; tests give it a scripted one. Nothing here reads the status of a searched
// item on the caller's thread: the search itself reads its items on its worker, and volumes
// are told apart by the mount table.

#include <cstdint>
#include <memory>
#include <string>

#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class SearchKit {
public:
    virtual ~SearchKit() = default;

    // One catalogue search (the kit's CatSearchMBS), made fresh for each volume or folder.
    class CatSearch {
    public:
        virtual ~CatSearch() = default;
        virtual void ResponseTimeout(int32_t milliseconds) = 0;
        // A link stands for the item it points to.
        virtual bool Search(const fw::Ref<fw::FolderItem>& volume, bool allowRecursiveSearch) = 0;
        // After a Search that answered False: True when there is no item to search (a link
        // whose item is gone), False when it could not be read or did not answer.
        virtual bool NotFound() = 0;
        virtual void Name(const std::string& text) = 0;
        virtual void PartialName(bool partial) = 0;
        // 0 a hit in Result, -39 the end, -50 no catalogue search, other negative codes
        // errors, positive codes nothing yet.
        virtual int32_t SearchNext() = 0;
        // The record of the last hit, read when it was found; nil when it was gone by then.
        virtual fw::Ref<FastFolderItem> Result() = 0;
    };

    virtual std::unique_ptr<CatSearch> NewCatSearch() = 0;
    virtual int32_t VolumeCount() = 0;
    virtual fw::Ref<fw::FolderItem> Volume(int32_t index) = 0;
    virtual bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& volume) = 0;
    // What the volume shows: the same for two mounts of one tree.
    virtual std::string VolumeTree(const fw::Ref<fw::FolderItem>& volume) = 0;
    virtual fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t domain) = 0;

    // The plug-in kit itself.
    static std::shared_ptr<SearchKit> PluginKit();
};
