/*
 * Checks the objects that wrap File Manager records, open forks and alias handles. Besides the
 * wrappers' own methods, the tests look at the raw record bytes, fork numbers and handles
 * underneath, which shows field layout and ownership as well as results. A wrapper given a fork
 * number or a handle releases it when destroyed, so several tests use an inner scope to force that
 * moment. Most failures are told by the return value together with LastError, but a nil object
 * where one is required throws.
 */
#include <gtest/gtest.h>

#include "fs/AliasData.h"
#include "fs/FSCatalogInfo.h"
#include "fs/FSRef.h"
#include "fs/ForkRef.h"
#include "platform/carbon/AliasManager.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "support/FileFixture.h"

using fw::FolderItem;
using fw::MemoryBlock;
using fw::New;
using fw::Ref;

namespace {
// A fork opened directly through the File Manager (the data fork keeps the test
// independent of attribute support).
Ref<ForkRef> OpenDataFork(const std::string& path, bool write = false)
{
    carbon::FSRef ref{};
    EXPECT_EQ(carbon::FSPathMakeRef(path, &ref), carbon::noErr);
    int16_t num = 0;
    // A name of length 0 selects the unnamed fork, which is the data fork.
    EXPECT_EQ(carbon::FSOpenFork(&ref, 0, nullptr, write ? carbon::fsRdWrPerm : carbon::fsRdPerm, &num), carbon::noErr);
    // The ForkRef now owns the number and closes it, so callers just let the object go.
    return New<ForkRef>(num);
}
}   // namespace

TEST(FSCatalogInfoTest, FieldsAtTheirOffsets)
{
    FSCatalogInfo info;
    EXPECT_EQ(info.NodeID(), 0);
    auto perms = info.Permissions();
    EXPECT_EQ(perms->StringValue(), std::string(16, '\0'));

    // -1 sets every bit, so all four bytes of the field, 8 to 11, must read 255.
    info.NodeID(-1);
    EXPECT_EQ(info.NodeID(), -1);
    // This is the record's own memory and not a copy: bytes set through it are what info works on.
    auto record = info.GetFSCatalogInfoStruct();
    for (int i = 8; i < 12; ++i) EXPECT_EQ(record->Byte(i), 255) << i;

    // The block is four bytes longer than the 16-byte field. Bytes 56 to 71 take 1 to 16, and a
    // copy of the full block would put 17 over the 0xAA at 72.
    auto twenty = New<MemoryBlock>(20);
    for (int i = 0; i < 20; ++i) twenty->SetByte(i, static_cast<uint8_t>(i + 1));
    record->SetByte(72, 0xAA);
    info.Permissions(twenty);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(record->Byte(56 + i), i + 1);
    EXPECT_EQ(record->Byte(72), 0xAA) << "the byte after the permissions is left alone";
    EXPECT_EQ(record.get(), info.GetFSCatalogInfoStruct().get());
}

TEST(ForkRefTest, ReadDataTable)
{
    testfs::TempDir t;
    t.File("five", "12345");
    t.File("empty", "");
    struct Case {
        const char* file;
        int32_t offset;
        int bufSize;
        int32_t result;
        std::string bytes;
    } cases[] = {
        {"five", 5, 10, 0, ""},      // at the end
        {"five", 9, 10, 0, ""},      // past the end
        {"five", 2, 10, 3, "345"},   // larger buffer: only the rest
        {"five", 1, 2, 2, "23"},     // smaller buffer: filled
        {"empty", 0, 4, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " @" + std::to_string(c.offset));
        auto fork = OpenDataFork(t / (c.file));
        auto buf = New<MemoryBlock>(c.bufSize);
        EXPECT_EQ(fork->ReadData(c.offset, buf), c.result);
        // Reaching the end of the fork is not an error, whether the read was short or gave
        // nothing.
        EXPECT_EQ(fork->LastError(), 0);
        // Only the bytes reported as read are compared; the rest of the buffer is not looked at.
        EXPECT_EQ(buf->StringValue(0, c.result > 0 ? c.result : 0), c.bytes);
    }
    auto fork = OpenDataFork(t / "five");
    // A failed read answers -1, which keeps 0 for "nothing left here". LastError then tells a bad
    // offset from a nil buffer.
    EXPECT_EQ(fork->ReadData(-1, New<MemoryBlock>(4)), -1);
    EXPECT_EQ(fork->LastError(), carbon::posErr);
    EXPECT_EQ(fork->ReadData(0, nullptr), -1);
    EXPECT_EQ(fork->LastError(), 3);
    auto size = fork->GetSize();
    ASSERT_TRUE(size);
    // The size comes back as a memory block holding a 64-bit integer at offset 0.
    EXPECT_EQ(size->Int64Value(0), 5);
}

