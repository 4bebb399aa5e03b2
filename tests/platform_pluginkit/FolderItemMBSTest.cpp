/*
 * Exercises the folder item helpers against real files: kind names, Finder metadata, launching,
 * sizes, lookup by volume and folder ID, and codes and file specs held in memory blocks. The file
 * tests build their own TempDir, and several compare a helper's answer with one got another way,
 * such as lstat, getxattr or the path they began with. The metadata test first probes for extended
 * attributes and skips itself where there are none. The last test changes the process's TZ
 * variable instead of touching files.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <QMimeDatabase>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "support/FileFixture.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/MemoryBlockMBS.h"
#include "platform/pluginkit/TimeZoneMBS.h"
#include "support/ScopedEnv.h"

using testfs::TempDir;
using testfs::WriteFile;

namespace {

// Sets a throwaway attribute on the tested file itself, since support depends on the file system
// it lies on, then removes it so that the file starts the test without it.
bool XattrsWork(const std::string& path)
{
    if (::setxattr(path.c_str(), "user.trovex.probe", "1", 1, 0) != 0) return false;
    ::removexattr(path.c_str(), "user.trovex.probe");
    return true;
}

// Takes the expected wording from the MIME database at run time, because it varies with the
// installed database and the language.
std::string Comment(const char* mime) { return QMimeDatabase().mimeTypeForName(mime).comment().toStdString(); }

}   // namespace

TEST(FolderItemMBS, KindComesFromTheNameOnly)
{
    TempDir t;
    testfs::MakeDir(t / "folder");
    WriteFile(t / "notes.txt", "\x89PNG\r\n\x1a\n");   // PNG bytes, yet a text name
    WriteFile(t / "picture.png", "plain words");
    // The link leads to a folder but must be an Alias: the link itself is judged, not its target.
    ASSERT_EQ(::symlink((t / "folder").c_str(), (t / "link").c_str()), 0);
    struct Row {
        const char* name;
        std::string kind;
    } rows[] = {
        {"folder", "Folder"},
        {"link", "Alias"},
        {"notes.txt", Comment("text/plain")},
        {"picture.png", Comment("image/png")},
    };
    for (const auto& r : rows) EXPECT_EQ(pluginkit::KindMBS(t.Item(r.name)), r.kind) << r.name;
    EXPECT_THROW(pluginkit::KindMBS(nullptr), fw::NilObjectException);
}

TEST(FolderItemMBS, FinderFlagsLabelAndCommentRoundTrip)
{
    TempDir t;
    WriteFile(t / "f", "x");
    if (!XattrsWork(t / "f")) GTEST_SKIP() << "no user extended attributes here";
    auto f = t.Item("f");
    EXPECT_EQ(pluginkit::GetFileFlagsMBS(f), 0);
    EXPECT_EQ(pluginkit::SetFileFlagsMBS(f, 0x4000), 0);
    EXPECT_EQ(pluginkit::GetFileFlagsMBS(f), 0x4000);
    EXPECT_EQ(pluginkit::SetFinderLabelMBS(f, 6), 0);
    EXPECT_EQ(pluginkit::FinderLabelMBS(f), 6);
    // 6 << 1 is 0x0C, so the whole word reads 0x400C.
    EXPECT_EQ(pluginkit::GetFileFlagsMBS(f), 0x4000 | (6 << 1));   // the label keeps the other flags

    EXPECT_EQ(pluginkit::SetCommentMBS(f, "größer"), 0);
    EXPECT_EQ(pluginkit::CommentMBS(f), "größer");
    char buf[64] = {};
    ssize_t n = ::getxattr((t / "f").c_str(), "user.xdg.comment", buf, sizeof buf);
    // getxattr returns -1 on failure; taking that as length 0 gives an empty string and a plain
    // mismatch instead of a huge length.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "größer");

    EXPECT_EQ(pluginkit::FinderLabelMBS(t.Item("gone")), -1);
    EXPECT_EQ(pluginkit::GetFileFlagsMBS(t.Item("gone")), -1);
    EXPECT_NE(pluginkit::SetFileFlagsMBS(t.Item("gone"), 1), 0);
}

TEST(FolderItemMBS, OpenWithAppPassesOneArgumentWithoutAShell)
{
    TempDir t;
    WriteFile(t / "app", "#!/bin/sh\n");
    ::chmod((t / "app").c_str(), 0755);
    // A shell would split this name at the spaces and act on the semicolon and $(y), so its
    // arrival as one unchanged argument shows that none was involved.
    const std::string doc = t / "a b; rm -rf x $(y)";
    WriteFile(doc, "x");
    std::vector<std::string> seen;
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        seen = argv;
        return 0;
    });
    EXPECT_TRUE(pluginkit::OpenWithAppMBS(fw::FolderItem::FromPath(doc), t.Item("app")));
    // The handler writes to the local vector seen, so it is taken out before that vector goes
    // away.
    fw::SetLaunchHandler(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], t / "app");
    EXPECT_EQ(seen[1], doc);
    EXPECT_FALSE(pluginkit::OpenWithAppMBS(fw::FolderItem::FromPath(doc), t.Item("no-app")));
}

TEST(FolderItemMBS, SizesAndPaths)
{
    TempDir t;
    // The byte 0xFF never occurs in valid UTF-8, so the path has to be carried as raw bytes to
    // match.
    WriteFile(t / "n\xff", std::string(5000, 'x'));
    auto f = t.Item("n\xff");
    EXPECT_EQ(pluginkit::UnixpathMBS(f), t / "n\xff");
    EXPECT_EQ(pluginkit::LogicalFileDataLengthMBS(f), 5000);
    EXPECT_EQ(pluginkit::LogicalFileTotalLengthMBS(f), 5000);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so this is the
    // space allocated and need not equal 5000.
    EXPECT_EQ(pluginkit::PhysicalFileTotalLengthMBS(f), testfs::LStat(t / "n\xff").st_blocks * 512);
    EXPECT_EQ(pluginkit::LogicalFileTotalLengthMBS(t.Item()), 0);   // a folder
    EXPECT_FALSE(pluginkit::IsOnRemoteVolumeMBS(t.Item()));
}

TEST(FolderItemMBS, NewFolderItemFromVolumeAndFolderId)
{
    TempDir t;
    testfs::MakeDir(t / "sub");
    auto sub = t.Item("sub");
    const int32_t vol = sub->MacVRefNum();
    auto same = pluginkit::NewFolderItemMBS(vol, sub->NodeID(), "");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->NativePath(), t / "sub");
    // An empty name gave the folder itself; a name gives a child, even one that does not exist,
    // while \"..\" below is refused.
    auto child = pluginkit::NewFolderItemMBS(vol, sub->NodeID(), "x");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->NativePath(), t / "sub/x");
    EXPECT_FALSE(pluginkit::NewFolderItemMBS(vol, sub->NodeID(), ".."));
    auto root = pluginkit::NewFolderItemMBS(fw::FolderItem::FromPath("/")->MacVRefNum(), 2, "");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->NativePath(), "/");
    auto found = pluginkit::VolResolveIDMBS(vol, sub->NodeID());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->NativePath(), t / "sub");
}

TEST(FolderItemMBS, MemoryBlockCodesAndSpecs)
{
    auto block = fw::NewMemoryBlock(80);
    pluginkit::OSTypeMBS(block, 4, "fdrp");
    EXPECT_EQ(block->Byte(4), 'f');
    EXPECT_EQ(block->Byte(7), 'p');
    EXPECT_EQ(block->UInt32Value(4), 0x70726466u);   // little-endian read of big-endian bytes
    pluginkit::OSTypeMBS(block, 10, "ab");
    // The explicit length 4 keeps the two zero bytes that pad the short code; without it the
    // string would end after \"ab\".
    EXPECT_EQ(pluginkit::OSTypeMBS(block, 10), std::string("ab\0\0", 4));
    EXPECT_THROW(pluginkit::OSTypeMBS(nullptr, 0, "abcd"), fw::NilObjectException);

    TempDir t;
    WriteFile(t / "file", "x");
    auto item = t.Item("file");
    carbon::FSSpec spec{};
    ASSERT_EQ(carbon::FSMakeFSSpec(static_cast<int16_t>(item->MacVRefNum()), item->MacDirID(), "file", &spec), 0);
    // The spec starts at offset 2 rather than 0, so reading it back also proves that the offset is
    // honoured.
    auto specBlock = fw::NewMemoryBlock(2 + static_cast<int64_t>(sizeof spec));
    specBlock->CopyFrom(2, &spec, sizeof spec);
    auto back = pluginkit::FSSpecMBS(specBlock, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NativePath(), t / "file");
}

TEST(FolderItemMBS, TimeZoneOffsetFollowsTheZone)
{
    struct Row {
        const char* tz;
        int32_t seconds;
    } rows[] = {{"UTC", 0}, {"<+03>-3", 3 * 3600}, {"<-0530>5:30", -(5 * 3600 + 1800)}};
    // POSIX zone strings count hours west of Greenwich as positive: \"<+03>-3\" is three hours
    // east, 10800 seconds, and \"<-0530>5:30\" is -19800. The C library keeps the zone it last
    // read, hence tzset after each change and once more after the loop.
    for (const auto& r : rows) {
        testfs::ScopedEnv zone("TZ", r.tz);
        ::tzset();
        EXPECT_EQ(pluginkit::TimeZoneMBS().GmtDeltaTotalseconds(), r.seconds) << r.tz;
    }
    ::tzset();
}
