/*
 * Exercises file items and the streams they open on real files in a temp folder: reading lines,
 * creating text, binary numbers, resource forks and a full disk. An item that cannot open or
 * create a stream returns null and keeps the reason in its LastErrorCode. Text and binary streams
 * are closed before the bytes on disk are compared. The fork tests also hand altered or hand-built
 * bytes straight to the parser.
 */
#include <gtest/gtest.h>

#include "platform/fw/files/BinaryStream.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/files/TextStreams.h"
#include "support/FileFixture.h"

using fw::FolderItem;
using fw::New;
using fw::ResourceFork;

TEST(StreamTest, ReadLineEndsAtCRLFAndCRLF)
{
    testfs::TempDir t;
    // The run after "four" holds two line ends: the first \r closes "four", and the \r\n pair
    // closes an empty line, hence the "" before "last".
    t.File("lines", "one\rtwo\nthree\r\nfour\r\r\nlast");
    auto in = New<FolderItem>(t / "lines")->OpenAsTextFile();
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    while (!in->EndOfFile()) lines.push_back(in->ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
    // Reading past the end yields an empty line as well, so only EndOfFile tells it from a blank
    // line in the file.
    EXPECT_EQ(in->ReadLine(), "");
}

TEST(StreamTest, ReadAllAfterALineAndAcrossBufferBoundaries)
{
    testfs::TempDir t;
    std::string big(200000, 'x');
    // With the five bytes of "head\n" in front, the pair lies at file offsets 100004 and 100005.
    // ReadAll has to return it unchanged, since only ReadLine takes line ends as separators.
    big[99999] = '\r';
    big[100000] = '\n';
    t.File("big", "head\n" + big);
    auto in = New<FolderItem>(t / "big")->OpenAsTextFile();
    EXPECT_EQ(in->ReadLine(), "head");
    EXPECT_EQ(in->ReadAll(), big);
    EXPECT_TRUE(in->EndOfFile());
}

TEST(StreamTest, CreateTextFileReplacesAFileButNeverWritesThroughALink)
{
    testfs::TempDir t;
    t.File("existing", "old old old");
    t.File("target", "precious");
    t.Link(t / "target", "link");
    auto item = New<FolderItem>(t / "existing");
    auto out = item->CreateTextFile();
    ASSERT_TRUE(out);
    out->WriteLine("a");
    out->Write("b");
    out->Close();
    EXPECT_EQ(t.Read("existing"), "a\nb");

    auto link = New<FolderItem>(t / "link");
    EXPECT_FALSE(link->CreateTextFile());
    EXPECT_NE(link->LastErrorCode(), 0);
    EXPECT_EQ(t.Read("target"), "precious");

    auto inMissingFolder = New<FolderItem>(t / "no/such/file");
    EXPECT_FALSE(inMissingFolder->CreateTextFile());
    EXPECT_EQ(inMissingFolder->LastErrorCode(), fw::FileError::kDestDoesNotExist);
}

// The exclusive form makes only what is not there: whatever holds the name stays as it was.
TEST(StreamTest, CreateTextFileExclusiveNeverReplaces)
{
    testfs::TempDir t;
    t.File("existing", "old");
    t.File("target", "precious");
    t.Link(t / "target", "link");
    t.Link(t / "nowhere", "dangling");
    t.Dir("folder");
    struct Case {
        std::string rel;
        bool made;
        int32_t error;
    } cases[] = {
        {"fresh", true, 0},
        {"n\xff\xfe", true, 0},   // a name that is not UTF-8
        {"existing", false, fw::FileError::kDuplicateName},
        {"link", false, fw::FileError::kDuplicateName},
        {"dangling", false, fw::FileError::kDuplicateName},
        {"folder", false, fw::FileError::kDuplicateName},
        {"no/such", false, fw::FileError::kDestDoesNotExist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        // Taken anew for each row, because the rows that succeed add files to the folder.
        const auto before = testfs::Snap(t.path());
        auto item = New<FolderItem>(t / c.rel);
        auto out = item->CreateTextFileExclusive();
        EXPECT_EQ(static_cast<bool>(out), c.made);
        EXPECT_EQ(item->LastErrorCode(), c.error);
        if (out) {
            out->Write("x");
            out->Close();
            EXPECT_EQ(t.Read(c.rel), "x");
        } else {
            EXPECT_EQ(testfs::Diff(before, testfs::Snap(t.path())), "");
        }
    }
    // A create that followed the dangling link would have made its target.
    EXPECT_FALSE(testfs::Exists(t / "nowhere"));
}

TEST(StreamTest, BinaryNumbersInBothByteOrders)
{
    testfs::TempDir t;
    auto item = New<FolderItem>(t / "bin");
    auto s = item->CreateBinaryFile();
    ASSERT_TRUE(s);
    s->WriteLong(0x01020304);
    // The byte order may change between writes: the long above goes out high byte first, while
    // 0x0506 is stored as 06 05.
    s->LittleEndian = true;
    s->WriteShort(0x0506);
    s->WriteDouble(2.5);
    s->WritePString("pascal");
    // A Pascal string is a length byte and its characters, so "pascal" takes 7 bytes and the total
    // is 21.
    EXPECT_EQ(s->Position(), 4 + 2 + 8 + 7);
    s->Close();
    EXPECT_EQ(t.Read("bin").substr(0, 6), std::string("\x01\x02\x03\x04\x06\x05", 6));

    auto r = item->OpenAsBinaryFile(false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Length(), 21);
    EXPECT_EQ(r->ReadLong(), 0x01020304);
    r->LittleEndian = true;
    EXPECT_EQ(r->ReadShort(), 0x0506);
    EXPECT_DOUBLE_EQ(r->ReadDouble(), 2.5);
    EXPECT_EQ(r->ReadPString(), "pascal");
    EXPECT_TRUE(r->EndOfFile());
    EXPECT_EQ(r->Read(10), "");
    // From offset 2 only 21 - 2 = 19 bytes remain, so a request for 100 comes back short.
    r->Position(2);
    EXPECT_EQ(r->Read(100).size(), 19u);
    r->Write("x");   // read only
    EXPECT_NE(r->LastErrorCode(), 0);
}

TEST(StreamTest, ResourceForkRoundTripThroughTheAttribute)
{
    testfs::TempDir t;
    auto item = New<FolderItem>(t / "prefs");
    auto fork = item->CreateResourceFork("PrefsFile");
    if (!fork) GTEST_SKIP() << "no user attributes here (code " << item->LastErrorCode() << ")";
    fork->AddResource("TRVX", "Ownr", 128, "Owner ID");
    fork->AddResource(std::string("\x05hello", 6), "STR ", 129, "Greeting");
    fork->AddResource("second", "STR ", 130, "");
    // Same type and ID as the line before, so data and name are both replaced and the "STR " count
    // stays at 2.
    fork->AddResource("replaced", "STR ", 130, "Named now");
    fork->Close();

    auto again = item->OpenResourceFork();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetResource("Ownr", 128), "TRVX");
    EXPECT_EQ(again->GetNamedResource("STR ", "Greeting"), std::string("\x05hello", 6));
    EXPECT_EQ(again->ResourceCount("STR "), 2);
    // Indexes start at 0 and IDs are the caller's own numbers: index 1 is the second "STR "
    // resource, ID 130.
    EXPECT_EQ(again->ResourceID("STR ", 1), 130);
    EXPECT_EQ(again->ResourceName("STR ", 1), "Named now");
    EXPECT_EQ(again->GetResource("STR ", 130), "replaced");
    EXPECT_EQ(again->TypeCount(), 2);
    EXPECT_EQ(again->GetResource("STR ", 999), "");
    again->RemoveResource("STR ");
    // A fresh item sees the removal although the fork above is still open, so the removal must
    // reach the file without a Close.
    EXPECT_EQ(New<FolderItem>(t / "prefs")->OpenResourceFork()->ResourceCount("STR "), 0);
}

TEST(StreamTest, DamagedForksAreRefusedNotReadOutOfBounds)
{
    std::vector<ResourceFork::Resource> res = {{"alis", 0, "Created by Trovex", 0, std::string(300, 'a')},
                                               {"STR ", 128, "", 0, "xyz"}};
    std::string good = ResourceFork::Serialize(res);
    std::vector<ResourceFork::Resource> parsed;
    ASSERT_TRUE(ResourceFork::Parse(good, parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].name, "Created by Trovex");
    EXPECT_EQ(parsed[0].data, std::string(300, 'a'));

    // Alters one byte of a copy, so a row built with it differs from the good fork in a single
    // field.
    auto corrupt = [&](size_t at, char v) {
        std::string b = good;
        b[at] = v;
        return b;
    };
    // Start of the map: 256 bytes come before the data, then each resource's 4-byte length and its
    // data, 4 + 300 and 4 + 3, which gives 567.
    const size_t mapOff = 256 + 4 + 300 + 4 + 3;
    // The fields are big-endian: 0x7f in the first byte makes a 4-byte one at least 2,130,706,432
    // and a 2-byte one at least 32,512.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated header", good.substr(0, 10)},
        {"truncated map", good.substr(0, good.size() - 5)},
        {"data offset beyond end", corrupt(0, '\x7f')},
        {"map offset beyond end", corrupt(4, '\x7f')},
        {"type list offset beyond map", corrupt(mapOff + 24, '\x7f')},
        {"huge type count", corrupt(mapOff + 28, '\x40')},
        {"resource data length beyond data", corrupt(256, '\x7f')},
    };
    for (const auto& c : cases) EXPECT_FALSE(ResourceFork::Parse(c.bytes, parsed)) << c.what;
}

