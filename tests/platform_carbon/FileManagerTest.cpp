/*
 * Runs the carbon file calls against real items in temporary folders and compares their answers
 * with what the disk shows. A test makes its items through the fixture, turns paths into
 * references with RefOf, and then lists, reads, renames or deletes through the calls under test.
 * The main rule is that a reference stands for one item and not for a path: it follows a rename
 * within the folder and leads nowhere once the item is deleted. The closing parameterized test
 * holds this rule against inodes that are reused, for references made from a path and from a
 * listing.
 */
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "support/FileFixture.h"
#include "support/CaseNames.h"

using namespace carbon;

namespace {

// The message names the path because the failure is reported at this line, not at the caller's.
FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(path, &ref), noErr) << path;
    return ref;
}

std::string PathOf(const FSRef& ref)
{
    std::string p;
    EXPECT_EQ(FSRefMakePath(&ref, p), noErr);
    return p;
}

// Reads the whole folder in batches of `batch`, the way a listing does.
std::vector<std::string> ReadAll(const std::string& folder, ItemCount batch, OSErr& last)
{
    FSRef ref = RefOf(folder);
    FSIterator it = nullptr;
    EXPECT_EQ(FSOpenIterator(&ref, kFSIterateFlat, &it), noErr);
    // Both buffers need room for a full batch, since the bulk call may fill up to that many
    // entries in each.
    std::vector<FSCatalogInfo> infos(batch);
    std::vector<HFSUniStr255> names(batch);
    std::vector<std::string> out;
    // The guard keeps an iterator that never reports its end from hanging the test run.
    for (int guard = 0; guard < 10000; ++guard) {
        ItemCount got = 0;
        last = FSGetCatalogInfoBulk(it, batch, &got, nullptr, kFSCatInfoNodeFlags, infos.data(), nullptr, nullptr,
                                    names.data());
        // Names are collected before the status is looked at, because the last entries may arrive
        // together with the end status. With 300 files and batches of 64, four calls give 256
        // names, and stopping too early would lose the remaining 44.
        for (ItemCount i = 0; i < got; ++i) out.push_back(HFSUniStrToName(names[i]));
        if (last != noErr) break;
    }
    EXPECT_EQ(FSCloseIterator(it), noErr);
    return out;
}

}   // namespace

TEST(FileManagerTest, ReferencesFollowARenameInPlaceAndReportMissingItems)
{
    testfs::TempDir t;
    t.File("doc", "x");
    FSRef ref = RefOf((t / "doc"));
    // A rename on the same file system keeps the device and inode, so there is still one item for
    // the reference to find.
    ASSERT_EQ(::rename((t / "doc").c_str(), (t / "renamed").c_str()), 0);
    EXPECT_EQ(PathOf(ref), (t / "renamed"));
    ASSERT_EQ(::unlink((t / "renamed").c_str()), 0);
    std::string p;
    EXPECT_EQ(FSRefMakePath(&ref, p), fnfErr);
    FSRef none{};
    EXPECT_EQ(FSPathMakeRef((t / "never"), &none), fnfErr);
    // A reference that never named an item gives a different error from one whose item is gone.
    EXPECT_EQ(FSRefMakePath(&none, p), errFSBadFSRef);
}

// The table behind references grows as they are made and moves its entries a few at a
// time: an item met again, whether its entry has moved yet or not, keeps its one reference,
// and every reference resolves to its own item.
TEST(FileManagerTest, ReferencesStayOnePerItemWhileTheirTableGrows)
{
    testfs::TempDir t;
    constexpr int kFiles = 5000;
    std::vector<std::string> paths;
    std::vector<FSRef> refs;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(t / ("f" + std::to_string(i)));
        t.File("f" + std::to_string(i));
        refs.push_back(RefOf(paths.back()));
        // Each round meets an older item and the newest one before it again: at i = 10 these are
        // items 5 and 9. At i = 0 the second index is -1 and is skipped.
        for (const int seen : {i / 2, i - 1}) {
            if (seen < 0) continue;
            const FSRef again = RefOf(paths[seen]);
            // The comparison is byte for byte, so meeting an item again must give the same
            // reference and not merely one that resolves to the same path.
            ASSERT_EQ(std::memcmp(&again, &refs[seen], sizeof again), 0) << paths[seen] << " met again at " << i;
        }
    }
    // Once the table has stopped being filled, every item is looked up again, newest first, and
    // its original reference is resolved as well.
    for (int i = kFiles - 1; i >= 0; --i) {
        const FSRef again = RefOf(paths[i]);
        EXPECT_EQ(std::memcmp(&again, &refs[i], sizeof again), 0) << paths[i];
        EXPECT_EQ(PathOf(refs[i]), paths[i]);
    }
}

