#include <gtest/gtest.h>

#include <cstdio>

#include "support/FileFixture.h"
#include "platform/pluginkit/MacAliasMBS.h"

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

TEST(MacAliasMBS, DoesNotTakeAnotherFileThatReusedTheName)
{
    TempDir t;
    WriteFile(t / "a", "first");
    pluginkit::MacAliasMBS alias;
    ASSERT_EQ(alias.Create(nullptr, t.Item("a")), 0);
    // Keep the old inode alive elsewhere so the new file cannot get its number.
    testfs::MakeDir(t / "elsewhere");
    ASSERT_EQ(std::rename((t / "a").c_str(), (t / "elsewhere/a").c_str()), 0);
    WriteFile(t / "a", "second");
    EXPECT_FALSE(alias.Resolve(nullptr, 0));
}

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
