#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fs/BlockMaker.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

// What makes a folder's bulk-read entries into file records as every listing makes them: the
// folder's ".hidden" read once, the catalogue fields a listing asks for, and each entry's
// package, alias and invisible flags worked out from those instead of one query per entry.
class ListingRecords {
public:
    // `expected`: how many records are likely to be made, 0 when not known.
    explicit ListingRecords(const fw::Ref<fw::FolderItem>& folder, size_t expected = 0);
    ~ListingRecords();
    // The catalogue request for `whichInfo` plus the fields the flags are worked out from.
    static uint32_t Request(uint32_t whichInfo = FastFolderItem::kCatalogBitmap);
    uint32_t Flags(const carbon::FSBulkEntry& entry) const;
    // The entry's record, taking over its name. Records are made many to one allocation;
    // each shares its block's life, so a record kept long keeps its block.
    fw::Ref<FastFolderItem> Make(carbon::FSBulkEntry& entry) const;
    const fw::Ref<fw::FolderItem>& Folder() const { return folder_; }

private:
    fw::Ref<fw::FolderItem> folder_;
    std::string folderPath_;
    std::unordered_set<std::string> hidden_;
    // Where records are made is no part of what they are.
    mutable BlockMaker<FastFolderItem> records_;
};

// The entries of one folder, read with one bulk catalogue read to the folder's end, as
// file records in the order the file system gives them (no sorting, nothing filtered).
class FileList {
public:
    enum class Entries { All, Folders };
    // Reads the folder at once; whichInfo is the catalogue request (FastFolderItem::kCatalogBitmap).
    // A nil folder raises NilObjectException; a folder that cannot be read gives an empty list.
    // With Entries::Folders the entries the directory read knows are no folder are not read
    // at all (a folder tree's rows), so the list holds folders only.
    FileList(const fw::Ref<fw::FolderItem>& folder, int32_t whichInfo, Entries entries = Entries::All);
    virtual ~FileList() = default;

    // The record at index (from 0), nil outside 0..Count-1.
    fw::Ref<FastFolderItem> Item(int32_t index) const;
    int32_t Count() const { return pCount; }
    // Raises OutOfBoundsException outside 0..Count-1.
    void RemoveItem(int32_t index);

    // The records of the entries `names` of `folder`, in that order, made exactly as a
    // listing of the folder makes them: the folder and its ".hidden" are read once, the
    // entries' own reads run on several threads. A name no longer there gives no record.
    // Answers the status of the read (0, or the File Manager status); reads no program state.
    static int32_t ReadEntries(const fw::Ref<fw::FolderItem>& folder, const std::vector<std::string>& names,
                               std::vector<fw::Ref<FastFolderItem>>& records);

    // The status of the read: 0, or the File Manager status that ended it early.
    int32_t LastError() const { return lastError_; }

    // While one lives, a folder listed again with the same request, its directory unchanged
    // since the first listing (the same inode, size, modification and change times, the first
    // listing made after the clock's tick of its folder's last change), is made from
    // that listing's entries instead of reading each entry again: the windows of a start all
    // list the folders above their own. For a short stretch of work only: a change inside an
    // entry that leaves its folder's times alone (an attribute, a size) is not seen meanwhile.
    class SharedReads {
    public:
        SharedReads();
        ~SharedReads();
        SharedReads(const SharedReads&) = delete;
        SharedReads& operator=(const SharedReads&) = delete;
    };

private:
    fw::Array<fw::Ref<FastFolderItem>> pFiles;
    int32_t pCount = 0;
    int32_t lastError_ = 0;
};
