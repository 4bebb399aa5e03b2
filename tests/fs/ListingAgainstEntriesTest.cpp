// A folder listing's records against what each entry tells when asked on its own with the
// system's calls (lstat, getxattr): on a large folder where a few entries carry Finder
// information, comments or resource forks among many that carry nothing, and on a file
// system that keeps no extended attributes, where no entry is asked for its attribute names.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/Stat.h"
#include "support/FileFixture.h"

using testfs::TempDir;

namespace {

constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
constexpr const char* kRsrc = "user.com.apple.ResourceFork";
constexpr const char* kComment = "user.xdg.comment";

bool SetX(const std::string& path, const char* name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::string FinderInfo(const char type[4], uint16_t flags)
{
    std::string fi(32, '\0');
    std::memcpy(fi.data(), type, 4);
    fi[8] = static_cast<char>(flags >> 8);
    fi[9] = static_cast<char>(flags & 0xFF);
    return fi;
}

// Counts the entries a bulk read asks for their attribute names, and asks the system.
class CountedAttrListing {
public:
    CountedAttrListing()
    {
        carbon::SetAttrNameListingForTesting(
            [this](int dirfd, const char* name, const std::string& path, char* buf, size_t size) {
                ++count;
                return fw::fsys::ListAttrNamesAt(dirfd, name, path, buf, size);
            });
    }
    ~CountedAttrListing() { carbon::SetAttrNameListingForTesting(nullptr); }
    std::atomic<int> count{0};
};

// The record the entry at `path` ought to have, from the entry itself.
struct Expected {
    bool directory, alias, visible;
    double fileSize, modified, created;
    uint64_t ino;
};

Expected Read(const std::string& path, const std::string& name, const std::set<std::string>& hiddenLines)
{
    struct statx sx {};
    EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx), 0) << path;
    Expected e{};
    e.directory = S_ISDIR(sx.stx_mode);
    e.alias = S_ISLNK(sx.stx_mode);
    uint64_t rsrc = 0;
    if (S_ISREG(sx.stx_mode)) {
        const ssize_t n = ::lgetxattr(path.c_str(), kRsrc, nullptr, 0);
        if (n > 0) rsrc = static_cast<uint64_t>(n);
    }
    e.fileSize = static_cast<double>((e.directory ? 0 : sx.stx_blocks * 512) + rsrc);
    uint16_t finderFlags = 0;
    if (!e.alias) {
        unsigned char fi[32] = {};
        if (::lgetxattr(path.c_str(), kFinderInfo, fi, sizeof fi) >= 10)
            finderFlags = static_cast<uint16_t>(fi[8] << 8 | fi[9]);
    }
    e.visible = name[0] != '.' && !(finderFlags & 0x4000) && !hiddenLines.count(name);
    auto seconds = [](const statx_timestamp& t) {
        return static_cast<double>(t.tv_sec + 2082844800LL) +
               static_cast<double>((static_cast<uint64_t>(t.tv_nsec) * 65536ULL) / 1000000000ULL) / 65536.0;
    };
    e.modified = seconds(sx.stx_mtime);
    const bool hasBirth = (sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec || sx.stx_btime.tv_nsec);
    e.created = hasBirth ? seconds(sx.stx_btime) : 0;
    e.ino = sx.stx_ino;
    return e;
}

// Every record equals what its entry tells; answers the names seen.
std::set<std::string> ExpectRecordsOfEntries(const std::vector<fw::Ref<FastFolderItem>>& records,
                                             const std::string& folder, const std::set<std::string>& hiddenLines,
                                             const std::set<std::string>& packages)
{
    std::set<std::string> seen;
    for (const auto& r : records) {
        SCOPED_TRACE(r->Name);
        seen.insert(r->Name);
        const Expected e = Read(folder + "/" + r->Name, r->Name, hiddenLines);
        EXPECT_EQ(r->Directory, e.directory);
        EXPECT_EQ(r->Alias, e.alias);
        EXPECT_EQ(r->Visible, e.visible);
        EXPECT_EQ(r->Package, packages.count(r->Name) == 1);
        EXPECT_EQ(r->FileSize, e.fileSize);
        EXPECT_EQ(r->ModificationSeconds, e.modified);
        EXPECT_EQ(r->CreationSeconds, e.created);
        // The device as the program numbers devices throughout.
        EXPECT_EQ(r->NodeKey().dev, fw::fsys::StatPath(folder + "/" + r->Name, false).dev);
        EXPECT_EQ(r->NodeKey().ino, e.ino);
        EXPECT_EQ(r->RecordedPath(), folder + "/" + r->Name);
    }
    return seen;
}

std::vector<fw::Ref<FastFolderItem>> Records(const FileList& list)
{
    std::vector<fw::Ref<FastFolderItem>> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i));
    return out;
}

