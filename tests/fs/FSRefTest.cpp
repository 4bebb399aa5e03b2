/*
 * Makes file references from folder items, raw blocks, volume numbers and directory numbers, and
 * checks that they lead back to the right object on disk. Results are compared by path or name,
 * and in the first case also by device and inode. Failures are expected in two forms, an exception
 * or a status that the reference keeps for LastError. Later cases start from a reference to reach
 * catalog data, permissions, the resource fork, aliases and URLs. Several rename or remove the
 * file after the reference is made, which shows that it follows the object and not the path.
 */
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "cf/CFBundle.h"
#include "cf/CFURL.h"
#include "fs/AliasData.h"
#include "fs/FSCatalogInfo.h"
#include "fs/FSRef.h"
#include "fs/FSRefURL.h"
#include "fs/ForkRef.h"
#include "platform/carbon/FileManager.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/MemoryBlock.h"
#include "support/FileFixture.h"

using fw::FolderItem;
using fw::MemoryBlock;
using fw::New;
using fw::Ref;

namespace {

// Turns the exception of the constructor into a number that a test can compare, with 0 for
// success. An exception of another type is not caught here and fails the test.
int32_t ErrorOfConstructing(const Ref<FolderItem>& item)
{
    try {
        FSRef ref(item);
        return 0;
    } catch (const FSRefException& e) {
        return e.Error();
    }
}

// Makes the 80 reference bytes with the low-level call instead of an FSRef, so a test holds the
// block itself and can change it later. The check is an EXPECT because the ASSERT macros cannot be
// used in a function that returns a value.
Ref<MemoryBlock> BlockFor(const std::string& path)
{
    carbon::FSRef r{};
    EXPECT_EQ(carbon::FSPathMakeRef(path, &r), carbon::noErr) << path;
    auto block = New<MemoryBlock>(80);
    block->CopyFrom(0, r.hidden, 80);
    return block;
}

// Support depends on the file system under the temporary folder, so the probe sets a real
// attribute. Flag 0 lets it create or replace the value.
bool XattrsWork(const std::string& path) { return ::lsetxattr(path.c_str(), "user.trovex.probe", "1", 1, 0) == 0; }

}   // namespace

TEST(FSRefTest, FolderItemToReferenceAndBackForOddNames)
{
    testfs::TempDir t;
    t.Dir("sub dir");
    // The names cover a colon, which separates parts in classic Mac paths, a byte that is invalid
    // in UTF-8, a four-byte character and a line feed. Their bytes have to come back unchanged.
    for (const std::string& name : {std::string("plain"), std::string("colon:name"), std::string("raw\xff"),
                                    std::string("\xf0\x9f\x98\x80 smile"), std::string("new\nline")}) {
        SCOPED_TRACE(name);
        t.File("sub dir/" + name, "x");
        auto item = New<FolderItem>(t / ("sub dir/" + name));
        FSRef ref(item);
        ASSERT_TRUE(ref.GetFSRefStruct());
        auto back = ref.GetFolderItem();
        ASSERT_TRUE(back) << ref.LastError();
        EXPECT_EQ(ref.LastError(), 0);
        EXPECT_EQ(back->Name(), name);
        // An equal name could still belong to another file; device and inode together identify the
        // object.
        EXPECT_EQ(back->DeviceNumber(), item->DeviceNumber());
        EXPECT_EQ(back->InodeNumber(), item->InodeNumber());
    }
    t.Link(t / "sub dir", "link to dir");
    FSRef link(New<FolderItem>(t / "link to dir"));
    auto back = link.GetFolderItem();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Alias()) << "the link itself, not its target";
    EXPECT_EQ(back->NativePath(), t / "link to dir");
}

