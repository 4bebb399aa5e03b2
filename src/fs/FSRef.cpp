/*
 * Turns folder items, directory numbers and volume numbers into 80-byte Carbon file references,
 * and uses such a reference to read and write catalogue data, find the item again and open or
 * delete its resource fork. The reference lives in a memory block that is copied into a Carbon
 * structure before each call. Constructors and GetCatalogInfo report failure by throwing
 * FSRefException, while GetFolderItem, SetCatalogInfo and the fork methods catch what is thrown
 * and leave a code in pLastError. The fork methods first ask CarbonFileSystem for the fork's name
 * and check its separate error.
 */
#include "fs/FSRef.h"

#include <cstring>

#include "fs/AliasData.h"
#include "fs/FSCatalogInfo.h"
#include "fs/ForkRef.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// The outcome of the latest GetResForkName, shared by all callers, so it has to be read right
// after that call.
int32_t gResForkNameError = 0;

// Gives other cooperative threads their turn; on the main thread it does nothing.
void YieldStep()
{
    if (fw::CurrentThread()) fw::Thread::YieldNow();
}

// The reference held in a block; a block shorter than 80 bytes is read as far as it goes.
carbon::FSRef RefFromBlock(const fw::Ref<fw::MemoryBlock>& block)
{
    // Zeroed first, so whatever a short block does not supply stays zero.
    carbon::FSRef r{};
    std::memcpy(r.hidden, block->Data(), static_cast<size_t>(std::min<int64_t>(block->Size(), 80)));
    return r;
}

}   // namespace

// ---- construction ----------------------------------------------------------------------------

// A construction that fails leaves no reference behind; anything but an FSRefException
// becomes error 4.
template <class Make>
void FSRef::Construct(const Make& make)
{
    // `make` may have set pFSRefStruct before its Carbon call failed, as MakeFromDirectory does,
    // so both handlers clear it.
    try {
        make();
    } catch (FSRefException&) {
        pFSRefStruct = nullptr;
        // Thrown on unchanged, so the caller sees the File Manager's own code.
        throw;
    } catch (...) {
        pFSRefStruct = nullptr;
        throw FSRefException(4);
    }
}

FSRef::FSRef(const fw::Ref<fw::FolderItem>& item)
{
    Construct([&] { MakeFromFolderItem(item); });
}

FSRef::FSRef(int32_t vRefNum, int64_t dirID)
{
    Construct([&] { MakeFromDirectory(vRefNum, dirID); });
}

FSRef::FSRef(int32_t vRefNum)
{
    Construct([&] { MakeFromVolume(vRefNum); });
}

// Keeps the given block itself, unchecked; a null one shows only when a method needs it.
FSRef::FSRef(const fw::Ref<fw::MemoryBlock>& block) : pFSRefStruct(block) {}

fw::Ref<FSRef> FSRef::FromFolderItem(const fw::Ref<fw::FolderItem>& item) { return fw::New<FSRef>(item); }

// The item must exist. One without a parent is taken as a volume's root; for the others a
// reference to the containing folder is made first, and the name is resolved inside it.
void FSRef::MakeFromFolderItem(const fw::Ref<fw::FolderItem>& item)
{
    if (!item || !item->Exists()) throw FSRefException(2);
    if (!item->Parent()) {
        MakeFromVolume(item->MacVRefNum());
        return;
    }
    // The folder that holds the item, then the item by its name inside it.
    fw::Ref<FSRef> folder = fw::New<FSRef>(item->MacVRefNum(), item->MacDirID());
    if (!folder || !folder->GetFSRefStruct()) throw FSRefException(4);
    carbon::FSRef parentRef = RefFromBlock(folder->GetFSRefStruct());
    const std::u16string name = carbon::NameToUniChars(item->Name());
    // Two bytes for each UTF-16 unit: a name of 5 units takes 10. The call below is given the
    // number of units, not of bytes.
    auto nameBlock = fw::New<fw::MemoryBlock>(static_cast<int64_t>(name.size() * 2));
    if (!name.empty()) nameBlock->CopyFrom(0, name.data(), static_cast<int64_t>(name.size() * 2));
    pFSRefStruct = fw::New<fw::MemoryBlock>(80);
    carbon::FSRef newRef{};
    carbon::OSErr err =
        carbon::FSMakeFSRefUnicode(&parentRef, static_cast<carbon::UniCharCount>(name.size()),
                                   reinterpret_cast<const carbon::UniChar*>(nameBlock->Data()), 0x100, &newRef);
    if (err != carbon::noErr) throw FSRefException(err);
    pFSRefStruct->CopyFrom(0, newRef.hidden, 80);
}

