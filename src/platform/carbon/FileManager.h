#pragma once

// The File Manager over Linux. A reference (FSRef) names one file-system object by its
// (st_dev, st_ino) widened to 64 bits, plus the path it was last seen at; catalogue
// records have Carbon's published layouts; statuses are Carbon's. Names cross this
// interface as UTF-16 in which each byte of a name that is not valid UTF-8 travels as
// the lone surrogate U+DC00+byte (see NameToUniChars), so every name round-trips.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fw/fsys/ItemRecords.h"

namespace carbon {

using OSErr = int16_t;
using OSStatus = int32_t;
using UniChar = char16_t;
using UniCharCount = uint32_t;
using ItemCount = uint32_t;
using FSCatalogInfoBitmap = uint32_t;
using FSVolumeRefNum = int16_t;

// ---- statuses ----------------------------------------------------------------------------
enum : OSErr {
    noErr = 0,
    unimpErr = -4,
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    eofErr = -39,
    posErr = -40,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    paramErr = -50,
    rfNumErr = -51,
    permErr = -54,
    wrPermErr = -61,
    memFullErr = -108,
    dirNFErr = -120,
    badMovErr = -122,
    wrgVolTypErr = -123,
    resNotFound = -192,
    diffVolErr = -1303,
    errFSBadFSRef = -1401,
    errFSBadForkName = -1402,
    errFSBadBuffer = -1403,
    errFSBadForkRef = -1404,
    errFSBadInfoBitmap = -1405,
    errFSNotAFolder = -1407,
    errFSForkNotFound = -1409,
    errFSNameTooLong = -1410,
    errFSBadPosMode = -1412,
    errFSNoMoreItems = -1417,
    errFSBadItemCount = -1418,
    errFSIteratorNotFound = -1423,
    errFSOperationNotSupported = -1426,
};

// ---- records (2-byte packing, integers in the processor's byte order) ---------------------
#pragma pack(push, 2)

struct FSRef {
    uint8_t hidden[80];
};

struct UTCDateTime {
    uint16_t highSeconds;
    uint32_t lowSeconds;
    uint16_t fraction;
};

struct HFSUniStr255 {
    uint16_t length;
    UniChar unicode[255];
};

struct FSPermissionInfo {
    uint32_t userID;
    uint32_t groupID;
    uint8_t reserved1;
    uint8_t userAccess;
    uint16_t mode;
    uint32_t reserved2;
};

struct FSCatalogInfo {
    uint16_t nodeFlags;       // 0
    int16_t volume;           // 2
    uint32_t parentDirID;     // 4
    uint32_t nodeID;          // 8
    uint8_t sharingFlags;     // 12
    uint8_t userPrivileges;   // 13
    uint8_t reserved1;
    uint8_t reserved2;
    UTCDateTime createDate;       // 16
    UTCDateTime contentModDate;   // 24
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    FSPermissionInfo permissions;   // 56
    uint8_t finderInfo[16];         // 72
    uint8_t extFinderInfo[16];      // 88
    uint64_t dataLogicalSize;       // 104
    uint64_t dataPhysicalSize;      // 112
    uint64_t rsrcLogicalSize;       // 120
    uint64_t rsrcPhysicalSize;      // 128
    uint32_t valence;               // 136
    uint32_t textEncodingHint;      // 140
};

struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    uint8_t name[256];   // length byte, then the raw name (a Linux name holds at most 255 bytes)
};

struct FSVolumeInfo {
    uint64_t totalBytes;
    uint64_t freeBytes;
    uint32_t blockSize;
    uint32_t totalBlocks;
    uint32_t freeBlocks;
    uint32_t fileCount;
    uint32_t folderCount;
    uint16_t flags;   // kFSVolFlag...
    uint16_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(FSRef) == 80);
static_assert(sizeof(HFSUniStr255) == 512);
static_assert(sizeof(FSCatalogInfo) == 144);
static_assert(sizeof(FSSpec) == 262);