TEST(FSRefTest, ConstructorRaisesForNilAndMissingItems)
{
    testfs::TempDir t;
    // A nil item and an absent one raise the same code, so a caller cannot tell them apart by it.
    EXPECT_EQ(ErrorOfConstructing(nullptr), 2);
    EXPECT_EQ(ErrorOfConstructing(New<FolderItem>(t / "absent")), 2);
    EXPECT_EQ(ErrorOfConstructing(New<FolderItem>(t.path())), 0);
    try {
        // This constructor takes a volume number. If it does not raise, the next line fails the
        // test.
        FSRef ref(static_cast<int32_t>(12345));
        FAIL() << "no volume has that number";
    } catch (const FSRefException& e) {
        EXPECT_EQ(e.Error(), carbon::nsvErr);
    }
}

TEST(FSRefTest, VolumeRootsComeBackAsTheVolume)
{
    auto root = fw::Volume(0);
    // The root is reached by two routes, once from its item and once from its volume number, and
    // both have to end at the same path.
    FSRef fromItem(root);
    FSRef fromNumber(root->MacVRefNum());
    auto a = fromItem.GetFolderItem();
    auto b = fromNumber.GetFolderItem();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->NativePath(), "/");
    EXPECT_EQ(b->NativePath(), "/");
    EXPECT_EQ(fromItem.LastError(), 0);
}

TEST(FSRefTest, DirectoryIdentifierConstructorFindsTheFolder)
{
    testfs::TempDir t;
    t.Dir("holder");
    t.File("holder/doc");
    auto doc = New<FolderItem>(t / "holder/doc");
    // Both numbers come from the file, yet the reference names the folder around it: the directory
    // number of holder/doc leads to holder.
    FSRef folder(doc->MacVRefNum(), doc->MacDirID());
    auto back = folder.GetFolderItem();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NativePath(), t / "holder");
}

TEST(FSRefTest, GetFolderItemReportsMissingItemsAndUnlistedVolumes)
{
    testfs::TempDir t;
    t.File("gone");
    // The reference is made while the file still exists, so the failure comes from the later
    // lookup and not from construction.
    FSRef ref(BlockFor(t / "gone"));
    ASSERT_EQ(::unlink((t / "gone").c_str()), 0);
    EXPECT_FALSE(ref.GetFolderItem());
    EXPECT_EQ(ref.LastError(), -43);

    struct stat st;
    if (::stat("/proc/self/status", &st) != 0) GTEST_SKIP() << "no /proc here";
    // This file exists, as the stat above showed, so the different code concerns its volume and
    // not a missing item.
    FSRef proc(BlockFor("/proc/self/status"));
    EXPECT_FALSE(proc.GetFolderItem());
    EXPECT_EQ(proc.LastError(), -35);
}

TEST(FSRefTest, WithoutABlockNothingIsCalled)
{
    // The typed empty Ref selects the constructor that takes a block. That one accepts nil, while
    // the one for items raises an exception.
    Ref<MemoryBlock> none;
    FSRef ref(none);
    EXPECT_FALSE(ref.GetFSRefStruct());
    EXPECT_FALSE(ref.GetFolderItem());
    EXPECT_EQ(ref.LastError(), 3);
    EXPECT_FALSE(ref.OpenResFork(false));
    EXPECT_EQ(ref.DeleteResourceFork(), 3);
    // Catalog info raises for a nil block, where the calls above return nil or the status 3.
    EXPECT_THROW(ref.GetCatalogInfo(carbon::kFSCatInfoNodeID), fw::NilObjectException);
}

TEST(FSRefTest, TheBlockIsSharedNotCopied)
{
    testfs::TempDir t;
    t.File("a");
    t.File("b");
    auto block = BlockFor(t / "a");
    FSRef ref(block);
    EXPECT_EQ(ref.GetFSRefStruct().get(), block.get());
    auto other = BlockFor(t / "b");
    // Overwriting the bytes in place makes the existing reference name the other file. A caller
    // that reuses a block therefore changes the reference made from it.
    block->CopyFrom(0, *other, 0, 80);
    EXPECT_EQ(ref.GetFolderItem()->Name(), "b");
}