void FSRef::MakeFromDirectory(int32_t vRefNum, int64_t dirID)
{
    pFSRefStruct = fw::New<fw::MemoryBlock>(80);
    carbon::FSRef newRef{};
    // Keeps the low 16 bits, which preserves a negative volume number: -100 is 0xFFFFFF9C, cut to
    // 0xFF9C, again -100 as int16_t.
    carbon::OSErr err = carbon::FSMakeFSRefFromDirID(static_cast<int16_t>(vRefNum & 0xFFFF), dirID, &newRef);
    if (err != carbon::noErr) throw FSRefException(err);
    pFSRefStruct->CopyFrom(0, newRef.hidden, 80);
}

void FSRef::MakeFromVolume(int32_t vRefNum)
{
    auto block = fw::New<fw::MemoryBlock>(80);
    carbon::FSRef root{};
    // Volume index 0 makes the call go by the reference number; of its results only the root's
    // reference is asked for.
    carbon::OSErr err = carbon::FSGetVolumeInfo(static_cast<int16_t>(vRefNum), 0, nullptr, carbon::kFSVolInfoNone,
                                                nullptr, nullptr, &root);
    if (err != carbon::noErr) {
        pLastError = err;
        throw FSRefException(err);
    }
    block->CopyFrom(0, root.hidden, 80);
    // Set only now, so a failed call leaves the member untouched.
    pFSRefStruct = block;
}

// ---- queries ---------------------------------------------------------------------------------------

fw::Ref<fw::MemoryBlock> FSRef::GetFSRefStruct() const { return pFSRefStruct; }

fw::Ref<FSCatalogInfo> FSRef::GetCatalogInfo(int32_t whichInfo)
{
    carbon::FSRef ref = RefFromBlock(pFSRefStruct);   // nil block: NilObjectException
    auto info = fw::New<FSCatalogInfo>();
    fw::Ref<fw::MemoryBlock> record = info->GetFSCatalogInfoStruct();
    if (!record) throw FSRefException(4);
    // Zeroed, so fields that whichInfo does not ask for reach the record as zeros.
    carbon::FSCatalogInfo cat{};
    carbon::OSErr err = carbon::FSGetCatalogInfo(&ref, static_cast<carbon::FSCatalogInfoBitmap>(whichInfo), &cat,
                                                 nullptr, nullptr, nullptr);
    if (err != carbon::noErr) throw FSRefException(err);
    record->CopyFrom(0, &cat, sizeof cat);
    return info;
}

// Walks up from the reference to the volume's root collecting names, finds the volume by its
// number, then walks down again child by child. For c in b in a, the names are gathered as c, b, a
// and followed as a, b, c. Any failure gives null, with the reason in pLastError.
fw::Ref<fw::FolderItem> FSRef::GetFolderItem()
{
    try {
        if (!pFSRefStruct) {
            pLastError = 3;
            return nullptr;
        }
        carbon::FSRef ref = RefFromBlock(pFSRefStruct);
        carbon::FSCatalogInfo cat{};
        carbon::HFSUniStr255 name{};
        carbon::FSSpec spec{};
        carbon::FSRef parent{};
        std::vector<std::string> names;   // innermost first, without the volume's root

        pLastError = carbon::FSGetCatalogInfo(&ref, carbon::kFSCatInfoParentDirID, &cat, &name, &spec, &parent);
        if (pLastError != 0) return nullptr;
        const int16_t volume = spec.vRefNum;
        // The root's parent is fsRtParID, so the loop ends on reaching the root and its name is
        // not collected. A reference to the root itself skips the loop and yields the volume's
        // item.
        while (cat.parentDirID != carbon::fsRtParID) {
            if (name.length > 0) names.push_back(carbon::HFSUniStrToName(name));
            // A copy, because the call writes the next parent into `parent` while reading this
            // one.
            carbon::FSRef current = parent;
            pLastError = carbon::FSGetCatalogInfo(&current, carbon::kFSCatInfoParentDirID, &cat, &name, &spec, &parent);
            if (pLastError != 0) return nullptr;
            YieldStep();
        }

        // A mounted volume is matched by number, not by name, since two volumes may share a name.
        fw::Ref<fw::FolderItem> item;
        const int32_t count = fw::VolumeCount();
        for (int32_t i = 0; i < count; ++i) {
            fw::Ref<fw::FolderItem> v = fw::Volume(i);
            if (v && v->MacVRefNum() == volume) {
                item = v;
                break;
            }
            YieldStep();
        }
        if (!item) {
            pLastError = -35;   // nsvErr
            return nullptr;
        }
        // Links on the way down are taken as they are: the reference names the link itself,
        // never what it points to.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            item = item->TrueChild(*it);
            if (!item) {
                pLastError = -43;   // fnfErr
                return nullptr;
            }
            YieldStep();
        }
        return item;
    } catch (...) {
        pLastError = 3;
        return nullptr;
    }
}

fw::Ref<AliasData> FSRef::GetAlias(const fw::Ref<FSRef>& startingPoint)
{
    // The alias is made of this very reference block.
    return fw::New<AliasData>(fw::New<FSRef>(pFSRefStruct), startingPoint);
}