TEST(FileManagerTest, MakeRefByNameRefusesNamesThatAreNotOneComponent)
{
    testfs::TempDir t;
    t.Dir("sub");
    // The name holds a byte that is not valid UTF-8 and also a colon, yet it is a single component
    // on disk. It has to survive the way to UTF-16 and back unchanged.
    t.File(std::string("sub/odd\xff:name"));
    FSRef folder = RefOf((t / "sub"));
    std::u16string good = NameToUniChars(std::string("odd\xff:name"));
    FSRef child{};
    ASSERT_EQ(FSMakeFSRefUnicode(&folder, good.size(), good.data(), 0, &child), noErr);
    EXPECT_EQ(PathOf(child), (t / std::string("sub/odd\xff:name")));
    // The length of the last name is given explicitly, because its embedded zero would otherwise
    // end the string after "a".
    for (const std::u16string& bad :
         {std::u16string(u".."), std::u16string(u"."), std::u16string(u"a/b"), std::u16string(u"a\0b", 3)}) {
        EXPECT_EQ(FSMakeFSRefUnicode(&folder, bad.size(), bad.data(), 0, &child), bdNamErr);
    }
    std::u16string missing = u"missing";
    // A well-formed name with no item behind it gives fnfErr, which keeps bdNamErr for names of
    // the wrong form.
    EXPECT_EQ(FSMakeFSRefUnicode(&folder, missing.size(), missing.data(), 0, &child), fnfErr);
}

TEST(FileManagerTest, CatalogInfoOfFilesFoldersLinksAndTheRoot)
{
    testfs::TempDir t;
    t.Dir("folder");
    t.File("folder/doc", std::string(5000, 'z'));
    // The link points to nothing, so anything reported for it has to describe the link itself.
    t.Link("/nowhere", "folder/link");
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    FSRef parent{};
    FSRef doc = RefOf((t / "folder/doc"));
    ASSERT_EQ(FSGetCatalogInfo(&doc, kFSCatInfoGettableInfo, &info, &name, nullptr, &parent), noErr);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    EXPECT_EQ(info.dataLogicalSize, 5000u);
    // The allocated size depends on the file system, so only a lower bound is checked.
    EXPECT_GE(info.dataPhysicalSize, 4096u);
    EXPECT_EQ(HFSUniStrToName(name), "doc");
    EXPECT_EQ(PathOf(parent), (t / "folder"));
    struct stat st;
    ASSERT_EQ(::stat((t / "folder/doc").c_str(), &st), 0);
    // The date is split into a high part and a 32-bit low part. The cast comes before the shift,
    // as shifting the narrower field would lose its bits.
    uint64_t mod = (uint64_t(info.contentModDate.highSeconds) << 32) + info.contentModDate.lowSeconds;
    // The added constant is the number of seconds from the Mac epoch in 1904 to the Unix epoch in
    // 1970, so an st_mtime of 0 would be expected as 2082844800.
    EXPECT_EQ(mod, uint64_t(st.st_mtime) + 2082844800u);
    EXPECT_EQ(info.permissions.mode, st.st_mode);

    FSCatalogInfo folderInfo{};
    FSRef folder = RefOf((t / "folder"));
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoGettableInfo, &folderInfo, nullptr, nullptr, nullptr), noErr);
    EXPECT_NE(folderInfo.nodeFlags & kFSNodeIsDirectoryMask, 0);
    // The parent id seen from the child must equal the id the folder reports for itself, since
    // callers walk upwards by it.
    EXPECT_EQ(info.parentDirID, folderInfo.nodeID);
    // The valence counts the direct entries, here "doc" and "link".
    EXPECT_EQ(folderInfo.valence, 2u);
    EXPECT_EQ(folderInfo.dataPhysicalSize, 0u);

    FSCatalogInfo linkInfo{};
    FSRef link = RefOf((t / "folder/link"));
    ASSERT_EQ(FSGetCatalogInfo(&link, kFSCatInfoNodeFlags, &linkInfo, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(linkInfo.nodeFlags & kFSNodeIsDirectoryMask, 0);

    FSCatalogInfo rootInfo{};
    FSRef root = RefOf("/");
    ASSERT_EQ(FSGetCatalogInfo(&root, kFSCatInfoParentDirID | kFSCatInfoNodeID, &rootInfo, nullptr, nullptr, nullptr),
              noErr);
    // The root has no parent folder to name, so fixed identifiers are expected for it and for its
    // parent.
    EXPECT_EQ(rootInfo.parentDirID, fsRtParID);
    EXPECT_EQ(rootInfo.nodeID, fsRtDirID);
}

TEST(FileManagerTest, BulkReadOfMoreEntriesThanOneBatchKeepsTheLastPartialBatch)
{
    testfs::TempDir t;
    std::set<std::string> made;
    for (int i = 0; i < 300; ++i) {
        // Every seventh name, such as f0, f7 and f14, ends in a byte that is not valid UTF-8, so a
        // listing that drops or alters such names fails.
        std::string n = "f" + std::to_string(i) + (i % 7 == 0 ? std::string("\xff") : std::string());
        t.File(n);
        made.insert(n);
    }
    // The sizes surround the 300 entries: 299 leaves one over, 300 fits exactly, and 301 and 1000
    // leave buffer space unused.
    for (ItemCount batch : {1u, 64u, 299u, 300u, 301u, 1000u}) {
        OSErr last = noErr;
        auto names = ReadAll(t.path(), batch, last);
        EXPECT_EQ(last, errFSNoMoreItems) << batch;
        // The count catches an entry delivered twice, which the set comparison alone would hide.
        EXPECT_EQ(names.size(), made.size()) << batch;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), made) << batch;
    }
}