// ---- catalogue information bits ---------------------------------------------------------------
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x0001,
    kFSCatInfoNodeFlags = 0x0002,
    kFSCatInfoVolume = 0x0004,
    kFSCatInfoParentDirID = 0x0008,
    kFSCatInfoNodeID = 0x0010,
    kFSCatInfoCreateDate = 0x0020,
    kFSCatInfoContentMod = 0x0040,
    kFSCatInfoAttrMod = 0x0080,
    kFSCatInfoAccessDate = 0x0100,
    kFSCatInfoBackupDate = 0x0200,
    kFSCatInfoPermissions = 0x0400,
    kFSCatInfoFinderInfo = 0x0800,
    kFSCatInfoFinderXInfo = 0x1000,
    kFSCatInfoValence = 0x2000,
    kFSCatInfoDataSizes = 0x4000,
    kFSCatInfoRsrcSizes = 0x8000,
    kFSCatInfoSharingFlags = 0x10000,
    kFSCatInfoUserPrivs = 0x20000,
    kFSCatInfoGettableInfo = 0x3FFFF,
};

enum : uint16_t {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
};

enum : uint32_t {
    fsRtParID = 1,   // parent identifier of every volume's root folder
    fsRtDirID = 2,   // identifier of every volume's root folder
};

enum : uint32_t { kFSIterateFlat = 0, kFSIterateSubtree = 1 };

// Fork access and positioning.
enum : int8_t { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : uint16_t { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// ---- names ----------------------------------------------------------------------------------
std::u16string NameToUniChars(const std::string& rawName);
std::string UniCharsToName(const UniChar* units, UniCharCount count);
std::string HFSUniStrToName(const HFSUniStr255& s);
void NameToHFSUniStr(const std::string& rawName, HFSUniStr255& out);

// ---- references --------------------------------------------------------------------------------
OSErr FSPathMakeRef(const std::string& posixPath, FSRef* ref, bool* isDirectory = nullptr);   // links not followed
// The reference a bulk read would have made for the object it saw at `posixPath`, made
// later from what the listing kept of it: it finds the object again as any reference does
// (by its path, else inside the same folder after a rename; a later item given the freed
// inode is not it), or answers fnfErr once it is gone.
OSErr FSMakeRefForEntry(const std::string& posixPath, const fw::fsys::ItemIdentity& seen, FSRef* ref);
OSErr FSRefMakePath(const FSRef* ref, std::string& posixPath);
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         uint32_t textEncodingHint, FSRef* newRef);
// The folder with that identifier on that volume (fsRtDirID: the volume's root).
OSErr FSMakeFSRefFromDirID(FSVolumeRefNum vRefNum, int64_t dirID, FSRef* newRef);
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, int64_t dirID, const std::string& name, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* newRef);
OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b);   // noErr when both name one object
// The full (st_dev, st_ino) a reference names, as its block holds it; False for a block
// that is not a reference.
bool FSRefGetNodeKey(const FSRef* ref, uint64_t& dev, uint64_t& ino);

// ---- catalogue ------------------------------------------------------------------------------------
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Permissions (mode), content-modification date, Finder information. A creation date
// cannot be set on Linux: errFSOperationNotSupported.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);
OSErr FSDeleteObject(const FSRef* ref);   // a locked item: fLckdErr
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, uint32_t textEncodingHint,
                      FSRef* newRef);   // never replaces: dupFNErr

// ---- bulk reading --------------------------------------------------------------------------------
struct OpaqueFSIterator;
using FSIterator = OpaqueFSIterator*;