TEST(FSRefTest, CatalogInfoAndPermissions)
{
    testfs::TempDir t;
    t.File("doc");
    t.File("other");
    ::chmod((t / "doc").c_str(), 0640);
    ::chmod((t / "other").c_str(), 0600);
    auto doc = New<FolderItem>(t / "doc");
    FSRef ref(doc);
    auto info = ref.GetCatalogInfo(carbon::kFSCatInfoNodeID);
    // The catalog holds a 32-bit number while an inode number can be wider, so the expected value
    // is folded to 32 bits first.
    EXPECT_EQ(static_cast<uint32_t>(info->NodeID()), fw::fsys::FoldID(doc->NodeID()));
    auto perms = ref.GetPermissions();
    ASSERT_EQ(perms->Size(), 16);
    // The mode is the 16-bit value at offset 10. The mask drops the file type bits and leaves the
    // permissions.
    EXPECT_EQ(perms->UShort(10) & 0777, 0640);

    FSRef other(New<FolderItem>(t / "other"));
    EXPECT_EQ(other.CopyPermissions(fw::New<FSRef>(doc)), 0);
    struct stat st;
    ASSERT_EQ(::stat((t / "other").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A source holding an error from an earlier operation passes it on and changes nothing.
    auto failing = fw::New<FSRef>(New<FolderItem>(t / "doc"));
    // No fork was ever made for this file, so the delete fails and leaves its status in the
    // source. The other file then goes back to 0600, since a copy made in spite of the error would
    // show as 0640.
    int32_t status = failing->DeleteResourceFork();
    ASSERT_NE(status, 0);
    ::chmod((t / "other").c_str(), 0600);
    EXPECT_EQ(other.CopyPermissions(failing), status);
    ASSERT_EQ(::stat((t / "other").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The two setters treat nil differently: this one returns the status 3, the next one raises.
    EXPECT_EQ(ref.SetCatalogInfo(nullptr, carbon::kFSCatInfoPermissions), 3);
    EXPECT_THROW(ref.SetPermissions(nullptr), fw::NilObjectException);
}

TEST(FSRefTest, ResourceForkOpenedForReadingOrWriting)
{
    testfs::TempDir t;
    t.File("doc", "data");
    t.Dir("folder");
    if (!XattrsWork(t / "doc")) GTEST_SKIP() << "no user attributes";
    EXPECT_EQ(CarbonFileSystem::GetResForkName(), "RESOURCE_FORK");
    EXPECT_EQ(CarbonFileSystem::LastError(), 0);
    FSRef ref(New<FolderItem>(t / "doc"));
    // The file has no fork yet, so opening for writing has to create one.
    auto writer = ref.OpenResFork(true);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->WriteData(MemoryBlock::FromString("fork!")), 0);
    // The writer is released before the reader opens, so the size below is that of the stored
    // fork.
    writer.reset();
    auto reader = ref.OpenResFork(false);
    ASSERT_TRUE(reader);
    auto size = reader->GetSize();
    ASSERT_TRUE(size);
    // The size arrives as a block of 8 bytes holding one 64-bit number, here 5 for the five bytes
    // of the text.
    EXPECT_EQ(size->Size(), 8);
    EXPECT_EQ(size->Int64Value(0), 5);
    EXPECT_NE(reader->WriteData(MemoryBlock::FromString("no")), 0);   // opened for reading only
    reader.reset();
    EXPECT_EQ(ref.DeleteResourceFork(), 0);

    FSRef folder(New<FolderItem>(t / "folder"));
    EXPECT_FALSE(folder.OpenResFork(false));
    EXPECT_NE(folder.LastError(), 0);
}

TEST(FSRefTest, AliasOfAReferenceResolvesAfterARenameInPlace)
{
    testfs::TempDir t;
    t.File("before");
    t.File("start");
    auto target = fw::New<FSRef>(New<FolderItem>(t / "before"));
    auto alias = target->GetAlias(nullptr);
    ASSERT_TRUE(alias);
    // A rename within one folder keeps the inode, which lets the alias still find the file. The
    // flag starts as false, so a true value has to come from Resolve.
    ASSERT_EQ(::rename((t / "before").c_str(), (t / "after").c_str()), 0);
    bool changed = false;
    auto resolved = alias->Resolve(changed);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(changed);
    EXPECT_EQ(resolved->GetFolderItem()->NativePath(), t / "after");

    // The reference was made before the rename and still works as the target here.
    auto relative = target->GetAlias(fw::New<FSRef>(New<FolderItem>(t / "start")));
    EXPECT_NE(relative->GetData(), alias->GetData());   // made relative to the starting point
}

TEST(FSRefTest, URLsFromReferencesAndItemsAndBack)
{
    testfs::TempDir t;
    t.File("report.txt", "x");
    const std::string rawName = t / "odd\xffname";   // not valid UTF-8
    t.File("odd\xffname", "x");
    // The count is taken before the inner block. The Refs made there are released at its end, so
    // an equal count afterwards shows that no conversion kept an object alive.
    const CFIndex live = CFLiveObjectCount();
    {
        auto ref = New<FSRef>(New<FolderItem>(t / "report.txt"));
        auto url = FSRefURL::NewCFURL(ref);
        EXPECT_EQ(url->PathBytes(), t / "report.txt");
        auto again = FSRefURL::GetFSRef(url);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetFolderItem()->NativePath(), t / "report.txt");

        auto fromItem = FSRefURL::CFURLFromFolderItem(New<FolderItem>(rawName));
        EXPECT_EQ(fromItem->PathBytes(), rawName);
        EXPECT_EQ(fromItem->GetFolderItem()->NativePath(), rawName);
        // A count of 1 means that this Ref is the one owner and the conversion left no extra
        // retain.
        EXPECT_EQ(fromItem->GetRetainCount(), 1);

        // The reference keeps naming the file after it is renamed in place.
        ASSERT_EQ(::rename((t / "report.txt").c_str(), (t / "renamed.txt").c_str()), 0);
        EXPECT_EQ(FSRefURL::NewCFURL(ref)->PathBytes(), t / "renamed.txt");

        // A URL can name a file that does not exist, but a reference cannot, so the conversion
        // gives nil without raising.
        auto missing = fw::New<CFURL>(t / "gone", 0, false);
        EXPECT_FALSE(FSRefURL::GetFSRef(missing));
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(FSRefTest, URLConversionsRaiseForNilAndMissingItems)
{
    testfs::TempDir t;
    EXPECT_THROW(FSRefURL::CFURLFromFolderItem(New<FolderItem>(t / "absent")), FSRefException);
    EXPECT_THROW(FSRefURL::CFURLFromFolderItem(nullptr), FSRefException);
    EXPECT_THROW(FSRefURL::CFBundleFromFolderItem(New<FolderItem>(t / "absent")), FSRefException);
    // A nil reference raises an exception that names the class and method, while a reference
    // without a block, tested below, raises a different type.
    try {
        FSRefURL::NewCFURL(nullptr);
        FAIL();
    } catch (CFNilObjectException& e) {
        EXPECT_EQ(e.ClassName, "CFURL");
        EXPECT_EQ(e.MethodName, "Constructor");
    }
    EXPECT_THROW(FSRefURL::NewCFURL(New<FSRef>(Ref<MemoryBlock>())), fw::NilObjectException);

    t.Dir("P.bundle");
    t.Dir("P.bundle/Contents");
    t.Dir("P.bundle/Contents/PlugIns");
    t.File("P.bundle/Contents/PlugIns/A.bundle", "x");
    auto bundle = FSRefURL::CFBundleFromFolderItem(New<FolderItem>(t / "P.bundle"));
    auto plugins = bundle->GetPlugins("bundle");
    // An upper bound of 0 means exactly one element. The plug-in is a plain file here, so it is
    // found by its extension and need not be a folder.
    ASSERT_EQ(plugins.Ubound(), 0);
    EXPECT_EQ(plugins[0]->Name(), "A.bundle");
}