TEST(FileManagerTest, FolderThatGrewIsReadToItsEnd)
{
    testfs::TempDir t;
    for (int i = 0; i < 10; ++i) t.File("old" + std::to_string(i));
    // The count of 10 is taken before 25 more files arrive. It serves below as a batch size only,
    // so the 35 entries need several calls.
    const int32_t counted = fw::New<fw::FolderItem>(t.path())->Count();
    for (int i = 0; i < 25; ++i) t.File("new" + std::to_string(i));
    OSErr last = noErr;
    auto names = ReadAll(t.path(), static_cast<ItemCount>(counted), last);
    EXPECT_EQ(last, errFSNoMoreItems);
    EXPECT_EQ(names.size(), 35u);

    // Growing while the iterator is open: every entry that was there all along comes exactly once.
    FSRef ref = RefOf(t.path());
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&ref, kFSIterateFlat, &it), noErr);
    std::vector<HFSUniStr255> buf(8);
    std::map<std::string, int> seen;
    ItemCount got = 0;
    OSErr err = FSGetCatalogInfoBulk(it, 8, &got, nullptr, 0, nullptr, nullptr, nullptr, buf.data());
    for (ItemCount i = 0; i < got; ++i) ++seen[HFSUniStrToName(buf[i])];
    // The first batch had room for 8 of the 35 entries, so these files appear while the iterator
    // stands in the middle of the folder.
    for (int i = 0; i < 40; ++i) t.File("later" + std::to_string(i));
    bool changed = false;
    while (err == noErr) {
        err = FSGetCatalogInfoBulk(it, 8, &got, &changed, 0, nullptr, nullptr, nullptr, buf.data());
        for (ItemCount i = 0; i < got; ++i) ++seen[HFSUniStrToName(buf[i])];
    }
    FSCloseIterator(it);
    EXPECT_EQ(err, errFSNoMoreItems);
    // The flag holds what the last call wrote, so the change is still reported at the end of the
    // listing.
    EXPECT_TRUE(changed);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(seen["old" + std::to_string(i)], 1);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(seen["new" + std::to_string(i)], 1);
    // The files added during the listing may or may not turn up, so they are only required not to
    // appear twice.
    for (const auto& [name, n] : seen) EXPECT_EQ(n, 1) << name;
}

