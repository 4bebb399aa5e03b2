// The folder listing reads each entry's attributes only when the entry has them. These
// tests put the few entries that do have Finder information, resource forks or other
// attributes among many that have none, and check every record of the bulk read against
// the single-item catalogue read of the same entry, and the listing's flags and sizes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/FileFixture.h"
#include "core/MGlobals.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/GetFolderFiles.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/Stat.h"

using testfs::MakeDir;
using testfs::TempDir;
using testfs::WriteFile;

namespace {

constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
constexpr const char* kRsrc = "user.com.apple.ResourceFork";

bool SetX(const std::string& path, const char* name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// 32-byte FinderInfo with a type and the given Finder flags (big-endian at byte 8).
std::string FinderInfo(const char type[4], uint16_t flags, size_t size = 32)
{
    std::string fi(32, '\0');
    std::memcpy(fi.data(), type, 4);
    fi[8] = static_cast<char>(flags >> 8);
    fi[9] = static_cast<char>(flags & 0xFF);
    fi[20] = 0x5A;   // something in the extended half too
    return fi.substr(0, size);
}

constexpr carbon::FSCatalogInfoBitmap kRequest =
    static_cast<carbon::FSCatalogInfoBitmap>(FastFolderItem::kCatalogBitmap) | carbon::kFSCatInfoPermissions |
    carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoFinderXInfo | carbon::kFSCatInfoNodeFlags;

carbon::FSCatalogInfo SingleRead(const std::string& path)
{
    carbon::FSRef ref{};
    carbon::FSCatalogInfo info{};
    EXPECT_EQ(carbon::FSPathMakeRef(path, &ref), carbon::noErr) << path;
    EXPECT_EQ(carbon::FSGetCatalogInfo(&ref, kRequest, &info, nullptr, nullptr, nullptr), carbon::noErr) << path;
    return info;
}

struct Expect {
    bool visible;
    bool alias;
    bool package;
    uint64_t rsrcBytes;
};

class ListingSpeedPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(t / "probe", "");
        if (!SetX(t / "probe", "user.trovex.probe", "1")) GTEST_SKIP() << "no user extended attributes here";
        ::unlink((t / "probe").c_str());

        for (int i = 0; i < 700; ++i) {
            const std::string p = t / ("plain-" + std::to_string(i) + (i % 3 ? ".txt" : ""));
            if (i % 50 == 0) MakeDir(p);
            else WriteFile(p, i % 7 ? "" : "bytes");
        }
        WriteFile(t / "flagged", "x");
        ASSERT_TRUE(SetX(t / "flagged", kFinderInfo, FinderInfo("TEXT", 0x4000)));
        WriteFile(t / "forked", "data");
        ASSERT_TRUE(SetX(t / "forked", kRsrc, std::string(300, 'r')));
        WriteFile(t / "both", "");
        ASSERT_TRUE(SetX(t / "both", "user.xdg.comment", "a note"));
        ASSERT_TRUE(SetX(t / "both", kFinderInfo, FinderInfo("APPL", 0x0400)));
        ASSERT_TRUE(SetX(t / "both", kRsrc, std::string(17, 'q')));
        WriteFile(t / "comment-only", "");
        ASSERT_TRUE(SetX(t / "comment-only", "user.xdg.comment", "only this"));
        WriteFile(t / "short-info", "");
        ASSERT_TRUE(SetX(t / "short-info", kFinderInfo, FinderInfo("ttro", 0x4000, 10)));
        // More attribute names than a small listing buffer holds.
        WriteFile(t / "many-attrs", "");
        for (int i = 0; i < 24; ++i)
            ASSERT_TRUE(
                SetX(t / "many-attrs", ("user.trovex." + std::string(100, 'n') + std::to_string(i)).c_str(), "v"));
        ASSERT_TRUE(SetX(t / "many-attrs", kFinderInfo, FinderInfo("TEXT", 0x4000)));
        ASSERT_TRUE(SetX(t / "many-attrs", kRsrc, std::string(5, 'm')));
        MakeDir(t / "flagged-folder");
        ASSERT_TRUE(SetX(t / "flagged-folder", kFinderInfo, FinderInfo("\0\0\0\0", 0x4000)));
        MakeDir(t / "Thing.app");
        MakeDir(t / "Thing.app/Contents");
        ASSERT_EQ(::symlink((t / "forked").c_str(), (t / "link").c_str()), 0);
        WriteFile(t / "listed", "");
        WriteFile(t / ".hidden", "listed\n");
    }

    TempDir t;
};

}   // namespace