TEST(StreamTest, AppleDoubleSidecarIsRead)
{
    testfs::TempDir t;
    std::string fork = ResourceFork::Serialize({{"vers", 1, "", 0, "1.0"}});
    // The length is passed because the bytes contain zeros, at which a plain literal would end.
    // The header adds up to 8 + 16 + 2 + 12 = 38 bytes, the offset its entry gives.
    std::string ad("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    ad += std::string(16, '\0');
    ad += std::string("\x00\x01", 2);           // one entry
    ad += std::string("\x00\x00\x00\x02", 4);   // id 2: resource fork
    ad += std::string("\x00\x00\x00\x26", 4);   // offset 38
    uint32_t len = static_cast<uint32_t>(fork.size());
    ad += std::string{static_cast<char>(len >> 24), static_cast<char>(len >> 16), static_cast<char>(len >> 8),
                      static_cast<char>(len)};
    ad += fork;
    t.File("doc", "data");
    t.File("._doc", ad);
    auto opened = New<FolderItem>(t / "doc")->OpenResourceFork();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetResource("vers", 1), "1.0");

    std::string bad = ad;
    // The entry's ID starts at byte 26 and its offset at byte 30, so this is the high byte of the
    // offset.
    bad[30] = '\x7f';   // offset far past the end
    std::string out;
    EXPECT_FALSE(ResourceFork::FromAppleDouble(bad, out));
}

