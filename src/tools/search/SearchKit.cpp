#include "tools/search/SearchKit.h"

#include "platform/pluginkit/CatSearchMBS.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"

namespace {

class KitCatSearch : public SearchKit::CatSearch {
public:
    void ResponseTimeout(int32_t milliseconds) override { search_.ResponseTimeout = milliseconds; }
    bool Search(const fw::Ref<fw::FolderItem>& volume, bool allowRecursiveSearch) override
    {
        return search_.Search(volume, allowRecursiveSearch);
    }
    void Name(const std::string& text) override { search_.Name = text; }
    void PartialName(bool partial) override { search_.PartialName = partial; }
    int32_t SearchNext() override { return search_.SearchNext(); }
    fw::Ref<fw::FolderItem> Result() override { return search_.Result(); }

private:
    pluginkit::CatSearchMBS search_;
};

class PluginKitSearch : public SearchKit {
public:
    std::unique_ptr<CatSearch> NewCatSearch() override { return std::make_unique<KitCatSearch>(); }
    int32_t VolumeCount() override { return fw::VolumeCount(); }
    fw::Ref<fw::FolderItem> Volume(int32_t index) override { return fw::Volume(index); }
    bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& item) override { return pluginkit::IsOnRemoteVolumeMBS(item); }
    fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t domain) override { return pluginkit::UsersFolderMBS(domain); }
};

}  // namespace

std::shared_ptr<SearchKit> SearchKit::PluginKit()
{
    static const std::shared_ptr<SearchKit> kit = std::make_shared<PluginKitSearch>();
    return kit;
}
