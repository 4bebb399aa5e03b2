#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

// A browser window's back/forward history beside its entries (the window keeps the entries and
// the position): the identity (device, inode) each entry's folder had when it was recorded, so
// a visit finds an earlier entry of the same folder without resolving every record. A folder
// that merely has a recorded inode is not taken for the entry's folder: Linux gives a freed
// inode to the next new item, so an entry recorded elsewhere is dropped only when resolving it
// would find the folder (renamed in place), which the two records tell without the disk.
class FolderHistory {
public:
    using Entries = fw::Array<fw::Ref<pluginkit::MacAliasMBS>>;

    // Records a visit of `folder`: the entries after `position` go, an earlier entry of the same
    // folder is dropped, the folder is appended and `position` is its place (from 1).
    void Visit(Entries& entries, int32_t& position, const fw::Ref<fw::FolderItem>& folder);
    // The same with the folder's record and identity already read (on a worker): reads nothing.
    void Visit(Entries& entries, int32_t& position, fw::Ref<pluginkit::MacAliasMBS> record, uint64_t device,
               uint64_t inode);
    // Whether entries[index] leads to the folder that `now` has just recorded, whose identity is
    // (device, inode). Reads nothing.
    bool Same(const Entries& entries, int32_t index, const pluginkit::MacAliasMBS& now, uint64_t device,
              uint64_t inode) const;
    // Forgets every identity (the window's entries were emptied).
    void Clear();

private:
    struct Identity {
        std::weak_ptr<pluginkit::MacAliasMBS> record;
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    void Forget(const Identity& known);
    void Drop(Entries& entries, int32_t index);

    // Aligned with the entries from the front; an entry whose record no longer matches (the
    // list was changed elsewhere) is resolved instead.
    std::vector<Identity> identities_;
    // How many of those entries hold each identity: a folder none holds is recorded at once.
    std::map<std::pair<uint64_t, uint64_t>, int32_t> counts_;
};