TEST(StreamTest, AFullDiskIsReportedAndLeavesNoPartialCopy)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    t.Dir("small");
    t.File("source", std::string(512 * 1024, 's'));
    const std::string small = t / "small";
    const std::string source = t / "source";
    if (!testfs::MountTmpfs(small, "size=128k")) return testfs::SkipInChild("tmpfs cannot be mounted here");

    auto item = New<FolderItem>(small + "/text");
    auto out = item->CreateTextFile();
    ASSERT_TRUE(out);
    // 64 writes of 8 KiB make 512 KiB, four times what the tmpfs holds. The error is asked for
    // after Close, when no text can still be waiting in a buffer.
    for (int i = 0; i < 64; ++i) out->Write(std::string(8192, 'x'));
    out->Close();
    EXPECT_EQ(out->LastErrorCode(), fw::FileError::kDiskFull);
    EXPECT_EQ(item->LastErrorCode(), fw::FileError::kDiskFull);
    // Frees the space again, so that the next part meets a disk it fills by itself.
    item->Delete();

    auto bin = New<FolderItem>(small + "/bin")->CreateBinaryFile();
    ASSERT_TRUE(bin);
    bin->Write(std::string(512 * 1024, 'b'));
    EXPECT_EQ(bin->LastErrorCode(), fw::FileError::kDiskFull);
    bin->Close();
    New<FolderItem>(small + "/bin")->Delete();

    auto src = New<FolderItem>(source);
    src->CopyFileTo(New<FolderItem>(small));
    EXPECT_EQ(src->LastErrorCode(), fw::FileError::kDiskFull);
    EXPECT_FALSE(New<FolderItem>(small + "/source")->Exists());   // no partial copy left
}
