#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/FileFixture.h"
#include "support/CaseNames.h"

using testfs::TempDir;
using testfs::WriteFile;

TEST(MacAliasMBS, ResolvesTargetAtItsPath)
{
    TempDir t;
    WriteFile(t / "notes.txt", "x");
    pluginkit::MacAliasMBS alias;
    ASSERT_EQ(alias.Create(nullptr, t.Item("notes.txt")), 0);
    auto item = alias.Resolve(nullptr, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NativePath(), t / "notes.txt");
    EXPECT_FALSE(alias.needsUpdate);
}

TEST(MacAliasMBS, FollowsARenameInPlaceAndAsksForAnUpdate)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    WriteFile(t / "dir/old \xff name", "x");
    pluginkit::MacAliasMBS alias;
    ASSERT_EQ(alias.Create(nullptr, t.Item("dir/old \xff name")), 0);
    ASSERT_EQ(std::rename((t / "dir/old \xff name").c_str(), (t / "dir/new name").c_str()), 0);

    auto item = alias.Resolve(nullptr, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NativePath(), t / "dir/new name");
    EXPECT_TRUE(alias.needsUpdate);

    ASSERT_EQ(alias.Update(nullptr, item), 0);
    EXPECT_EQ(alias.RecordedPath(), t / "dir/new name");
    alias.Resolve(nullptr, 0);
    EXPECT_FALSE(alias.needsUpdate);
}

namespace {

void Rename(const std::string& from, const std::string& to) { ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0); }
void Remove(const std::string& path) { ASSERT_EQ(std::remove(path.c_str()), 0) << path; }
void NewFile(const std::string& path) { WriteFile(path, "new"); }
void NewFolder(const std::string& path) { testfs::MakeDir(path); }
void Make(bool folder, const std::string& path) { folder ? NewFolder(path) : NewFile(path); }

// Hands the next item made the inode of the one that went, whatever the file system does: reads
// report its inode as the old one's.
class InodeHandedOn {
public:
    explicit InodeHandedOn(uint64_t freed, uint64_t taker)
    {
        fw::fsys::SetInodeMap([freed, taker](uint64_t ino) { return ino == taker ? freed : ino; });
    }
    ~InodeHandedOn() { fw::fsys::SetInodeMap(nullptr); }
    InodeHandedOn(const InodeHandedOn&) = delete;
    InodeHandedOn& operator=(const InodeHandedOn&) = delete;
};

// `dir/it` was recorded; each case changes the disk as another program would.
struct Change {
    const char* what;
    bool folder;   // `it` is a folder, else a file
    enum { Fresh, RealReuse, SeamReuse } inode;
    // `reused`: the item made again took the freed inode (RealReuse only).
    std::function<void(const TempDir& t, uint64_t ino, bool& reused)> apply;
    const char* found;   // where the record leads afterwards, relative; "" for nowhere
};
void PrintTo(const Change& c, std::ostream* out) { *out << c.what; }

const Change kChanges[] = {
    {"untouched", false, Change::Fresh, [](const TempDir&, uint64_t, bool&) {}, "dir/it"},
    {"folder deleted and made again", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         NewFolder(t / "dir/it");
     },
     "dir/it"},
    {"file deleted and made again", false, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         NewFile(t / "dir/it");
     },
     "dir/it"},
    {"folder made again with the inode it freed", true, Change::RealReuse,
     [](const TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "dir/it");
         reused = testfs::MakeReusingInode(ino, t / "dir/it", NewFolder);
     },
     "dir/it"},
    {"file made again with the inode it freed", false, Change::RealReuse,
     [](const TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "dir/it");
         reused = testfs::MakeReusingInode(ino, t / "dir/it", NewFile);
     },
     "dir/it"},
    {"folder made again, handed the inode it freed", true, Change::SeamReuse,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         NewFolder(t / "dir/it");
     },
     "dir/it"},
    {"saved anew: a new file renamed over it", false, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         NewFile(t / "dir/.it.tmp");
         Rename(t / "dir/.it.tmp", t / "dir/it");
     },
     "dir/it"},
    {"moved away unseen, a new one under its name", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Rename(t / "dir/it", t / "elsewhere/it");
         NewFolder(t / "dir/it");
     },
     "dir/it"},
    // Identity first: the item itself, wherever the record can find it, whatever took its name.
    {"renamed in place, a new one under its name", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Rename(t / "dir/it", t / "dir/it2");
         NewFolder(t / "dir/it");
     },
     "dir/it2"},
    {"moved with the move noted, a new one under its name", false, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Rename(t / "dir/it", t / "elsewhere/it");
         fw::fsys::NoteMove(t / "dir/it", t / "elsewhere/it");
         NewFile(t / "dir/it");
     },
     "elsewhere/it"},
    // Another kind under its name is not it; nothing there is nothing.
    {"folder deleted, a file under its name", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         NewFile(t / "dir/it");
     },
     ""},
    {"file deleted, a folder under its name", false, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         NewFolder(t / "dir/it");
     },
     ""},
    {"folder deleted, a link to a folder under its name", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) {
         Remove(t / "dir/it");
         testfs::MakeLink(t / "elsewhere", t / "dir/it");
     },
     ""},
    {"folder moved away unseen, nothing under its name", true, Change::Fresh,
     [](const TempDir& t, uint64_t, bool&) { Rename(t / "dir/it", t / "elsewhere/it"); }, ""},
};