TEST(FileManagerTest, ReadFolderGivesRawNamesAndRefsThatResolve)
{
    testfs::TempDir t;
    t.File(std::string("a\xfe"));
    t.Dir("b dir");
    // The pipe shows that a special file is listed with a reference that resolves, like any other
    // entry.
    t.Fifo("pipe");
    std::vector<FSBulkEntry> entries;
    FSRef folder = RefOf(t.path());
    ASSERT_EQ(FSReadFolder(&folder, kFSCatInfoNodeFlags | kFSCatInfoNodeID, entries), noErr);
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) {
        // The name in an entry is the raw bytes from disk, so joining it to the folder gives the
        // exact path even with the byte 0xFE in it.
        EXPECT_EQ(PathOf(e.ref), (t / e.name));
        EXPECT_EQ((e.info.nodeFlags & kFSNodeIsDirectoryMask) != 0, e.name == "b dir") << e.name;
    }
    FSRef file = RefOf((t / "a\xfe"));
    FSIterator it = nullptr;
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &it), errFSNotAFolder);
    // A refused open leaves no iterator behind, so there is nothing to close.
    EXPECT_EQ(it, nullptr);
}

// A listing that makes no references still lets each entry be found later: by a reference
// made afterwards from what the listing saw (also after a rename in place), and a
// subfolder by its identifier.
TEST(FileManagerTest, EntriesOfAListingWithoutReferencesAreFoundLater)
{
    testfs::TempDir t;
    t.File("doc", "x");
    t.Dir("sub");
    FSRef folder = RefOf(t.path());
    std::map<std::string, FSBulkEntry> seen;
    // The false at the end asks for no references, which the comparison with a zeroed one confirms
    // below. Name, identity, volume and node id are still delivered, and the later lookups rely on
    // them.
    ASSERT_EQ(FSReadFolderEach(
                  &folder, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoVolume,
                  [&](FSBulkEntry& e) { seen[e.name] = e; }, false),
              noErr);
    ASSERT_EQ(seen.size(), 2u);
    const FSRef zero{};
    for (const auto& [name, e] : seen) EXPECT_EQ(std::memcmp(&e.ref, &zero, sizeof zero), 0) << name;

    const FSBulkEntry& doc = seen["doc"];
    ASSERT_EQ(::rename((t / "doc").c_str(), (t / "moved").c_str()), 0);
    FSRef later{};
    // The path passed here is already out of date. The device and inode from the listing are what
    // lead to the file under its new name.
    ASSERT_EQ(FSMakeRefForEntry((t / "doc"), {doc.identity.dev, doc.identity.ino}, &later), noErr);
    EXPECT_EQ(PathOf(later), (t / "moved"));
    ASSERT_EQ(::unlink((t / "moved").c_str()), 0);
    std::string p;
    EXPECT_EQ(FSRefMakePath(&later, p), fnfErr);

    const FSBulkEntry& sub = seen["sub"];
    FSRef byId{};
    ASSERT_EQ(FSMakeFSRefFromDirID(sub.info.volume, sub.info.nodeID, &byId), noErr);
    EXPECT_EQ(PathOf(byId), (t / "sub"));
    // The shifted number stands for an identifier that the listing did not give out.
    EXPECT_EQ(FSMakeFSRefFromDirID(sub.info.volume, sub.info.nodeID + 7777, &byId), dirNFErr);
}

TEST(FileManagerTest, LaunchServicesFlags)
{
    testfs::TempDir t;
    t.Dir("Tool.app");
    t.Dir("Tool.app/Contents");
    // This folder lacks "Contents", so the extension alone does not make it a package.
    t.Dir("Empty.app");
    t.Dir("plain");
    t.File(".dotfile");
    t.File("listed");
    t.File("shown");
    // The .hidden file names further items to hide, one on each line, which makes "listed"
    // invisible although it has no leading dot.
    t.File(".hidden", "listed\n");
    // The link leads to a folder, but the flags expected are those of the link itself.
    t.Link((t / "plain"), "alias");
    struct Case {
        const char* name;
        bool package, alias, invisible;
    } cases[] = {
        {"Tool.app", true, false, false}, {"Empty.app", false, false, false}, {"plain", false, false, false},
        {".dotfile", false, false, true}, {"listed", false, false, true},     {"shown", false, false, false},
        {"alias", false, true, false},
    };
    for (const auto& c : cases) {
        LSItemInfoRecord rec{};
        FSRef ref = RefOf((t / c.name));
        ASSERT_EQ(LSCopyItemInfoForRef(&ref, kLSRequestBasicFlagsOnly, &rec), noErr) << c.name;
        EXPECT_EQ((rec.flags & kLSItemInfoIsPackage) != 0, c.package) << c.name;
        EXPECT_EQ((rec.flags & kLSItemInfoIsAliasFile) != 0, c.alias) << c.name;
        EXPECT_EQ((rec.flags & kLSItemInfoIsInvisible) != 0, c.invisible) << c.name;
    }
}

