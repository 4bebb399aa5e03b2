// Item records (save information, alias records) find their own item again and nothing else:
// not a new item under the name, not a later item given the freed inode, not another kind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "support/FileFixture.h"
#include "support/CaseNames.h"

namespace {

using fw::fsys::ItemRecord;

uint64_t InodeOf(const std::string& path) { return testfs::LStat(path).st_ino; }

void MakeFile(const std::string& path) { testfs::WriteFile(path, "new"); }
void MakeFolder(const std::string& path) { testfs::MakeDir(path); }

void Remove(const std::string& path) { ASSERT_EQ(::remove(path.c_str()), 0) << path; }
void Rename(const std::string& from, const std::string& to) { ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0); }
// A move the program makes, or sees both ends of: noted as the program notes it.
void Move(const std::string& from, const std::string& to)
{
    Rename(from, to);
    fw::fsys::NoteMove(from, to);
}

struct Swap {
    const char* what;
    bool folder;   // the recorded item is a folder, else a file
    // Changes the disk after the record of `src/it` was made; `reused` is set when an item
    // was to take the freed inode and did.
    std::function<void(const testfs::TempDir& t, uint64_t ino, bool& reused)> apply;
    const char* found;   // where the record leads afterwards, relative; "" for nowhere
    bool needsReuse;     // the case is about inode reuse
};
// Test names show the case, not its bytes.
void PrintTo(const Swap& c, std::ostream* out) { *out << c.what; }

const Swap kSwaps[] = {
    {"untouched", false, [](const testfs::TempDir&, uint64_t, bool&) {}, "src/it", false},
    {"renamed in its folder", false,
     [](const testfs::TempDir& t, uint64_t, bool&) { Rename(t / "src/it", t / "src/renamed"); }, "src/renamed", false},
    {"renamed, a new file under its name", false,
     [](const testfs::TempDir& t, uint64_t, bool&) {
         Rename(t / "src/it", t / "src/renamed");
         MakeFile(t / "src/it");
     },
     "src/renamed", false},
    {"moved away, a new file under its name", false,
     [](const testfs::TempDir& t, uint64_t, bool&) {
         Rename(t / "src/it", t / "other/it");
         MakeFile(t / "src/it");
     },
     "", false},
    {"moved to another folder, the move noted", false,
     [](const testfs::TempDir& t, uint64_t, bool&) { Move(t / "src/it", t / "other/it"); }, "other/it", false},
    {"folder moved to another folder, the move noted", true,
     [](const testfs::TempDir& t, uint64_t, bool&) { Move(t / "src/it", t / "other/it"); }, "other/it", false},
    {"moved to another folder, nothing noted", true,
     [](const testfs::TempDir& t, uint64_t, bool&) { Rename(t / "src/it", t / "other/it"); }, "", false},
    {"its folder moved into another, the move noted", false,
     [](const testfs::TempDir& t, uint64_t, bool&) { Move(t / "src", t / "other/src"); }, "other/src/it", false},
    {"moved, then the folder it went to moved, both noted", true,
     [](const testfs::TempDir& t, uint64_t, bool&) {
         Move(t / "src/it", t / "other/it");
         Move(t / "other", t / "src/later");
     },
     "src/later/it", false},
    {"moved and renamed there, both noted", false,
     [](const testfs::TempDir& t, uint64_t, bool&) {
         Move(t / "src/it", t / "other/it");
         Move(t / "other/it", t / "other/renamed");
     },
     "other/renamed", false},
    {"moved, noted, then deleted; a new file there takes its inode", false,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Move(t / "src/it", t / "other/it");
         Remove(t / "other/it");
         reused = testfs::MakeReusingInode(ino, t / "other/it", MakeFile);
     },
     "", true},
    {"folder moved, noted, then deleted; a new folder there takes its inode", true,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Move(t / "src/it", t / "other/it");
         Remove(t / "other/it");
         reused = testfs::MakeReusingInode(ino, t / "other/it", MakeFolder);
     },
     "", true},
    {"deleted, a new file under its name takes its inode", false,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "src/it");
         reused = testfs::MakeReusingInode(ino, t / "src/it", MakeFile);
     },
     "", true},
    {"deleted, a folder beside it takes its inode", false,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "src/it");
         reused = testfs::MakeReusingInode(ino, t / "src/new", MakeFolder);
     },
     "", true},
    {"deleted folder, a folder beside it takes its inode", true,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "src/it");
         reused = testfs::MakeReusingInode(ino, t / "src/new", MakeFolder);
     },
     "", true},
    {"folder replaced by a link that takes its inode", true,
     [](const testfs::TempDir& t, uint64_t ino, bool& reused) {
         Remove(t / "src/it");
         reused = testfs::MakeReusingInode(ino, t / "src/it",
                                           [&t](const std::string& p) { testfs::MakeLink(t / "other", p); });
     },
     "", true},
};

class ItemRecords : public ::testing::TestWithParam<Swap> {};