// Entries of every kind a listing tells apart; `attributes` also gives some of them Finder
// information, comments and resource forks. Answers every name made.
std::set<std::string> MakeEntries(const std::string& dir, int count, bool attributes)
{
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = (i % 211 == 3 ? "." : "") + std::string("entry-") + std::to_string(i);
        const std::string path = dir + "/" + name;
        if (i % 500 == 7) testfs::MakeDir(path);
        else if (i % 613 == 11) testfs::MakeLink(dir + "/entry-0", path);
        else testfs::WriteFile(path, i % 3 ? "" : std::string(static_cast<size_t>(i % 4000), 'b'));
        names.insert(name);
        if (!attributes || i % 613 == 11) continue;
        bool set = true;
        if (i % 97 == 5) set = set && SetX(path, kFinderInfo, FinderInfo("TEXT", 0x4000));
        if (i % 89 == 6) set = set && SetX(path, kFinderInfo, FinderInfo("APPL", 0x0400));
        if (i % 83 == 2) set = set && SetX(path, kComment, "a note on " + name);
        if (i % 101 == 4 && i % 500 != 7)
            set = set && SetX(path, kRsrc, std::string(static_cast<size_t>(i % 300 + 1), 'r'));
        EXPECT_TRUE(set) << name;
    }
    testfs::MakeDir(dir + "/Thing.app");
    testfs::MakeDir(dir + "/Thing.app/Contents");
    testfs::WriteFile(dir + "/.hidden", "entry-40\nentry-41\n");
    names.insert({"Thing.app", ".hidden"});
    return names;
}

const std::set<std::string> kHiddenLines = {"entry-40", "entry-41"};
const std::set<std::string> kPackages = {"Thing.app"};

}   // namespace

// More entries than one read takes at a time, so several batches are read by the same
// helper threads and the records fill every size of block; the records outlive the listing.
TEST(ListingAgainstEntries, RecordsWithAttributesEqualEachEntryAskedAlone)
{
    TempDir t;
    testfs::WriteFile(t / "probe", "");
    if (!SetX(t / "probe", "user.trovex.probe", "1")) GTEST_SKIP() << "no user extended attributes here";
    ::unlink((t / "probe").c_str());
    const std::set<std::string> names = MakeEntries(t.path(), 12500, true);

    std::vector<fw::Ref<FastFolderItem>> listed;
    {
        const FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
        ASSERT_EQ(list.LastError(), 0);
        listed = Records(list);
    }
    EXPECT_EQ(ExpectRecordsOfEntries(listed, t.path(), kHiddenLines, kPackages), names);

    // The entries read by name, as a change of the folder reads them: all in one go.
    std::vector<fw::Ref<FastFolderItem>> byName;
    ASSERT_EQ(FileList::ReadEntries(t.Item(), std::vector<std::string>(names.begin(), names.end()), byName), 0);
    EXPECT_EQ(ExpectRecordsOfEntries(byName, t.path(), kHiddenLines, kPackages), names);
    // Some of them really carry what the listing reads.
    int invisible = 0, sized = 0;
    for (const auto& r : byName) {
        invisible += !r->Visible;
        sized += r->FileSize > 0;
    }
    EXPECT_GT(invisible, 150);
    EXPECT_GT(sized, 3000);
}

// A file system without extended attributes answers so for the folder itself: none of its
// entries is asked, while a folder where they are kept has each entry asked.
TEST(ListingAgainstEntries, NoEntryIsAskedForAttributesWhereNoneAreKept)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    TempDir t;
    t.Dir("vol");
    if (!testfs::MountVirtual("ramfs", t / "vol")) return testfs::SkipInChild("ramfs cannot be mounted here");
    if (SetX(t / "vol", kComment, "x")) return testfs::SkipInChild("this ramfs keeps extended attributes");
    const std::set<std::string> names = MakeEntries(t / "vol", 1500, false);

    CountedAttrListing probes;
    const FileList list(t.Item("vol"), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.LastError(), 0);
    std::vector<fw::Ref<FastFolderItem>> byName;
    ASSERT_EQ(FileList::ReadEntries(t.Item("vol"), {"entry-1", "entry-7", ".hidden"}, byName), 0);
    EXPECT_EQ(probes.count, 0);
    EXPECT_EQ(ExpectRecordsOfEntries(Records(list), t / "vol", kHiddenLines, kPackages), names);
    EXPECT_EQ(ExpectRecordsOfEntries(byName, t / "vol", kHiddenLines, kPackages).size(), 3u);

    // The same entries where attributes are kept: each but the links is asked once.
    t.Dir("kept");
    if (!SetX(t / "kept", kComment, "x")) return;   // this folder keeps none either
    MakeEntries(t / "kept", 1500, false);
    const int links = 3;   // entries 11, 624 and 1237
    probes.count = 0;
    const FileList kept(t.Item("kept"), FastFolderItem::kCatalogBitmap);
    EXPECT_EQ(probes.count, kept.Count() - links);
}