OSErr FSOpenIterator(const FSRef* container, uint32_t iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects entries from where the last call stopped. When the folder is read
// to its end the status is errFSNoMoreItems, and the entries of that call (actualObjects,
// possibly fewer than asked) are still valid. Entries that vanish between the directory
// read and their status read are skipped. containerChanged reports a folder whose
// modification time moved since the iterator was opened. Any output array may be nil.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           bool* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// One folder read to its end with its raw names, for listings. A directory read that
// fails part way answers its status (ioErr for EIO), never noErr: the entries given
// before it are not the whole folder.
struct FSBulkEntry {
    struct Identity {
        uint64_t dev = 0, ino = 0;
    };
    FSCatalogInfo info;
    FSRef ref;
    std::string name;    // raw bytes
    Identity identity;   // of the entry itself, as the listing saw it
};
OSErr FSReadFolder(const FSRef* container, FSCatalogInfoBitmap whichInfo, std::vector<FSBulkEntry>& entries);
// The same read handing each entry to `each` as soon as it is read, so a long listing
// is not gathered twice. `each` may take the entry's name; the entry is reused after.
// With `makeRefs` False the entries' references stay zero and nothing is registered for
// them: the caller makes a reference later, for the entries that need one.
// With `foldersOnly` the entries the directory read already knows are no folder (files,
// links, devices) are passed over without being read: only folders reach `each`, and
// entries of a file system that gives no type are read and handed on as usual.
OSErr FSReadFolderEach(const FSRef* container, FSCatalogInfoBitmap whichInfo,
                       const std::function<void(FSBulkEntry&)>& each, bool makeRefs = true, bool foldersOnly = false);
// The same read of the entries `names` of the folder only, in that order: an entry that is
// not there (any more) is skipped. The folder's own status is read once for all of them.
OSErr FSReadFolderEntries(const FSRef* container, FSCatalogInfoBitmap whichInfo, const std::vector<std::string>& names,
                          const std::function<void(FSBulkEntry&)>& each, bool makeRefs = true);

// Test seam: `listing` stands in for the system's listing of an entry's attribute names
// wherever a bulk read asks for one (the arguments and answer of fw::fsys::ListAttrNamesAt);
// nil restores the system's. Set only while no folder is being read.
using AttrNameListing =
    std::function<long(int dirfd, const char* name, const std::string& path, char* buf, size_t size)>;
void SetAttrNameListingForTesting(AttrNameListing listing);

// ---- volumes --------------------------------------------------------------------------------------
// volumeIndex > 0 picks the index-th mounted volume ("/" is 1); 0 picks `volume`.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume, uint32_t whichInfo,
                      FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory);
enum : uint32_t { kFSVolInfoNone = 0, kFSVolInfoSizes = 0x0005, kFSVolInfoGettableInfo = 0xFFFF };
// The XVolumeParam form: reads ioVRefNum (offset 22), writes ioResult (16), ioVTotalBytes
// (122) and ioVFreeBytes (130) of a block of at least 138 bytes.
OSErr PBXGetVolInfoSync(void* xVolumeParam);

// ---- forks ---------------------------------------------------------------------------------------------
OSErr FSGetResourceForkName(HFSUniStr255* forkName);   // "RESOURCE_FORK"
OSErr FSGetDataForkName(HFSUniStr255* forkName);       // empty
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, int8_t permissions,
                 int16_t* forkRefNum);
OSErr FSGetForkSize(int16_t forkRefNum, int64_t* forkSize);
OSErr FSReadFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount, void* buffer,
                 uint32_t* actualCount);
OSErr FSWriteFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount,
                  const void* buffer, uint32_t* actualCount);
OSErr FSCloseFork(int16_t forkRefNum);
OSErr FSDeleteFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName);

// ---- desktop database --------------------------------------------------------------------------
// Linux volumes keep no desktop database: both calls set ioResult (offset 16) of the
// DTPBRec block to wrgVolTypErr and return it, so callers go on to the next volume.
OSErr PBDTGetPath(void* dtParamBlock);
OSErr PBDTGetAPPLSync(void* dtParamBlock);

}   // namespace carbon