TEST(FileManagerTest, VolumesAndTheMissingDesktopDatabase)
{
    FSVolumeRefNum actual = 0;
    FSVolumeInfo info{};
    HFSUniStr255 name{};
    FSRef root{};
    // Volume number 0 with index 1 asks for the first volume of the list, which is expected to be
    // the one mounted at the root.
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &actual, kFSVolInfoSizes, &info, &name, &root), noErr);
    EXPECT_EQ(PathOf(root), "/");
    EXPECT_GT(info.totalBytes, 0u);
    EXPECT_LE(info.freeBytes, info.totalBytes);
    // Both interfaces must use the same volume number, because callers pass it from one to the
    // other.
    EXPECT_EQ(actual, fw::New<fw::FolderItem>("/")->MacVRefNum());

    uint8_t xpb[256] = {};
    // The block is handled as raw bytes, with the volume number going in at offset 22 and the
    // total size coming out at 122. Using memcpy matters because 122 is not a multiple of 8, so a
    // direct 64-bit read could be misaligned.
    std::memcpy(xpb + 22, &actual, 2);
    EXPECT_EQ(PBXGetVolInfoSync(xpb), noErr);
    uint64_t total = 0;
    std::memcpy(&total, xpb + 122, 8);
    EXPECT_EQ(total, info.totalBytes);

    // An unknown volume number and an index past the last volume give the same error.
    EXPECT_EQ(FSGetVolumeInfo(12345, 0, nullptr, 0, nullptr, nullptr, &root), nsvErr);
    EXPECT_EQ(FSGetVolumeInfo(0, 9999, nullptr, 0, nullptr, nullptr, &root), nsvErr);

    uint8_t dtpb[104] = {};
    EXPECT_EQ(PBDTGetPath(dtpb), wrgVolTypErr);
    int16_t result = 0;
    // The error is returned and also stored at offset 16 of the block, so a caller that looks only
    // there sees it too.
    std::memcpy(&result, dtpb + 16, 2);
    EXPECT_EQ(result, wrgVolTypErr);
    EXPECT_NE(PBDTGetAPPLSync(dtpb), noErr);
}