TEST_F(ListingSpeedPaths, BulkRecordsEqualSingleItemRecords)
{
    auto folderRef = [&] {
        carbon::FSRef r{};
        EXPECT_EQ(carbon::FSPathMakeRef(t.path(), &r), carbon::noErr);
        return r;
    }();

    std::vector<carbon::FSBulkEntry> whole;
    ASSERT_EQ(carbon::FSReadFolder(&folderRef, kRequest, whole), carbon::noErr);
    std::vector<carbon::FSBulkEntry> streamed;
    ASSERT_EQ(carbon::FSReadFolderEach(&folderRef, kRequest, [&](carbon::FSBulkEntry& e) { streamed.push_back(e); }),
              carbon::noErr);

    // The iterator form, in batches that do not divide the count.
    std::vector<carbon::FSCatalogInfo> batched;
    carbon::FSIterator it = nullptr;
    ASSERT_EQ(carbon::FSOpenIterator(&folderRef, carbon::kFSIterateFlat, &it), carbon::noErr);
    for (;;) {
        std::vector<carbon::FSCatalogInfo> infos(37);
        carbon::ItemCount got = 0;
        carbon::OSErr err =
            carbon::FSGetCatalogInfoBulk(it, 37, &got, nullptr, kRequest, infos.data(), nullptr, nullptr, nullptr);
        batched.insert(batched.end(), infos.begin(), infos.begin() + got);
        if (err == carbon::errFSNoMoreItems) break;
        ASSERT_EQ(err, carbon::noErr);
    }
    carbon::FSCloseIterator(it);

    ASSERT_EQ(whole.size(), 700u + 11u);
    ASSERT_EQ(streamed.size(), whole.size());
    ASSERT_EQ(batched.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        const std::string& name = whole[i].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(streamed[i].name, name);
        const carbon::FSCatalogInfo single = SingleRead(t / name);
        EXPECT_EQ(std::memcmp(&whole[i].info, &single, sizeof single), 0);
        EXPECT_EQ(std::memcmp(&streamed[i].info, &single, sizeof single), 0);
        EXPECT_EQ(std::memcmp(&batched[i], &single, sizeof single), 0);
        EXPECT_EQ(carbon::FSCompareFSRefs(&whole[i].ref, &streamed[i].ref), carbon::noErr);
        std::string back;
        EXPECT_EQ(carbon::FSRefMakePath(&whole[i].ref, back), carbon::noErr);
        EXPECT_EQ(back, t / name);
    }
}

// A folder tree reads only the entries the directory read calls folders; it must still get
// every folder, with the record the whole listing makes for it, and nothing else.
TEST_F(ListingSpeedPaths, FoldersOnlyReadGivesTheWholeListingsFolders)
{
    ASSERT_EQ(::symlink((t / "Thing.app").c_str(), (t / "folder-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
    FileList all(t.Item(), FastFolderItem::kCatalogBitmap);
    FileList folders(t.Item(), FastFolderItem::kCatalogBitmap, FileList::Entries::Folders);
    ASSERT_EQ(folders.LastError(), 0);
    std::vector<fw::Ref<FastFolderItem>> expected;
    for (int32_t i = 0; i < all.Count(); ++i)
        if (all.Item(i)->Directory) expected.push_back(all.Item(i));
    ASSERT_EQ(expected.size(), 14u + 2u);   // plain-0, plain-50 ... plain-650, flagged-folder, Thing.app
    ASSERT_EQ(folders.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < folders.Count(); ++i) {
        const auto& got = *folders.Item(i);
        const auto& want = *expected[static_cast<size_t>(i)];
        SCOPED_TRACE(want.Name);
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.Visible, want.Visible);
        EXPECT_EQ(got.Package, want.Package);
        EXPECT_EQ(got.IsRealDirectory(), want.IsRealDirectory());
        EXPECT_EQ(got.NodeKey().ino, want.NodeKey().ino);
    }
}

TEST_F(ListingSpeedPaths, FlagsAndSizesOfTheFewAmongTheMany)
{
    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.LastError(), 0);
    ASSERT_EQ(list.Count(), 700 + 11);

    const std::map<std::string, Expect> special = {
        {"flagged", {false, false, false, 0}},
        {"forked", {true, false, false, 300}},
        {"both", {true, false, false, 17}},
        {"comment-only", {true, false, false, 0}},
        {"short-info", {false, false, false, 0}},
        {"many-attrs", {false, false, false, 5}},
        {"flagged-folder", {false, false, false, 0}},
        {"Thing.app", {true, false, true, 0}},
        {"link", {true, true, false, 0}},
        {"listed", {false, false, false, 0}},
        {".hidden", {false, false, false, 0}},
    };
    int seenSpecial = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto item = list.Item(i);
        SCOPED_TRACE(item->Name);
        struct stat st {};
        ASSERT_EQ(::lstat((t / item->Name).c_str(), &st), 0);
        Expect e{true, false, false, 0};
        if (auto f = special.find(item->Name); f != special.end()) {
            e = f->second;
            ++seenSpecial;
        }
        EXPECT_EQ(item->Visible, e.visible);
        EXPECT_EQ(item->Alias, e.alias);
        EXPECT_EQ(item->Package, e.package);
        EXPECT_EQ(item->Directory, S_ISDIR(st.st_mode));
        const uint64_t data = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_blocks) * 512;
        EXPECT_EQ(item->FileSize, static_cast<double>(data + e.rsrcBytes));
        EXPECT_EQ(
            item->ModificationSeconds,
            static_cast<double>(st.st_mtim.tv_sec + 2082844800LL) +
                static_cast<double>((static_cast<uint64_t>(st.st_mtim.tv_nsec) * 65536ULL) / 1000000000ULL) / 65536.0);
    }
    EXPECT_EQ(seenSpecial, static_cast<int>(special.size()));
}

