/*
 * Connects the search interface to the plug-in kit and the framework's volume list. A catalogue
 * search has its worker read the records of its hits into a table keyed by path, and Result later
 * takes each record out of that table, so the searching thread does not read the item itself. The
 * table, guarded by its mutex, is what the two threads share.
 */
#include "tools/search/SearchKit.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "fs/FileList.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/pluginkit/CatSearchMBS.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"

namespace {

class KitCatSearch : public SearchKit::CatSearch {
public:
    // The callback holds its own reference to the records, not to this object, so a worker still
    // running when the search is destroyed writes into a live table.
    KitCatSearch()
    {
        // Each hit's record is read on the walk's worker, as a listing of its folder reads it.
        search_.ReadHits = [records = records_](const std::string& folder, const std::vector<std::string>& names) {
            std::vector<fw::Ref<FastFolderItem>> read;
            FileList::ReadEntries(fw::FolderItem::FromPath(folder), names, read);
            // Locked only after the entries are read, so slow disk access does not hold up Result.
            std::lock_guard<std::mutex> lock(records->mutex);
            // The key is built before the assignment takes the record, so record->Name is still
            // valid. A path read twice keeps the later record.
            for (auto& record : read) records->byPath[fw::fsys::JoinPath(folder, record->Name)] = std::move(record);
        };
    }
    void ResponseTimeout(int32_t milliseconds) override { search_.ResponseTimeout = milliseconds; }
    bool Search(const fw::Ref<fw::FolderItem>& volume, bool allowRecursiveSearch) override
    {
        return search_.Search(volume, allowRecursiveSearch);
    }
    bool NotFound() override { return search_.NotFound(); }
    void Name(const std::string& text) override { search_.Name = text; }
    void PartialName(bool partial) override { search_.PartialName = partial; }
    int32_t SearchNext() override { return search_.SearchNext(); }
    // Hands each record out once: it is removed from the table, and a second call for the same hit
    // gives nil. The item's native path must be spelled as JoinPath built the key, or the record
    // is not found.
    fw::Ref<FastFolderItem> Result() override
    {
        const auto item = search_.Result();
        if (!item) return nullptr;
        std::lock_guard<std::mutex> lock(records_->mutex);
        const auto found = records_->byPath.find(item->NativePath());
        if (found == records_->byPath.end()) return nullptr;
        // Moved out first, since erasing destroys the entry.
        auto record = std::move(found->second);
        records_->byPath.erase(found);
        return record;
    }

private:
    // Written by the walk's worker, taken by the search thread.
    struct Records {
        std::mutex mutex;
        std::unordered_map<std::string, fw::Ref<FastFolderItem>> byPath;
    };
    std::shared_ptr<Records> records_ = std::make_shared<Records>();
    pluginkit::CatSearchMBS search_;
};

class PluginKitSearch : public SearchKit {
public:
    std::unique_ptr<CatSearch> NewCatSearch() override { return std::make_unique<KitCatSearch>(); }
    int32_t VolumeCount() override { return fw::VolumeCount(); }
    fw::Ref<fw::FolderItem> Volume(int32_t index) override { return fw::Volume(index); }
    bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& volume) override
    {
        return volume && pluginkit::MountedVolumeAt(volume->NativePath()).remote;
    }
    std::string VolumeTree(const fw::Ref<fw::FolderItem>& volume) override
    {
        if (!volume) return {};
        const pluginkit::MountedVolume mount = pluginkit::MountedVolumeAt(volume->NativePath());
        // With no mount found, the volume's own path serves as its identity.
        return mount.found ? mount.tree : volume->NativePath();
    }
    fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t domain) override { return pluginkit::UsersFolderMBS(domain); }
};

}   // namespace

std::shared_ptr<SearchKit> SearchKit::PluginKit()
{
    // Made on the first call, which C++ guards against concurrent callers, then shared. The kit
    // has no fields of its own; search state lives in each KitCatSearch.
    static const std::shared_ptr<SearchKit> kit = std::make_shared<PluginKitSearch>();
    return kit;
}
