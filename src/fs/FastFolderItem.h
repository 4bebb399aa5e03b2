#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/fw/values/Date.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Volumes.h"

// The record of one file, folder or volume behind every row and icon of the file views:
// what one catalogue read gives for an entry, plus the package, visible and alias flags.
// The file object, the kind text and the date texts are made only when asked for.
class FastFolderItem {
public:
    // Catalogue request of every listing: node flags, volume, parent and node ids, both
    // dates, data and resource sizes.
    static constexpr int32_t kCatalogBitmap = 0xC07E;

    // Flags of the item information record as the record reads them.
    static constexpr uint32_t kIsPackage = 0x02;
    static constexpr uint32_t kIsAliasFile = 0x10;
    static constexpr uint32_t kIsInvisible = 0x40;

    FastFolderItem() = default;
    // One entry of a bulk catalogue read: its 144-byte catalogue record, its 80-byte
    // reference (kept, not copied), its raw name and the listed folder.
    FastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const fw::Ref<fw::MemoryBlock>& ref,
                   const std::string& name, const fw::Ref<fw::FolderItem>& parent);
    // The same with the item information flags already known to the listing (so the
    // listing need not ask for each entry); `flagsKnown` False means they are unknown.
    FastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const fw::Ref<fw::MemoryBlock>& ref,
                   const std::string& name, const fw::Ref<fw::FolderItem>& parent, uint32_t itemFlags, bool flagsKnown);
    // One entry of a folder listing: its catalogue record read where it lies, the identity
    // the listing saw, its raw name (taken over) and the item information flags the listing
    // worked out. Gives the same record as the constructor above; its reference is made
    // when GetFSRef is first asked, so a listing registers none.
    FastFolderItem(const carbon::FSCatalogInfo& catalogInfo, const carbon::FSBulkEntry::Identity& identity,
                   std::string&& name, const fw::Ref<fw::FolderItem>& parent, uint32_t itemFlags);
    // The record of an existing file object; nil gives an empty record.
    explicit FastFolderItem(const fw::Ref<fw::FolderItem>& item);
    // The record of a mounted volume's root made from what the volume list read of it, without
    // looking at the mount point again: one whose server went away would hold the caller up.
    // Its Finder flags are not read: only a name that starts with "." makes it invisible.
    explicit FastFolderItem(const fw::fsys::VolumeRoot& volume);
    // The entry `name` of the folder whose reference is given.
    FastFolderItem(const fw::Ref<fw::MemoryBlock>& parentRef, const std::string& name,
                   const fw::Ref<fw::FolderItem>& parent);
    explicit FastFolderItem(int32_t value) {}
    virtual ~FastFolderItem() = default;

    // --- public fields --- (grouped by size: a listing holds one record per entry)
    std::string Name;   // raw bytes of the entry's name
    double FileSize = 0;
    double ModificationSeconds = 0;
    double CreationSeconds = 0;
    uint32_t FileID = 0;
    uint32_t ParentID = 0;
    int32_t VolumeID = 0;
    bool Directory = false;
    bool IsVolume = false;
    bool Package = false;
    bool Visible = false;
    bool Alias = false;
    bool FileIsParent = false;

    // --- operations ---
    // The file object of the item this record was read from; nil once another item has its
    // name (a command never acts on a name's new owner). A record that knows no identity
    // gives the file under its name.
    virtual fw::Ref<fw::FolderItem> myFile();
    // The same file as myFile, without keeping its object in a record that holds only its
    // folder so far: a view drawing each record of a large folder once keeps no file object
    // per record.
    fw::Ref<fw::FolderItem> TransientFile() const;
    virtual bool Exists();
    virtual std::string FileKind();
    virtual std::string GetCreationDateString(int32_t width);
    virtual std::string GetModificationString(int32_t width);
    virtual fw::Ref<fw::MemoryBlock> GetFSRef() const;
    virtual bool IsRealDirectory() const { return Directory && !Package; }
    // The file's whole identity, (st_dev, st_ino), where FileID keeps 32 bits of the inode:
    // what the listing saw, else what the record's reference holds; zero when neither is known.
    carbon::FSBulkEntry::Identity NodeKey() const;
    // What tells the item from a later one given its inode: (device, inode), kind, birth and
    // modification times as read. Zero device and inode when the record knows none.
    fw::fsys::ItemIdentity Identity() const;
    // Whether the item at `path` is the one this record was read from; `foundElsewhere` when
    // the path is not the record's own (see fsys::IsSameItem). True when no identity is known.
    bool IsSameItem(const std::string& path, bool foundElsewhere) const;
    // Where the record was read, whatever is there now.
    std::string RecordedPath() const;
    // The same item's record, now in `folder` under its name (the folder holding it was
    // renamed or moved): what was read of it and its identity go along; nothing is read.
    fw::Ref<FastFolderItem> InFolder(const fw::Ref<fw::FolderItem>& folder) const;
    // The item information flags (kIsPackage, kIsAliasFile, kIsInvisible) of one entry of a
    // bulk read of the folder at `folderPath`, whose ".hidden" lines are `hidden`. It reads
    // no program state, so a listing may work them out on a worker thread.
    static uint32_t ListingFlags(const carbon::FSBulkEntry& entry, const std::string& folderPath,
                                 const std::unordered_set<std::string>& hidden);
    virtual void GetFileInfo(const fw::Ref<fw::MemoryBlock>& ref);
    virtual void UpdateFastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const std::string& text);
    virtual fw::Ref<fw::Date> GetCreationDate();
    virtual fw::Ref<fw::Date> GetModDate();
    virtual fw::Ref<fw::Picture> GetIcon(int32_t size, int32_t transform);
    virtual void DoesntExist() {}

private:
    void Decode(const fw::Ref<fw::MemoryBlock>& catalogInfo);
    void Decode(const carbon::FSCatalogInfo& c);
    void ApplyItemFlags(uint32_t flags);
    // The date objects go with the times they were made from.
    void ForgetDates();
    std::string DateText(double seconds, fw::Ref<fw::Date>& slot, int32_t width, std::string& cache);
    std::string GetDisplayName() const;
    std::string GetFileExtension() const { return {}; }

    // What a view or a command asks of a record (most records of a large listing are never
    // drawn, and never asked for their reference), kept apart so that a record that is only
    // listed does not carry it: a listing holds one record per entry.
    struct Extras {
        fw::Ref<fw::Date> CreationDate;
        fw::Ref<fw::Date> ModificationDate;
        fw::Ref<fw::Picture> Icon;
        std::string Kind;
        std::string AbbreviatedCreationDate;
        std::string AbbreviatedModificationDate;
        fw::Ref<fw::MemoryBlock> mRef;
    };
    Extras& extras() const;
    const fw::Ref<fw::MemoryBlock>& ref() const;

    fw::Ref<fw::FolderItem> pmyFile;
    mutable carbon::FSBulkEntry::Identity listed_;   // zero: not from a listing, or mRef made
    mutable std::unique_ptr<Extras> extras_;
};
