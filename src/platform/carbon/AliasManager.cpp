/*
 * Keeps byte blocks in a table under numbers used as handles, and makes, resolves and updates
 * alias records stored in them. The FS calls turn refs into paths, build or read a record as a
 * byte string through AliasRecordFromPath and AliasRecordResolve, and move the bytes into or out
 * of a block. Each handle call that touches the table locks its mutex, which is not recursive, so
 * none may call another while holding it.
 */
#include "platform/carbon/AliasManager.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;

// ---- handles ------------------------------------------------------------------------------

namespace {
// The mutex guards all the other members. The counter starts at 1 and only rises, so 0 stays free
// to mean no handle and a disposed number does not come back for a new block.
struct HandleTable {
    std::mutex mu;
    std::map<Handle, std::vector<uint8_t>> blocks;
    std::map<Handle, int> locks;
    Handle next = 1;
};
HandleTable& Handles()
{
    static HandleTable t;
    return t;
}
}   // namespace

Handle NewHandle(int64_t size)
{
    // A size of 0 is allowed and gives a valid handle to an empty block; exactly 2^31 bytes still
    // passes.
    if (size < 0 || size > (int64_t(1) << 31)) return 0;
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    Handle h = t.next++;
    t.blocks[h] = std::vector<uint8_t>(static_cast<size_t>(size), 0);
    return h;
}

Handle NewHandleFromBytes(const std::string& bytes)
{
    Handle h = NewHandle(static_cast<int64_t>(bytes.size()));
    if (h) SetHandleBytes(h, bytes);
    return h;
}

// The lock count goes with the block whatever its value, so a locked handle is disposed too.
void DisposeHandle(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    t.blocks.erase(h);
    t.locks.erase(h);
}

// Locks nest: two HLock calls need two HUnlock calls to bring the count back to 0.
OSErr HLock(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    if (!t.blocks.count(h)) return nilHandleErr;
    ++t.locks[h];
    return noErr;
}

OSErr HUnlock(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    if (!t.blocks.count(h)) return nilHandleErr;
    // A surplus unlock leaves the count at 0 and still answers noErr.
    if (t.locks[h] > 0) --t.locks[h];
    return noErr;
}

int64_t GetHandleSize(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.blocks.find(h);
    return it == t.blocks.end() ? -1 : static_cast<int64_t>(it->second.size());
}

// Null means either an unknown handle or an empty block; GetHandleSize tells them apart with -1
// and 0. The pointer is used after the mutex is released, which works because adding or erasing
// other map entries does not move this block.
uint8_t* HandleData(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.blocks.find(h);
    return it == t.blocks.end() || it->second.empty() ? nullptr : it->second.data();
}

std::string HandleBytes(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.blocks.find(h);
    if (it == t.blocks.end()) return {};
    return std::string(it->second.begin(), it->second.end());
}

OSErr SetHandleBytes(Handle h, const std::string& bytes)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.blocks.find(h);
    if (it == t.blocks.end()) return nilHandleErr;
    // The block takes the length of the new bytes, so its storage may move and pointers from
    // HandleData must be fetched again.
    it->second.assign(bytes.begin(), bytes.end());
    return noErr;
}

bool IsValidHandle(Handle h)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mu);
    return t.blocks.count(h) != 0;
}

// ---- alias records -------------------------------------------------------------------------

namespace {
// AliasRecordResolve picks the parser by these leading bytes, so the two must differ, and changing
// either makes records already written unreadable.
constexpr char kMinimalMagic[4] = {'T', 'V', 'A', 'M'};
constexpr char kRelativeMagic[4] = {'T', 'V', 'A', 'R'};

// The target's path as seen from the starting point's folder ("../x/y" style).
std::string RelativePath(const std::string& from, const std::string& to)
{
    std::string base = ParentPath(from);
    std::vector<std::string> a, b;
    auto split = [](const std::string& p, std::vector<std::string>& out) {
        // Starts past the leading slash, so both paths must be absolute. Empty parts are dropped:
        // "/a//b" gives "a" and "b".
        size_t i = 1;
        while (i <= p.size()) {
            size_t j = p.find('/', i);
            if (j == std::string::npos) j = p.size();
            if (j > i) out.push_back(p.substr(i, j - i));
            i = j + 1;
        }
    };
    split(base, a);
    split(to, b);
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    // One "../" for each folder left above the common part, then the rest of the target: from
    // "/a/b/f" to "/a/c/d" the common part is "a", giving "../c/d".
    std::string rel;
    for (size_t i = common; i < a.size(); ++i) rel += "../";
    for (size_t i = common; i < b.size(); ++i) rel += b[i] + (i + 1 < b.size() ? "/" : "");
    return rel;
}
}   // namespace

