#pragma once

// What workers last found of the folders that alias records name (a browser window's history
// entries and shelf links), so that its menus name them without reading the disk: per record,
// whether its item was found, where and by which name. A navigation notes what its own look
// found; each menu pass takes what is in and has the records looked at again on a worker.
// Collaborators: TrovexWND (its menus and history), fw::LookSlot.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/runtime/LookSlots.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class RecordLooks {
public:
    struct Look {
        bool found = false;
        std::string path;   // where the record leads now
        std::string name;   // the name the item is shown by
        bool operator==(const Look&) const = default;
    };

    // The latest look in of the record's item; nil while none is.
    const Look* Of(const fw::Ref<pluginkit::MacAliasMBS>& record) const;
    // What a worker has just found of the record's item (a navigation's look); a look of it still
    // being read is older, and is dropped.
    void Note(const fw::Ref<pluginkit::MacAliasMBS>& record, Look look);
    // Has the records' items looked at again, in turn on one worker, each unless it is being read
    // already; records let go of are forgotten.
    void Refresh(const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records);

    // The item that a record's bytes name now, as FileCommands::ResolveAlias finds it (any thread).
    static Look Read(const std::string& record);

private:
    using Slot = fw::LookSlot<Look>;
    struct Entry {
        std::weak_ptr<pluginkit::MacAliasMBS> record;
        std::shared_ptr<Slot> slot;
    };
    // The entry of that very record, made when there is none.
    Entry& EntryOf(const fw::Ref<pluginkit::MacAliasMBS>& record);
    std::map<const pluginkit::MacAliasMBS*, Entry> entries_;
};
