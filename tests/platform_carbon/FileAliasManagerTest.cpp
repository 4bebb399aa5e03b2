/*
 * Checks that an alias finds its target again after a rename, a replacement or a move of the whole
 * tree, and that malformed records and handles are answered with error codes. RefOf turns a path
 * into a reference, the FSNewAlias calls store an alias in a handle, and FSResolveAlias leads back
 * to a reference that PathOf makes readable. The test owns the handle and releases it with
 * DisposeHandle.
 */
#include <gtest/gtest.h>

#include "platform/carbon/AliasManager.h"
#include "support/FileFixture.h"

using namespace carbon;

namespace {
FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(path, &ref), noErr) << path;
    return ref;
}
std::string PathOf(const FSRef& ref)
{
    std::string p;
    FSRefMakePath(&ref, p);
    return p;
}
}   // namespace

TEST(FileAliasManagerTest, MinimalAliasFindsARenameInPlaceAndReportsTheChange)
{
    testfs::TempDir t;
    t.File("target", "t");
    FSRef target = RefOf(t / "target");
    AliasHandle alias = 0;
    ASSERT_EQ(FSNewAliasMinimal(&target, &alias), noErr);
    FSRef out{};
    // Starting from true shows that the call itself writes false.
    bool changed = true;
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), noErr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PathOf(out), t / "target");

    // A rename keeps the inode, so the target is still the same item under another name.
    ASSERT_EQ(::rename((t / "target").c_str(), (t / "moved name").c_str()), 0);
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), noErr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(PathOf(out), t / "moved name");

    // Another file taking the old name is not mistaken for the target while the target is found.
    t.File("target", "another");
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), noErr);
    EXPECT_EQ(PathOf(out), t / "moved name");

    // Gone, the target is the file now under the name it was recorded with.
    ASSERT_EQ(::unlink((t / "moved name").c_str()), 0);
    // Earlier calls left this true, so it is reset to prove that the next one sets it.
    changed = false;
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), noErr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(PathOf(out), t / "target");

    ASSERT_EQ(::unlink((t / "target").c_str()), 0);
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), fnfErr);
    DisposeHandle(alias);
    // A disposed handle is told apart from a target that cannot be found, which gave fnfErr above.
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), nilHandleErr);
}

TEST(FileAliasManagerTest, RelativeAliasFollowsAMovedTree)
{
    testfs::TempDir t;
    t.Dir("tree");
    t.File("tree/from");
    t.Dir("tree/sub");
    t.File("tree/sub/target");
    FSRef from = RefOf(t / "tree/from");
    FSRef target = RefOf(t / "tree/sub/target");
    AliasHandle alias = 0;
    ASSERT_EQ(FSNewAlias(&from, &target, &alias), noErr);
    ASSERT_EQ(::rename((t / "tree").c_str(), (t / "tree2").c_str()), 0);
    FSRef newFrom = RefOf(t / "tree2/from");
    FSRef out{};
    bool changed = false;
    // Without a starting item the target is not found, since "tree" no longer exists.
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &out, &changed), fnfErr);
    // The way from "from" to "sub/target" is the same inside "tree2", so the new starting item
    // leads there.
    ASSERT_EQ(FSResolveAlias(&newFrom, alias, &out, &changed), noErr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(PathOf(out), t / "tree2/sub/target");
    DisposeHandle(alias);
}

TEST(FileAliasManagerTest, GarbageRecordsAndHandlesAreRefused)
{
    // The last record has a readable start, 40 zero bytes and a path, so a plausible look is not
    // enough.
    for (const std::string& bytes : {std::string(), std::string("junk"), std::string(200, '\xff'),
                                     std::string("TVAM") + std::string(40, '\0') + "/x"}) {
        AliasHandle h = NewHandleFromBytes(bytes);
        FSRef out{};
        bool changed = false;
        // These handles are valid and only their content is bad, hence paramErr and not
        // nilHandleErr.
        EXPECT_EQ(FSResolveAlias(nullptr, h, &out, &changed), paramErr);
        DisposeHandle(h);
    }
    EXPECT_EQ(GetHandleSize(987654321), -1);
    EXPECT_EQ(HandleData(987654321), nullptr);
    EXPECT_EQ(HLock(987654321), nilHandleErr);
}