TEST(FileManagerTest, ResourceForkReadWriteAndPositions)
{
    testfs::TempDir t;
    t.File("doc", "data fork");
    // The probe attribute shows whether this file system accepts user attributes. If it does not,
    // the test is skipped rather than failed.
    if (::lsetxattr((t / "doc").c_str(), "user.trovex.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes";
    FSRef ref = RefOf((t / "doc"));
    HFSUniStr255 forkName{};
    ASSERT_EQ(FSGetResourceForkName(&forkName), noErr);
    int16_t w = 0;
    ASSERT_EQ(FSOpenFork(&ref, forkName.length, forkName.unicode, fsWrPerm, &w), noErr);
    uint32_t actual = 0;
    EXPECT_EQ(FSWriteFork(w, fsAtMark, 0, 5, "hello", &actual), noErr);
    // fsAtMark continues where the previous write ended, so 5 and 6 bytes make the 11 bytes of
    // "hello world".
    EXPECT_EQ(FSWriteFork(w, fsAtMark, 0, 6, " world", &actual), noErr);
    EXPECT_EQ(FSCloseFork(w), noErr);
    // Closing gives the number up, so a second close no longer finds an open fork.
    EXPECT_EQ(FSCloseFork(w), rfNumErr);

    int16_t r = 0;
    ASSERT_EQ(FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &r), noErr);
    int64_t size = 0;
    EXPECT_EQ(FSGetForkSize(r, &size), noErr);
    EXPECT_EQ(size, 11);
    char buf[32] = {};
    EXPECT_EQ(FSReadFork(r, fsFromStart, 6, 5, buf, &actual), noErr);
    EXPECT_EQ(std::string(buf, actual), "world");
    EXPECT_EQ(FSReadFork(r, fsFromStart, -1, 5, buf, &actual), posErr);
    // From position 8 only "rld" is left of the 11 bytes. A short read reports eofErr but still
    // delivers those 3 bytes and counts them.
    EXPECT_EQ(FSReadFork(r, fsFromStart, 8, 10, buf, &actual), eofErr);
    EXPECT_EQ(actual, 3u);
    // Permission belongs to the opened fork, so writing fails here although the same file was
    // written through another number before.
    EXPECT_EQ(FSWriteFork(r, fsAtMark, 0, 1, "x", &actual), wrPermErr);
    FSCloseFork(r);
    // The data fork must be untouched by everything done to the resource fork.
    EXPECT_EQ(t.Read("doc"), "data fork");

    EXPECT_EQ(FSDeleteFork(&ref, forkName.length, forkName.unicode), noErr);
    EXPECT_EQ(FSDeleteFork(&ref, forkName.length, forkName.unicode), errFSForkNotFound);
    std::u16string other = u"OTHER";
    // The resource fork's name is the one accepted above; another name is answered as a missing
    // fork and not created.
    EXPECT_EQ(FSOpenFork(&ref, other.size(), other.data(), fsRdPerm, &r), errFSForkNotFound);
}

TEST(FileManagerTest, DeleteAndRenameKeepTheSafeRules)
{
    testfs::TempDir t;
    t.File("a", "A");
    t.File("b", "B");
    t.Dir("full");
    t.File("full/x");
    FSRef a = RefOf((t / "a"));
    std::u16string taken = u"b";
    EXPECT_EQ(FSRenameUnicode(&a, taken.size(), taken.data(), 0, nullptr), dupFNErr);
    // A plain rename would silently replace "b", so its content is checked as well as the error.
    EXPECT_EQ(t.Read("b"), "B");
    std::u16string bad = u"../escape";
    EXPECT_EQ(FSRenameUnicode(&a, bad.size(), bad.data(), 0, nullptr), bdNamErr);
    FSRef full = RefOf((t / "full"));
    // A folder that still holds items is refused and not emptied.
    EXPECT_EQ(FSDeleteObject(&full), fBsyErr);
    ASSERT_EQ(::chmod((t / "a").c_str(), 0444), 0);
    // Removing a file needs write permission on its folder, not on the file, so plain unlink would
    // succeed here. The refusal is a rule that FSDeleteObject adds.
    EXPECT_EQ(FSDeleteObject(&a), fLckdErr);
    ASSERT_EQ(::chmod((t / "a").c_str(), 0644), 0);
    EXPECT_EQ(FSDeleteObject(&a), noErr);
    EXPECT_FALSE(t.Exists("a"));
}

// A reference finds its own item again and no later one: Linux hands a freed inode to the next
// new item at once, so a new item under the name, or a new item beside it, may carry the
// referenced item's device and inode.
namespace {

// One change to the disk behind an existing reference, together with what the reference must do
// afterwards. The rows are plain data apart from apply, which makes the change.
struct RefSwap {
    const char* what;
    bool folder;   // the referenced item is a folder, else a file
    // Changes the disk after the reference to `it` was made; sets `reused` when an item was to
    // take the freed inode and did.
    void (*apply)(const testfs::TempDir& t, uint64_t ino, bool& reused);
    const char* found;   // where the reference leads afterwards; "" for nowhere
    // Set for cases that prove something only if a new item really got the freed inode. Such a
    // case is retried and in the end skipped.
    bool needsReuse;
    const char* newItem;   // the later item, which nothing done through the reference may touch
};
// Test names show the case, not its bytes.
void PrintTo(const RefSwap& c, std::ostream* out) { *out << c.what; }

void NewFile(const std::string& path) { testfs::WriteFile(path, "new"); }
void NewFolder(const std::string& path) { testfs::MakeDir(path); }

// The lambdas capture nothing, so they convert to the plain function pointer in apply, and they
// return nothing, as ASSERT_EQ requires. The first row shows that a reference still follows its
// item; the rest must lead nowhere.
const RefSwap kRefSwaps[] = {
    {"renamed in its folder", false,
     [](const testfs::TempDir& t, uint64_t, bool&) {
         ASSERT_EQ(::rename((t / "it").c_str(), (t / "renamed").c_str()), 0);
     },
     "renamed", false, ""},
    {"deleted, a new file under its name takes its inode", false,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         ASSERT_EQ(::unlink((t / "it").c_str()), 0);
         // The old inode number is passed in so that the helper can tell whether the new file
         // really received it.
         reused = testfs::MakeReusingInode(ino, t / "it", NewFile);
     },
     "", true, "it"},
    {"deleted, a folder beside it takes its inode", false,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         ASSERT_EQ(::unlink((t / "it").c_str()), 0);
         reused = testfs::MakeReusingInode(ino, t / "new", NewFolder);
     },
     "", true, "new"},
    {"folder deleted, a folder under its name takes its inode", true,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         ASSERT_EQ(::rmdir((t / "it").c_str()), 0);
         reused = testfs::MakeReusingInode(ino, t / "it", NewFolder);
     },
     "", true, "it"},
    {"folder replaced by a link that takes its inode", true,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         ASSERT_EQ(::rmdir((t / "it").c_str()), 0);
         reused =
             testfs::MakeReusingInode(ino, t / "it", [&t](const std::string& p) { testfs::MakeLink(t / "other", p); });
     },
     "", true, "it"},
};