// A failed read throws from GetCatalogInfo, so no null block is returned for it.
fw::Ref<fw::MemoryBlock> FSRef::GetPermissions()
{
    return GetCatalogInfo(carbon::kFSCatInfoPermissions)->Permissions();
}

// The code returned is also kept in pLastError. Only the fields named by whichInfo are written to
// the file; anything thrown on the way, a null record included, becomes 3.
int32_t FSRef::SetCatalogInfo(const fw::Ref<FSCatalogInfo>& info, int32_t whichInfo)
{
    try {
        if (!info) {
            pLastError = 3;
            return 3;
        }
        carbon::FSRef ref = RefFromBlock(pFSRefStruct);
        fw::Ref<fw::MemoryBlock> record = info->GetFSCatalogInfoStruct();
        carbon::FSCatalogInfo cat{};
        // Bounded by both sizes, so neither the record is read nor the structure written past its
        // end.
        std::memcpy(&cat, record->Data(), static_cast<size_t>(std::min<int64_t>(record->Size(), sizeof cat)));
        pLastError = carbon::FSSetCatalogInfo(&ref, static_cast<carbon::FSCatalogInfoBitmap>(whichInfo), &cat);
        return pLastError;
    } catch (...) {
        pLastError = 3;
        return 3;
    }
}

int32_t FSRef::SetPermissions(const fw::Ref<fw::MemoryBlock>& permissions)
{
    auto info = fw::New<FSCatalogInfo>();
    info->Permissions(permissions);   // nil: NilObjectException reaches the caller
    // The other fields of the new record are never applied, as the bitmap names the permissions
    // alone.
    return SetCatalogInfo(info, carbon::kFSCatInfoPermissions);
}

int32_t FSRef::CopyPermissions(const fw::Ref<FSRef>& source)
{
    fw::Ref<fw::MemoryBlock> permissions = source->GetPermissions();
    if (!permissions || source->LastError() != 0) return source->LastError();
    // The result is that of the write, left in this object's pLastError and not in the source's.
    return SetPermissions(permissions);
}

fw::Ref<ForkRef> FSRef::OpenResFork(bool forWriting)
{
    try {
        if (!pFSRefStruct) {
            pLastError = 3;
            return nullptr;
        }
        const std::string forkName = CarbonFileSystem::GetResForkName();
        // Tested before the name is used, since a failure shows there and the name is then just
        // empty.
        if (CarbonFileSystem::LastError() != 0) {
            pLastError = CarbonFileSystem::LastError();
            return nullptr;
        }
        const std::u16string units = carbon::NameToUniChars(forkName);
        carbon::FSRef ref = RefFromBlock(pFSRefStruct);
        int16_t refNum = 0;
        // Asks for either writing or reading, not both; refNum means something only when the
        // result is 0.
        pLastError = carbon::FSOpenFork(&ref, static_cast<carbon::UniCharCount>(units.size()), units.data(),
                                        forWriting ? carbon::fsWrPerm : carbon::fsRdPerm, &refNum);
        if (pLastError != 0) return nullptr;
        return fw::New<ForkRef>(refNum);
    } catch (...) {
        pLastError = 3;
        return nullptr;
    }
}

// Removes the fork named by GetResForkName and leaves the file itself. Errors from the name lookup
// and from the deletion come back the same way, as the return value and in pLastError.
int32_t FSRef::DeleteResourceFork()
{
    try {
        if (!pFSRefStruct) {
            pLastError = 3;
            return 3;
        }
        const std::string forkName = CarbonFileSystem::GetResForkName();
        if (CarbonFileSystem::LastError() != 0) {
            pLastError = CarbonFileSystem::LastError();
            return pLastError;
        }
        const std::u16string units = carbon::NameToUniChars(forkName);
        carbon::FSRef ref = RefFromBlock(pFSRefStruct);
        pLastError = carbon::FSDeleteFork(&ref, static_cast<carbon::UniCharCount>(units.size()), units.data());
        return pLastError;
    } catch (...) {
        pLastError = 3;
        return 3;
    }
}

// ---- CarbonFileSystem -------------------------------------------------------------------------------

namespace CarbonFileSystem {

std::string GetResForkName()
{
    try {
        carbon::HFSUniStr255 name{};
        carbon::OSErr err = carbon::FSGetResourceForkName(&name);
        if (err != carbon::noErr) {
            gResForkNameError = err;
            return {};
        }
        // Reset on success, or an earlier failure would make the callers reject a good name.
        gResForkNameError = 0;
        return carbon::HFSUniStrToName(name);
    } catch (...) {
        gResForkNameError = 3;
        return {};
    }
}

int32_t LastError() { return gResForkNameError; }

}   // namespace CarbonFileSystem
