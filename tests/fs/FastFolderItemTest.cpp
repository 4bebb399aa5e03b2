/*
 * Builds file records in two ways, in bulk from a folder listing and singly from one item, and
 * checks them against what the file system and the Qt MIME database report. Both ways have to give
 * the same flags, numbers and dates, so a list can mix records from either. Further cases cover
 * items that are nil, missing or unreadable, where a record falls back to defaults instead of
 * raising. The last ones check values made on request: date texts, which depend on a global time
 * zone offset, and the kind, which is kept after the first call.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QMimeDatabase>

#include <map>

#include "support/FileFixture.h"
#include "core/MGlobals.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/values/Exceptions.h"

using testfs::TempDir;
using testfs::WriteFile;

namespace {

// Seconds between the start of 1904 and the start of 1970: 66 years with 17 leap days are 24107
// days, times 86400.
constexpr double kUnixTo1904 = 2082844800.0;

// Takes the records from a bulk listing and keys them by exact name, because tests should not
// depend on the order in which a folder lists its entries.
std::map<std::string, fw::Ref<FastFolderItem>> ListByName(const TempDir& t)
{
    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    std::map<std::string, fw::Ref<FastFolderItem>> out;
    for (int32_t i = 0; i < list.Count(); ++i) out[list.Item(i)->Name] = list.Item(i);
    return out;
}

}   // namespace

TEST(FastFolderItem, BulkRecordsCarryNamesFlagsSizesAndDates)
{
    TempDir t;
    WriteFile(t / "one", "1");
    WriteFile(t / "bytes \xff\xfe.txt", std::string(10000, 'x'));
    testfs::MakeDir(t / "folder");
    testfs::MakeDir(t / "Tool.app");
    testfs::MakeDir(t / "Tool.app/Contents");
    ASSERT_EQ(::symlink((t / "folder").c_str(), (t / "folder link").c_str()), 0);
    WriteFile(t / ".dot", "");
    // UTIME_OMIT leaves the access time as it is. Half a second is exact in a double, so a lost
    // fraction would show in the comparison.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 500000000}};   // 2001-09-09, half a second
    ASSERT_EQ(::utimensat(AT_FDCWD, (t / "one").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    auto rec = ListByName(t);
    // The six are the entries directly in the folder, with the dot file counted and the Contents
    // folder inside the package left out.
    ASSERT_EQ(rec.size(), 6u);

    auto one = rec.at("one");
    EXPECT_FALSE(one->Directory);
    EXPECT_TRUE(one->Visible);
    EXPECT_FALSE(one->Alias);
    // The size is the space taken on disk, in units of 512 bytes, not the length. Where blocks are
    // 4096 bytes, the one-byte file counts as 8 * 512 = 4096.
    EXPECT_EQ(one->FileSize, testfs::LStat(t / "one").st_blocks * 512.0);
    EXPECT_DOUBLE_EQ(one->ModificationSeconds, 1000000000.5 + kUnixTo1904);
    // The record keeps the low 32 bits of the inode number, so the expected value is cut in the
    // same way.
    EXPECT_EQ(one->FileID, static_cast<uint32_t>(testfs::LStat(t / "one").st_ino));
    EXPECT_EQ(one->ParentID, static_cast<uint32_t>(testfs::LStat(t.path()).st_ino));
    EXPECT_EQ(one->VolumeID, t.Item()->MacVRefNum());

    auto odd = rec.at("bytes \xff\xfe.txt");
    EXPECT_EQ(odd->myFile()->NativePath(), t / "bytes \xff\xfe.txt");
    EXPECT_TRUE(odd->Exists());
    // The text comes from the MIME database and can depend on the language, so the test asks the
    // same source instead of spelling it out.
    EXPECT_EQ(odd->FileKind(), QMimeDatabase().mimeTypeForName("text/plain").comment().toStdString());

    auto folder = rec.at("folder");
    EXPECT_TRUE(folder->Directory);
    EXPECT_TRUE(folder->IsRealDirectory());
    EXPECT_EQ(folder->FileSize, 0);
    EXPECT_EQ(folder->FileKind(), "Folder");

    auto link = rec.at("folder link");
    EXPECT_TRUE(link->Alias);
    EXPECT_FALSE(link->Directory);
    EXPECT_FALSE(link->IsRealDirectory());
    EXPECT_EQ(link->FileKind(), "Alias");
    EXPECT_EQ(link->myFile()->NativePath(), t / "folder link");   // the link itself, not its target

    auto app = rec.at("Tool.app");
    // A package is a directory on disk but not a real directory to the program. Code that decides
    // whether to descend has to choose between the two flags.
    EXPECT_TRUE(app->Directory);
    EXPECT_TRUE(app->Package);
    EXPECT_FALSE(app->IsRealDirectory());
    EXPECT_EQ(app->FileKind(), QMimeDatabase().mimeTypeForName("application/x-executable").comment().toStdString());

    EXPECT_FALSE(rec.at(".dot")->Visible);
}

TEST(FastFolderItem, ListingFlagsMatchTheSingleItemRecord)
{
    TempDir t;
    WriteFile(t / "plain", "x");
    WriteFile(t / "listed", "x");
    WriteFile(t / ".hidden", "listed\n");
    testfs::MakeDir(t / "dir");
    ASSERT_EQ(::symlink("plain", (t / "lnk").c_str()), 0);
    for (const auto& [name, bulk] : ListByName(t)) {
        FastFolderItem single(t.Item(name));
        EXPECT_EQ(single.Name, bulk->Name);
        EXPECT_EQ(single.Visible, bulk->Visible) << name;
        EXPECT_EQ(single.Alias, bulk->Alias) << name;
        EXPECT_EQ(single.Package, bulk->Package) << name;
        EXPECT_EQ(single.Directory, bulk->Directory) << name;
        EXPECT_EQ(single.FileID, bulk->FileID) << name;
        EXPECT_EQ(single.FileSize, bulk->FileSize) << name;
        EXPECT_EQ(single.ModificationSeconds, bulk->ModificationSeconds) << name;
    }
    // The loop proves just that both ways agree. These two lines pin the values, so both being
    // wrong together would show.
    EXPECT_FALSE(FastFolderItem(t.Item("listed")).Visible);
    EXPECT_TRUE(FastFolderItem(t.Item("plain")).Visible);
}

TEST(FastFolderItem, InvisibleFlagFromFinderInfo)
{
    TempDir t;
    WriteFile(t / "f", "x");
    auto f = t.Item("f");
    if (f->SetFinderFlags(0x4000) != 0) GTEST_SKIP() << "no extended attributes here";
    // Neither the name nor a list of hidden names hides this file, so the result comes from the
    // flag alone.
    EXPECT_FALSE(ListByName(t).at("f")->Visible);
    EXPECT_FALSE(FastFolderItem(f).Visible);
}

TEST(FastFolderItem, VolumeRoot)
{
    FastFolderItem root(fw::FolderItem::FromPath("/"));
    EXPECT_TRUE(root.Directory);
    // On Linux the parent of the root is the root itself. The record gives 1 instead of repeating
    // the root's own number.
    EXPECT_EQ(root.ParentID, 1u);
    EXPECT_TRUE(root.IsVolume);
}

TEST(FastFolderItem, RecordFromNilOrMissingItem)
{
    // A nil item makes an empty record, so a caller can query it without a check first.
    FastFolderItem nothing(fw::Ref<fw::FolderItem>{});
    EXPECT_FALSE(nothing.myFile());
    EXPECT_FALSE(nothing.Exists());
    EXPECT_EQ(nothing.FileKind(), "");
    EXPECT_FALSE(nothing.GetFSRef());

    TempDir t;
    FastFolderItem missing(t.Item("gone"));
    EXPECT_FALSE(missing.GetFSRef());
    EXPECT_FALSE(missing.Exists());
    // The item was made with a name, but the record of a missing file stays empty.
    EXPECT_EQ(missing.Name, "");
}

TEST(FastFolderItem, UnknownItemFlagsLeaveTheEntryVisible)
{
    // A reference that names nothing: the flags cannot be asked for.
    auto info = fw::NewMemoryBlock(144);
    auto ref = fw::NewMemoryBlock(80);
    TempDir t;
    FastFolderItem rec(info, ref, "x", t.Item());
    EXPECT_TRUE(rec.Visible);
    EXPECT_FALSE(rec.Alias);
    // The empty text lists no names, so the record's own flag decides.
    EXPECT_FALSE(FileCommands::IsInvisibleFile(fw::New<FastFolderItem>(info, ref, "x", t.Item()), ""));
}

TEST(FastFolderItem, DatesAddTheTimeZoneOffsetAndChooseTheFormByWidth)
{
    TempDir t;
    WriteFile(t / "f", "x");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (t / "f").c_str(), times, 0), 0);
    // The offset is shared by the whole program, so the old value is kept here and put back in the
    // last line.
    const int32_t saved = MGlobals::TimeZoneOffset;
    MGlobals::TimeZoneOffset = 3600;
    FastFolderItem rec(t.Item("f"));
    const std::string narrow = rec.GetModificationString(149);
    const fw::Ref<fw::Date> date = rec.GetModDate();
    ASSERT_TRUE(date);
    // The sum is 1000000000 + 2082844800 + 3600 = 3082848400, so the offset is added once to the
    // stored time.
    EXPECT_DOUBLE_EQ(date->TotalSeconds(), 1000000000.0 + kUnixTo1904 + 3600);
    EXPECT_EQ(narrow, date->AbbreviatedDate());
    // The form changes at a width of 150: 149 still gives the short date.
    EXPECT_EQ(rec.GetModificationString(150), date->LongDate());
    // Asking again gives the same total, so the offset is not added to the stored value with each
    // call.
    EXPECT_EQ(rec.GetModDate()->TotalSeconds(), 1000000000.0 + kUnixTo1904 + 3600);
    MGlobals::TimeZoneOffset = saved;
}

TEST(FastFolderItem, KindIsMadeOnlyWhenAskedAndKept)
{
    TempDir t;
    WriteFile(t / "a.png", "x");
    auto rec = ListByName(t).at("a.png");
    // The first request has to come before the rename, since just a value already made can be
    // kept.
    const std::string kind = rec->FileKind();
    EXPECT_EQ(kind, QMimeDatabase().mimeTypeForName("image/png").comment().toStdString());
    ASSERT_EQ(::rename((t / "a.png").c_str(), (t / "a.txt").c_str()), 0);
    EXPECT_EQ(rec->FileKind(), kind);   // kept, not asked for again
}