bool AliasRecordFromPath(const std::string& targetPath, const std::string& fromPath, std::string& record)
{
    ItemRecord r;
    if (!MakeItemRecord(targetPath, r)) return false;
    if (fromPath.empty()) {
        record = SerializeItemRecord(r, kMinimalMagic);
    } else {
        // The relative path is appended without a length of its own; it runs to the end of the
        // record, so nothing may be added after it.
        record = SerializeItemRecord(r, kRelativeMagic) + RelativePath(fromPath, targetPath);
    }
    return true;
}

OSErr AliasRecordResolve(const std::string& record, const std::string& fromPath, std::string& targetPath,
                         bool& wasChanged)
{
    ItemRecord r;
    std::string relative;
    // A record shorter than four bytes compares unequal here and is left to the minimal parser.
    if (record.compare(0, 4, kRelativeMagic, 4) == 0) {
        size_t used = 0;
        // The parser reports how many bytes the item data took, and what remains is the relative
        // path.
        if (!ParseItemRecordPrefix(record, kRelativeMagic, r, used)) return paramErr;
        relative = record.substr(used);
    } else if (!ParseItemRecord(record, kMinimalMagic, r)) {
        return paramErr;
    }
    if (ResolveItemRecord(r, targetPath, wasChanged)) return noErr;
    if (!relative.empty() && !fromPath.empty()) {
        std::string candidate = CleanPath(JoinPath(ParentPath(fromPath), relative));
        // The item at the relative place counts only if its identity matches the recorded one; a
        // different file there is passed over and the search goes on.
        if (IsSameItem(r.Identity(), StatPath(candidate, false), true)) {
            targetPath = candidate;
            wasChanged = true;
            return noErr;
        }
    }
    // Nowhere to be found by its identity: the item now at its place under its name is the one
    // the record names (a folder deleted and made again there, a file an editor saved anew).
    if (!FindAtRecordedPlace(r, targetPath)) return fnfErr;
    // The path may equal the recorded one, but the item there has another identity, so the record
    // still wants updating.
    wasChanged = true;
    return noErr;
}

namespace {
// The alias record of target, relative to fromFile when one is given.
OSErr RecordFor(const FSRef* fromFile, const FSRef* target, std::string& record)
{
    // Without a starting file fromPath stays empty, which makes AliasRecordFromPath write the
    // minimal form.
    std::string targetPath, fromPath;
    OSErr err = FSRefMakePath(target, targetPath);
    if (err) return err;
    if (fromFile && (err = FSRefMakePath(fromFile, fromPath)) != noErr) return err;
    return AliasRecordFromPath(targetPath, fromPath, record) ? OSErr(noErr) : OSErr(fnfErr);
}
}   // namespace

OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias)
{
    // Past this test the handle is cleared before any work, so each later failure leaves 0. On
    // success the caller owns the handle and ends it with DisposeHandle.
    if (!inAlias) return paramErr;
    *inAlias = 0;
    std::string record;
    if (OSErr err = RecordFor(fromFile, target, record)) return err;
    *inAlias = NewHandleFromBytes(record);
    return *inAlias ? OSErr(noErr) : OSErr(memFullErr);
}

OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias) { return FSNewAlias(nullptr, target, inAlias); }

OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, bool* wasChanged)
{
    if (!IsValidHandle(alias)) return nilHandleErr;
    if (!target) return paramErr;
    std::string fromPath;
    if (fromFile) {
        OSErr err = FSRefMakePath(fromFile, fromPath);
        if (err) return err;
    }
    std::string path;
    bool changed = false;
    OSErr err = AliasRecordResolve(HandleBytes(alias), fromPath, path, changed);
    if (err) return err;
    err = FSPathMakeRef(path, target);
    if (err) return err;
    // Set only once everything has succeeded. The record itself is not rewritten here; that takes
    // a call to FSUpdateAlias.
    if (wasChanged) *wasChanged = changed;
    return noErr;
}

OSErr FSUpdateAlias(const FSRef* fromFile, const FSRef* target, AliasHandle alias, bool* wasChanged)
{
    if (!IsValidHandle(alias)) return nilHandleErr;
    std::string record;
    if (OSErr err = RecordFor(fromFile, target, record)) return err;
    // Compares whole records, so a changed starting point counts as well as a moved target:
    // passing no fromFile turns a relative record into a minimal one. Equal bytes leave the block
    // untouched.
    bool changed = HandleBytes(alias) != record;
    if (changed) SetHandleBytes(alias, record);
    if (wasChanged) *wasChanged = changed;
    return noErr;
}

}   // namespace carbon