class MacAliasFinds : public ::testing::TestWithParam<Change> {};

}   // namespace

// A record finds its item by identity first (at its path, renamed in its folder, where known
// moves took it) and, when no identity finds it, the item of its kind now under its name.
TEST_P(MacAliasFinds, ItsItemByIdentityElseTheItemOfItsKindUnderItsName)
{
    const Change& c = GetParam();
    std::unique_ptr<TempDir> place;
    pluginkit::MacAliasMBS alias;
    uint64_t ino = 0;
    bool reused = false;
    // Another process may take a freed inode first: the case is then set up again.
    for (int attempt = 0; attempt == 0 || (c.inode == Change::RealReuse && !reused && attempt < 8); ++attempt) {
        place = std::make_unique<TempDir>();
        const TempDir& t = *place;
        testfs::MakeDir(t / "dir");
        testfs::MakeDir(t / "elsewhere");
        Make(c.folder, t / "dir/it");
        ASSERT_EQ(alias.Create(nullptr, t.Item("dir/it")), 0);
        ino = testfs::LStat(t / "dir/it").st_ino;
        c.apply(t, ino, reused);
    }
    if (c.inode == Change::RealReuse && !reused)
        GTEST_SKIP() << "this file system does not hand a freed inode on at once";
    const TempDir& t = *place;
    std::unique_ptr<InodeHandedOn> handedOn;
    if (c.inode == Change::SeamReuse)
        handedOn = std::make_unique<InodeHandedOn>(ino, testfs::LStat(t / "dir/it").st_ino);

    const std::string expected = *c.found ? t / c.found : std::string();
    // A copy of the record as settings keep it finds the same.
    pluginkit::MacAliasMBS kept;
    ASSERT_TRUE(kept.SetRecord(alias.GetRecord()));
    const auto item = alias.Resolve(nullptr, 0);
    ASSERT_EQ(item ? item->NativePath() : std::string(), expected);
    const auto again = kept.Resolve(nullptr, 0);
    EXPECT_EQ(again ? again->NativePath() : std::string(), expected);
    if (!item) return;
    uint64_t dev = 0, recorded = 0;
    ASSERT_TRUE(alias.RecordedIdentity(dev, recorded));
    if (!alias.needsUpdate) {
        // Only where the file system keeps no birth time is an item given the freed inode at the
        // same place taken for the recorded one.
        EXPECT_EQ(expected, t / "dir/it");
        EXPECT_EQ(fw::fsys::StatPath(expected, false).ino, recorded);
        return;
    }
    // Updated, the record names the item found, and finds it at once from then on.
    ASSERT_EQ(alias.Update(nullptr, item), 0);
    EXPECT_EQ(alias.RecordedPath(), expected);
    const auto updated = alias.Resolve(nullptr, 0);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->NativePath(), expected);
    EXPECT_FALSE(alias.needsUpdate);
}

INSTANTIATE_TEST_SUITE_P(Changes, MacAliasFinds, ::testing::ValuesIn(kChanges), testsupport::NamedByWhat());

TEST(MacAliasMBS, RecordBytesRoundTripAndGarbageIsRefused)
{
    TempDir t;
    WriteFile(t / "f", "x");
    pluginkit::MacAliasMBS a;
    ASSERT_EQ(a.Create(nullptr, t.Item("f")), 0);
    pluginkit::MacAliasMBS b;
    ASSERT_TRUE(b.SetRecord(a.GetRecord()));
    auto item = b.Resolve();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NativePath(), t / "f");

    pluginkit::MacAliasMBS c;
    EXPECT_FALSE(c.SetRecord("not a record"));
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(c.Resolve());
}

TEST(MacAliasMBS, MissingOrNilTargetGivesAStatus)
{
    TempDir t;
    pluginkit::MacAliasMBS alias;
    EXPECT_NE(alias.Create(nullptr, t.Item("nothing-here")), 0);
    EXPECT_NE(alias.Create(nullptr, nullptr), 0);
    EXPECT_TRUE(alias.IsEmpty());
}

TEST(MacAliasMBS, RecordedIdentityIsTheTargetsAndOutlivesIt)
{
    TempDir t;
    WriteFile(t / "kept", "x");
    WriteFile(t / "other", "y");
    auto kept = t.Item("kept");
    const uint64_t dev = kept->DeviceNumber(), ino = kept->InodeNumber();
    pluginkit::MacAliasMBS a, b, c;
    ASSERT_EQ(a.Create(nullptr, kept), 0);
    ASSERT_EQ(b.Create(nullptr, t.Item("other")), 0);
    uint64_t d = 0, i = 0;
    ASSERT_TRUE(a.RecordedIdentity(d, i));
    EXPECT_EQ(d, dev);
    EXPECT_EQ(i, ino);
    ASSERT_TRUE(b.RecordedIdentity(d, i));
    EXPECT_NE(i, ino);
    // A gone target still has the identity it was recorded with.
    ASSERT_EQ(std::remove((t / "kept").c_str()), 0);
    ASSERT_TRUE(a.RecordedIdentity(d, i));
    EXPECT_EQ(i, ino);
    EXPECT_FALSE(c.RecordedIdentity(d, i)) << "an empty record has none";
}