// The one-level scan reads the folder's ".hidden" once; what it shows must be what asking
// each entry on its own gives, aliases (resolved to their targets) included.
TEST_F(ListingSpeedPaths, OneLevelScanShowsWhatEachEntryAsksItself)
{
    TempDir elsewhere;
    WriteFile(elsewhere / "flagged-target", "");
    ASSERT_TRUE(SetX(elsewhere / "flagged-target", kFinderInfo, FinderInfo("TEXT", 0x4000)));
    WriteFile(elsewhere / "listed-there", "");
    WriteFile(elsewhere / ".hidden", "listed-there\n");
    WriteFile(elsewhere / "plain-target", "");
    ASSERT_EQ(::symlink((elsewhere / "flagged-target").c_str(), (t / "to-flagged").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "listed-there").c_str(), (t / "to-listed-there").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "plain-target").c_str(), (t / "to-plain").c_str()), 0);
    ASSERT_EQ(::symlink((t / "listed").c_str(), (t / "to-listed-sibling").c_str()), 0);
    ASSERT_EQ(::symlink((t / "gone").c_str(), (t / "broken").c_str()), 0);
    WriteFile(t / "cr-listed", "");
    // A ".hidden" longer than the hidden-names text keeps: its last line still counts.
    std::string hidden = "listed\ncr-listed\r\n";
    for (int i = 0; i < 700; ++i) hidden += "filler-line-" + std::to_string(i) + "\n";
    hidden += "plain-4.txt\n";
    WriteFile(t / ".hidden", hidden);

    const bool saved = MGlobals::ShowInvisibles;
    MGlobals::ShowInvisibles = false;
    GetFolderFiles scan(t.Item(), false, 0);
    MGlobals::ShowInvisibles = saved;

    auto folder = t.Item();
    const std::string names = FileCommands::GetInvisibleFileNames(folder);
    std::set<std::string> expected, shown;
    int hiddenCount = 0;
    for (int32_t i = 1; i <= folder->Count(); ++i) {
        auto item = folder->Item(i);
        ASSERT_TRUE(item);
        if (FileCommands::IsInvisibleFile(item, names)) ++hiddenCount;
        else expected.insert(item->NativePath());
    }
    for (int64_t i = 0; i <= scan.AllFileDps.Ubound(); ++i) shown.insert(scan.AllFileDps[i]->NativePath());
    EXPECT_EQ(shown, expected);
    // The table above really hides some: the flags, the lists, the dot names, the targets.
    EXPECT_GE(hiddenCount, 10);
    EXPECT_EQ(shown.count(t / "plain-4.txt"), 0u);
    EXPECT_EQ(shown.count(elsewhere / "flagged-target"), 0u);
    EXPECT_EQ(shown.count(elsewhere / "listed-there"), 0u);
    EXPECT_EQ(shown.count(elsewhere / "plain-target"), 1u);
}