// Each way to reach an item by its record: the record itself, serialised save information
// (as settings keep it) and that information read back as a file object.
TEST_P(ItemRecords, LeadOnlyToTheRecordedItem)
{
    const Swap& c = GetParam();
    std::unique_ptr<testfs::TempDir> place;
    std::string itPath, saveInfo;
    ItemRecord record;
    bool reused = false;
    // Another process may take a freed inode first: the case is then set up again.
    for (int attempt = 0; attempt == 0 || (c.needsReuse && !reused && attempt < 8); ++attempt) {
        place = std::make_unique<testfs::TempDir>();
        const testfs::TempDir& t = *place;
        testfs::MakeDir(t / "src");
        testfs::MakeDir(t / "other");
        if (c.folder) testfs::MakeDir(t / "src/it");
        else testfs::WriteFile(t / "src/it", "it");
        itPath = t / "src/it";
        ASSERT_TRUE(fw::fsys::MakeItemRecord(itPath, record));
        saveInfo = fw::FolderItem::FromPath(itPath)->GetSaveInfo();
        c.apply(t, InodeOf(itPath), reused);
    }
    if (c.needsReuse && !reused) GTEST_SKIP() << "this file system does not hand a freed inode on at once";
    const testfs::TempDir& t = *place;

    const std::string expected = *c.found ? t / c.found : std::string();
    std::string path;
    bool changed = false;
    const bool found = fw::fsys::ResolveItemRecord(record, path, changed);
    EXPECT_EQ(found ? path : std::string(), expected);
    if (found) {
        EXPECT_EQ(changed, expected != itPath);
    }

    ItemRecord parsed;
    ASSERT_TRUE(fw::fsys::ParseItemRecord(fw::fsys::SerializeItemRecord(record, "TEST"), "TEST", parsed));
    EXPECT_EQ(parsed.Identity().kind, c.folder ? fw::fsys::ItemKind::Folder : fw::fsys::ItemKind::File);
    EXPECT_EQ(fw::fsys::ResolveItemRecord(parsed, path, changed) ? path : std::string(), expected);

    const auto item = fw::GetTrueFolderItem(saveInfo);
    EXPECT_EQ(item ? item->NativePath() : std::string(), expected);
}

INSTANTIATE_TEST_SUITE_P(Swaps, ItemRecords, ::testing::ValuesIn(kSwaps), testsupport::NamedByWhat());

// Records kept by earlier versions carry no kind and no times: they still read, and still find
// their item by its path and inode.
TEST(ItemRecordsFormat, RecordsWithoutKindStillRead)
{
    testfs::TempDir t;
    testfs::WriteFile(t / "old", "old");
    ItemRecord now;
    ASSERT_TRUE(fw::fsys::MakeItemRecord(t / "old", now));
    std::string bytes("TEST", 4);
    auto put = [&bytes](uint64_t v) {
        for (int i = 7; i >= 0; --i) bytes += static_cast<char>((v >> (i * 8)) & 0xFF);
    };
    for (uint64_t v : {now.dev, now.ino, now.parentDev, now.parentIno, uint64_t(now.path.size())}) put(v);
    bytes += now.path;

    ItemRecord old;
    ASSERT_TRUE(fw::fsys::ParseItemRecord(bytes, "TEST", old));
    EXPECT_EQ(old.path, now.path);
    EXPECT_EQ(old.kind, fw::fsys::ItemKind::Unknown);
    std::string path;
    bool changed = false;
    ASSERT_TRUE(fw::fsys::ResolveItemRecord(old, path, changed));
    EXPECT_EQ(path, t / "old");

    // Bytes after a record are refused, unless the caller reads the record as a prefix.
    const std::string withTail = fw::fsys::SerializeItemRecord(now, "TEST") + "tail";
    EXPECT_FALSE(fw::fsys::ParseItemRecord(withTail, "TEST", old));
    size_t used = 0;
    ASSERT_TRUE(fw::fsys::ParseItemRecordPrefix(withTail, "TEST", old, used));
    EXPECT_EQ(withTail.substr(used), "tail");
    EXPECT_EQ(old.kind, fw::fsys::ItemKind::File);
    // A record cut short is refused, not read past its end.
    for (size_t cut : {withTail.size() - 5, size_t(50), size_t(43)})
        EXPECT_FALSE(fw::fsys::ParseItemRecord(withTail.substr(0, cut), "TEST", old)) << cut;
}

}   // namespace

// What is kept of moves is bounded: the oldest move noted is forgotten once enough later ones
// are, and a record that only it could find is found no longer.
TEST(ItemRecordsMoves, OldestMoveForgottenBeyondTheBound)
{
    testfs::TempDir t;
    testfs::MakeDir(t / "src");
    testfs::MakeDir(t / "other");
    testfs::WriteFile(t / "src/it", "it");
    ItemRecord record;
    ASSERT_TRUE(fw::fsys::MakeItemRecord(t / "src/it", record));
    Move(t / "src/it", t / "other/it");
    // Moves of other items, none of which concerns it.
    const auto noteOthers = [&t](size_t from, size_t count) {
        for (size_t i = from; i < from + count; ++i)
            fw::fsys::NoteMove(t / ("a" + std::to_string(i)), t / ("b" + std::to_string(i)));
    };
    noteOthers(0, fw::fsys::kKeptMoves - 1);
    std::string path;
    bool changed = false;
    ASSERT_TRUE(fw::fsys::ResolveItemRecord(record, path, changed));
    EXPECT_EQ(path, t / "other/it");
    noteOthers(fw::fsys::kKeptMoves, 1);
    EXPECT_FALSE(fw::fsys::ResolveItemRecord(record, path, changed)) << path;
}
