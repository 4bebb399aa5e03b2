#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// A persistent reference to a file or folder: the target's absolute path bytes, its
// (st_dev, st_ino) and its folder's. It resolves by path when the inode there is still the
// target, else by inode inside the recorded folder (the item was renamed in place), else where
// the moves the program made or saw took it, and only when none of those finds the target, to
// the item of its kind now at its path (deleted and made again under its name); else not at
// all. `needsUpdate` tells that the path no longer holds the target.
class MacAliasMBS {
public:
    MacAliasMBS() = default;
    virtual ~MacAliasMBS() = default;

    // 0 when the record was made; fnfErr (-43) for a missing target, paramErr (-50) for nil.
    // `relativeTo` is accepted for the framework's signature; records are always absolute.
    virtual int32_t Create(const fw::Ref<fw::FolderItem>& relativeTo, const fw::Ref<fw::FolderItem>& target);
    // The target, or nil when it cannot be found. Sets needsUpdate.
    virtual fw::Ref<fw::FolderItem> Resolve(const fw::Ref<fw::FolderItem>& relativeTo = nullptr, int32_t mode = 0);
    // Records the target afresh; 0 or an error status.
    virtual int32_t Update(const fw::Ref<fw::FolderItem>& relativeTo, const fw::Ref<fw::FolderItem>& target);

    bool needsUpdate = false;

    // The record's bytes ("" before Create); SetRecord takes bytes made by GetRecord and
    // answers False (keeping nothing) for bytes that are not such a record.
    std::string GetRecord() const { return record_; }
    bool SetRecord(const std::string& bytes);
    bool IsEmpty() const { return record_.empty(); }

    // The path the record was made (or last updated) with, raw bytes.
    std::string RecordedPath() const;
    // The (st_dev, st_ino) the target had when recorded; False for an empty or broken record.
    // Tells two records of one item apart from records of others even once the item is gone.
    bool RecordedIdentity(uint64_t& device, uint64_t& inode) const;
    // Whether resolving this record would find the item that `now`, a record made since at
    // another path, names: the item renamed in the folder it was recorded in. Reads nothing.
    bool FindsRenamedInPlace(const MacAliasMBS& now) const;

private:
    std::string record_;
};

}   // namespace pluginkit