// A folder large enough to be read in several batches, each on several threads: the records
// come in the directory's order and equal the one-at-a-time read's, and every entry with the
// invisible flag, wherever it falls among the batches and threads, is hidden by the listing.
TEST(ListingSpeedPathsLarge, ManyBatchesKeepOrderRecordsAndInvisibleFlags)
{
    TempDir t;
    WriteFile(t / "probe", "");
    if (!SetX(t / "probe", "user.trovex.probe", "1")) GTEST_SKIP() << "no user extended attributes here";
    ::unlink((t / "probe").c_str());
    constexpr int kEntries = 9500;
    std::set<std::string> flagged;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "e" + std::to_string(i);
        if (i % 1000 == 0) MakeDir(t / name);
        else WriteFile(t / name, i % 3 ? "" : std::string(static_cast<size_t>(i % 5000), 'b'));
        if (i % 641 == 5) {
            ASSERT_TRUE(SetX(t / name, kFinderInfo, FinderInfo("TEXT", 0x4000)));
            flagged.insert(name);
        }
        if (i % 997 == 1) {
            ASSERT_TRUE(SetX(t / name, kRsrc, std::string(static_cast<size_t>(i % 200 + 1), 'r')));
        }
    }

    // The kernel allocates a written file's blocks when it writes the file back, and while it
    // does, a status read may count them twice (the allocated ones and those still reserved).
    // Written back first, the files show both reads the same physical size.
    {
        const int fd = ::open(t.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::syncfs(fd), 0);
        ::close(fd);
    }
    carbon::FSRef folderRef{};
    ASSERT_EQ(carbon::FSPathMakeRef(t.path(), &folderRef), carbon::noErr);
    // One entry at a time through the iterator: the directory's order.
    std::vector<std::string> names;
    std::vector<carbon::FSCatalogInfo> infos;
    carbon::FSIterator it = nullptr;
    ASSERT_EQ(carbon::FSOpenIterator(&folderRef, carbon::kFSIterateFlat, &it), carbon::noErr);
    for (;;) {
        carbon::FSCatalogInfo info{};
        carbon::HFSUniStr255 name{};
        carbon::ItemCount got = 0;
        const carbon::OSErr err =
            carbon::FSGetCatalogInfoBulk(it, 1, &got, nullptr, kRequest, &info, nullptr, nullptr, &name);
        if (got == 1) {
            names.push_back(carbon::HFSUniStrToName(name));
            infos.push_back(info);
        }
        if (err == carbon::errFSNoMoreItems) break;
        ASSERT_EQ(err, carbon::noErr);
    }
    carbon::FSCloseIterator(it);
    ASSERT_EQ(names.size(), static_cast<size_t>(kEntries));

    size_t n = 0;
    ASSERT_EQ(carbon::FSReadFolderEach(
                  &folderRef, kRequest,
                  [&](carbon::FSBulkEntry& e) {
                      if (n < names.size()) {
                          EXPECT_EQ(e.name, names[n]) << n;
                          EXPECT_EQ(std::memcmp(&e.info, &infos[n], sizeof e.info), 0) << e.name;
                      }
                      ++n;
                  },
                  false),
              carbon::noErr);
    EXPECT_EQ(n, names.size());

    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.Count(), kEntries);
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto item = list.Item(i);
        ASSERT_EQ(item->Name, names[static_cast<size_t>(i)]);
        EXPECT_EQ(item->Visible, flagged.count(item->Name) == 0) << item->Name;
    }
}

// While reads are shared, a folder whose directory did not change is made from its first
// listing (an entry's own change shows once the sharing ends); a folder that gained an entry,
// or a listing asking for more, is read again.
TEST(FileListSharedReads, UnchangedFoldersAreListedOnceChangedOnesAgain)
{
    TempDir t;
    WriteFile(t / "probe", "");
    if (!SetX(t / "probe", "user.trovex.probe", "1")) GTEST_SKIP() << "no user extended attributes here";
    ::unlink((t / "probe").c_str());
    MakeDir(t / "a");
    MakeDir(t / "b");
    auto shown = [&](const FileList& list) {
        std::map<std::string, bool> visible;
        for (int32_t i = 0; i < list.Count(); ++i) visible[list.Item(i)->Name] = list.Item(i)->Visible;
        return visible;
    };
    const auto folders = FileList::Entries::Folders;
    // A folder changed within the clock's present tick is read afresh each time; this one's
    // last change is let pass first.
    while (!fw::fsys::StampOfPath(t.path()).settled) std::this_thread::yield();
    {
        const FileList::SharedReads shared;
        const FileList first(t.Item(), FastFolderItem::kCatalogBitmap, folders);
        ASSERT_EQ(shown(first), (std::map<std::string, bool>{{"a", true}, {"b", true}}));
        // The entry's attribute changes; its folder's times do not.
        ASSERT_TRUE(SetX(t / "a", kFinderInfo, FinderInfo("\0\0\0\0", 0x4000)));
        EXPECT_EQ(shown(FileList(t.Item(), FastFolderItem::kCatalogBitmap, folders)), shown(first));
        EXPECT_FALSE(shown(FileList(t.Item(), FastFolderItem::kCatalogBitmap))["a"]) << "another request reads afresh";

        MakeDir(t / "c");
        // A modification time of its own, whatever the grain of the file system's clock.
        const timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, t.path().c_str(), times, 0), 0);
        EXPECT_EQ(shown(FileList(t.Item(), FastFolderItem::kCatalogBitmap, folders)),
                  (std::map<std::string, bool>{{"a", false}, {"b", true}, {"c", true}}));
    }
    ASSERT_TRUE(SetX(t / "b", kFinderInfo, FinderInfo("\0\0\0\0", 0x4000)));
    EXPECT_FALSE(shown(FileList(t.Item(), FastFolderItem::kCatalogBitmap, folders))["b"])
        << "read afresh once the sharing ended";
}