class FileManagerRefSwap : public ::testing::TestWithParam<RefSwap> {};

}   // namespace

// Both ways a reference is made: from the item's path, and later from what a listing saw.
TEST_P(FileManagerRefSwap, LeadsOnlyToTheReferencedItem)
{
    const RefSwap& c = GetParam();
    // The folder is held outside the loop because the checks after it still need the disk as the
    // last attempt left it.
    std::unique_ptr<testfs::TempDir> place;
    FSRef byPath{}, byListing{};
    bool reused = false;
    // Another process may take a freed inode first: the case is then set up again.
    for (int attempt = 0; attempt == 0 || (c.needsReuse && !reused && attempt < 8); ++attempt) {
        place = std::make_unique<testfs::TempDir>();
        const testfs::TempDir& t = *place;
        t.Dir("other");
        if (c.folder) t.Dir("it");
        else t.File("it", "it");
        // The first reference comes from the path while the item still exists. Both references
        // have to be made before apply changes the disk.
        byPath = RefOf(t / "it");
        FSRef folder = RefOf(t.path());
        FSBulkEntry it;
        ASSERT_EQ(FSReadFolderEach(
                      &folder, kFSCatInfoNodeFlags,
                      [&](FSBulkEntry& e) {
                          if (e.name == "it") it = e;
                      },
                      false),
                  noErr);
        const fw::fsys::ItemIdentity seen = fw::fsys::IdentityOf(fw::fsys::StatPath(t / "it", false));
        // The listing and a direct look at the path must agree on the inode, otherwise the second
        // reference would be made for another item.
        ASSERT_EQ(seen.ino, it.identity.ino);
        ASSERT_EQ(FSMakeRefForEntry(t / "it", seen, &byListing), noErr);
        c.apply(t, seen.ino, reused);
    }
    // Without reuse no new item carries the old identity, so passing would prove nothing.
    if (c.needsReuse && !reused) GTEST_SKIP() << "this file system does not hand a freed inode on at once";
    const testfs::TempDir& t = *place;
    // An empty found means that the reference leads nowhere, and the expected path is then empty
    // too.
    const std::string expected = *c.found ? t / c.found : std::string();
    for (const FSRef* ref : {&byPath, &byListing}) {
        std::string p;
        const OSErr err = FSRefMakePath(ref, p);
        // A failed lookup is turned into an empty path, so one comparison covers both outcomes.
        EXPECT_EQ(err == noErr ? p : std::string(), expected) << (ref == &byPath ? "by path" : "by listing");
        if (!*c.found) {
            EXPECT_EQ(err, fnfErr);
            // Commands through the reference answer the same and touch nothing.
            EXPECT_EQ(FSDeleteObject(ref), fnfErr);
        }
    }
    if (*c.newItem) {
        EXPECT_TRUE(testfs::Exists(t / c.newItem)) << "the later item was touched";
    }
}

// Each row becomes a test of its own, so a case skipped for lack of inode reuse does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(Swaps, FileManagerRefSwap, ::testing::ValuesIn(kRefSwaps), testsupport::NamedByWhat());