TEST(ForkRefTest, WriteDataAndClosing)
{
    testfs::TempDir t;
    t.File("doc", "");
    {
        auto fork = OpenDataFork(t / "doc", true);
        // The refused nil block writes nothing and does not move the position: "abc" still starts
        // the file, and "def" follows where it ended.
        EXPECT_EQ(fork->WriteData(nullptr), 2);
        EXPECT_EQ(fork->LastError(), 2);
        EXPECT_EQ(fork->WriteData(MemoryBlock::FromString("abc")), 0);
        EXPECT_EQ(fork->WriteData(MemoryBlock::FromString("def")), 0);
    }
    EXPECT_EQ(t.Read("doc"), "abcdef");

    // A ForkRef of 0 closes nothing: an unrelated open fork stays usable.
    auto open = OpenDataFork(t / "doc");
    // The number is kept on its own so that the fork can be asked about after its owner is gone.
    const int32_t num = open->GetRefNum();
    {
        ForkRef none(0);
    }
    int64_t size = 0;
    EXPECT_EQ(carbon::FSGetForkSize(static_cast<int16_t>(num), &size), carbon::noErr);
    open.reset();
    EXPECT_EQ(carbon::FSGetForkSize(static_cast<int16_t>(num), &size), carbon::rfNumErr) << "closed by its owner";
}

TEST(AliasDataTest, FlattenedBytesResolveToTheSameItem)
{
    testfs::TempDir t;
    t.File("target");
    auto target = New<FSRef>(New<FolderItem>(t / "target"));
    AliasData made(target, nullptr);
    EXPECT_EQ(made.LastError(), 0);
    // Built from the bytes alone, so everything needed to find the target must be in them.
    AliasData copy(made.GetData());
    bool changed = false;
    auto resolved = copy.Resolve(changed);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->GetFolderItem()->NativePath(), t / "target");

    // The constructor takes any bytes without complaint; that they are no alias comes out only in
    // Resolve.
    AliasData junk(std::string("any bytes at all"));
    EXPECT_FALSE(junk.Resolve(changed));
    EXPECT_EQ(junk.LastError(), carbon::paramErr);
}

TEST(AliasDataTest, MissingHandleOrStartingPoint)
{
    // The cast picks the constructor that takes a handle, as a bare 0 could also be a null
    // pointer.
    AliasData none(static_cast<int64_t>(0));
    // Starts as true so that a Resolve that cleared it on failure would be noticed.
    bool changed = true;
    EXPECT_FALSE(none.Resolve(changed));
    EXPECT_EQ(none.LastError(), 2);
    EXPECT_TRUE(changed) << "out-parameter left as it was";
    EXPECT_THROW(none.GetData(), fw::NilObjectException);

    AliasData some(std::string("x"));
    // Resolving from a starting point needs one: nil gives error 2, although making an alias above
    // accepts nil in that place.
    EXPECT_FALSE(some.Resolve(nullptr, changed));
    EXPECT_EQ(some.LastError(), 2);

    EXPECT_THROW(AliasData(nullptr, nullptr), fw::NilObjectException);
    Ref<MemoryBlock> noBlock;
    EXPECT_THROW(AliasData(New<FSRef>(noBlock), nullptr), fw::NilObjectException);
}

TEST(AliasDataTest, TheHandleIsDisposedWithTheObject)
{
    int64_t handle = 0;
    {
        AliasData a(std::string("record bytes"));
        handle = a.Handle();
        EXPECT_TRUE(carbon::IsValidHandle(handle));
        EXPECT_EQ(a.GetData(), "record bytes");
    }
    EXPECT_FALSE(carbon::IsValidHandle(handle));

    // The constructor takes over a handle made elsewhere, so whoever passes one in must not
    // dispose of it again.
    int64_t adopted = carbon::NewHandleFromBytes("adopted");
    {
        AliasData b(adopted);
    }
    EXPECT_FALSE(carbon::IsValidHandle(adopted));
}
