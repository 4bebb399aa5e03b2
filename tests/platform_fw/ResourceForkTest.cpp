/*
 * Checks the parsing of resource forks and the reading of a fork from the "._" sidecar beside a
 * file, with a bound on the data produced and on the bytes read. Generated forks go straight to
 * Parse, which must refuse the ones that share lists or blocks and accept a large one that does
 * not. Sidecars are laid out on disk by hand and opened through FolderItem, while the process's
 * read counter is taken before and after.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "support/FileFixture.h"
#include "support/ForkBytes.h"

using fw::FolderItem;
using fw::New;
using fw::ResourceFork;

namespace {

// Adds up the data of the parsed resources. Compared with the size of the fork, it shows whether
// blocks were copied more than once.
size_t DataBytes(const std::vector<ResourceFork::Resource>& resources)
{
    size_t n = 0;
    for (const auto& r : resources) n += r.data.size();
    return n;
}

// The bytes this process has read from files so far (the kernel's count).
uint64_t BytesReadSoFar()
{
    // The counter covers read calls of the whole process, also those served from the page cache,
    // so a file written a moment ago still counts.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // Extraction splits at white space, so the key keeps its colon.
    while (io >> key >> value)
        if (key == "rchar:") return value;
    ADD_FAILURE() << "no read count in /proc/self/io";
    return 0;
}

constexpr uint64_t kMiB = 1u << 20;

}   // namespace

// A few kilobytes whose type entries name one reference list, or whose references name one
// data block, would expand into a copy per pair: such forks are refused.
TEST(ResourceForkTest, ForksThatShareListsOrBlocksAreRefused)
{
    struct Case {
        const char* what;
        // listStride is the step from one type's list to the next, counted in references: 0 puts
        // them on one list, 1 makes lists of 50 overlap, and a step equal to refs keeps them
        // apart.
        size_t types, refs, listStride;
        bool oneBlock;
        size_t blockSize;
    };
    // In the first row 100 types times 100 references times 2000 bytes would give 20,000,000 bytes
    // from a fork of less than 64 KiB.
    const Case cases[] = {
        {"every type names one list, every reference one block", 100, 100, 0, true, 2000},
        {"every reference names one block", 1, 3000, 0, true, 1000},
        {"every type names one list", 200, 10, 0, false, 200},
        {"each list starts inside the one before", 100, 50, 1, false, 100},
    };
    for (const Case& c : cases) {
        const std::string bytes = testfs::SharingFork(c.types, c.refs, c.listStride, c.oneBlock, c.blockSize);
        ASSERT_LT(bytes.size(), 64u * 1024) << c.what;
        std::vector<ResourceFork::Resource> out;
        EXPECT_FALSE(ResourceFork::Parse(bytes, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_LE(DataBytes(out), bytes.size()) << c.what;
    }
}

TEST(ResourceForkTest, ManyResourcesOfTheirOwnAreAllRead)
{
    // 20 types with 100 references each make 2000 resources, and a stride of 100 gives each type
    // its own list. The ids run on across the types, so the last is 1999.
    const std::string bytes = testfs::SharingFork(20, 100, 100, false, 8);
    std::vector<ResourceFork::Resource> out;
    ASSERT_TRUE(ResourceFork::Parse(bytes, out));
    ASSERT_EQ(out.size(), 2000u);
    EXPECT_LE(DataBytes(out), bytes.size());
    EXPECT_EQ(out.back().id, 1999);
    EXPECT_EQ(out.back().data, std::string(8, 'v'));
    ResourceFork fork(nullptr, out);
    EXPECT_EQ(fork.ResourceCount("vers"), 2000);
    EXPECT_EQ(fork.GetResource("vers", 1999), std::string(8, 'v'));
    // An id that does not exist gives an empty string.
    EXPECT_EQ(fork.GetResource("vers", 2000), "");
}

// A sidecar is read no further than its header, its entry table and its fork entry, wherever
// that entry lies; the other entries may be as large as they like.
TEST(ResourceForkTest, ASidecarIsReadOnlyAsFarAsItsForkEntry)
{
    testfs::TempDir t;
    const std::string fork = ResourceFork::Serialize({{"vers", 1, "", 0, "1.0"}});
    struct Case {
        const char* what;
        uint64_t forkAt;       // 0: right after the table
        uint64_t forkLength;   // 0: the fork's own length
        uint64_t fileSize;
        bool found;
    };
    const Case cases[] = {
        {"a small fork before a 60 MiB entry", 0, 0, 60 * kMiB, true},
        {"a fork behind a 70 MiB entry", 70 * kMiB, 0, 71 * kMiB, true},
        {"a fork entry over 16 MiB", 0, 17 * kMiB, 60 * kMiB, false},
    };
    for (const Case& c : cases) {
        // The header takes 4 + 4 + 16 + 2 = 26 bytes and the two entries 12 each, so the table
        // ends at byte 50.
        constexpr uint32_t kTable = 26 + 2 * 12;
        const uint64_t at = c.forkAt ? c.forkAt : kTable;
        const uint64_t length = c.forkLength ? c.forkLength : fork.size();
        // The large entry takes the place the fork leaves free: behind a small fork that follows
        // the table, or at byte 50 when the fork lies far back.
        const uint64_t otherAt = c.forkAt ? kTable : kTable + fork.size();
        std::string header = testfs::BigEndian32(0x00051607) + testfs::BigEndian32(0x00020000) + std::string(16, '\0') +
                             testfs::BigEndian16(2);
        header += testfs::BigEndian32(9) + testfs::BigEndian32(static_cast<uint32_t>(otherAt)) +
                  testfs::BigEndian32(static_cast<uint32_t>(c.fileSize - otherAt - (c.forkAt ? fork.size() : 0)));
        header += testfs::BigEndian32(2) + testfs::BigEndian32(static_cast<uint32_t>(at)) +
                  testfs::BigEndian32(static_cast<uint32_t>(length));
        t.File("doc", "data");
        t.File("._doc", header);
        {
            const int fd = ::open((t / "._doc").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, fork.data(), fork.size(), static_cast<off_t>(at)),
                      static_cast<ssize_t>(fork.size()));
            // Growing the file this way leaves a hole, so tens of MiB need not be written.
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.fileSize)), 0);
            ::close(fd);
        }
        const uint64_t before = BytesReadSoFar();
        auto opened = New<FolderItem>(t / "doc")->OpenResourceFork();
        const uint64_t read = BytesReadSoFar() - before;
        // Reading the large entry, or the whole file, would go far past this bound. The 17 MiB
        // fork entry must be turned down within it too.
        EXPECT_LT(read, 1 * kMiB) << c.what;
        EXPECT_EQ(opened != nullptr, c.found) << c.what;
        if (opened) {
            EXPECT_EQ(opened->GetResource("vers", 1), "1.0") << c.what;
        }
    }
}
