// The folder pane reads again a shown file another program wrote, once its writer closes it,
// or whose dates or mode it set; a file still being written costs no read per write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileview/ListingTestSupport.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatCount.h"

using fw::Ref;
using testfs::TempDir;

namespace {

class OutsideWritesTest : public listingtest::ListingGlobals {
protected:
    void SetUp() override
    {
        dir.File("a.txt", "a");
        dir.File("b.txt", "b");
        pane = std::make_unique<cFileLister>();
        listingtest::Prepare(*pane, 2);
        pane->ListFolderContents(dir.Item());
    }
    Ref<FastFolderItem> Row(const std::string& name) const
    {
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (const auto record = pane->Item(i)->GetNativeFileRecord(); record && record->Name == name) return record;
        return nullptr;
    }
    // Whether the pane's row of `name` shows the size and modification time stat gives now.
    bool ShowsDisk(const std::string& name) const
    {
        struct stat st {};
        const auto record = Row(name);
        if (!record || ::lstat((dir / name).c_str(), &st) != 0) return false;
        const int64_t ticks =
            std::llround(record->ModificationSeconds * 65536.0) - fw::fsys::kUnixTo1904 * int64_t{65536};
        return record->FileSize == static_cast<double>(st.st_blocks) * 512 &&
               ticks == fw::fsys::StampTicks(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    }
    // Another change the pane is told of, and its merge in.
    void Marker(const std::string& name)
    {
        dir.File(name);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Row(name) && pane->DirChanged->Quiet() && !pane->Merging(); }));
    }

    TempDir dir;
    std::unique_ptr<cFileLister> pane;
};

void Append(const std::string& path, size_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string text(bytes, 'x');
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

}   // namespace

// What `head -c 50000 /dev/zero >> a.txt`, `touch -d`, `chmod` and `: >` do to a shown
// file, beside a new file, which the pane always read.
TEST_F(OutsideWritesTest, AShownFileChangedByAnotherProgramShowsItsSizeAndDates)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
    };
    const Case cases[] = {
        {"a new file", [](const std::string& path) { testfs::WriteFile(path + ".new", std::string(30000, 'n')); }},
        {"appended to", [](const std::string& path) { Append(path, 50000); }},
        {"a date set",
         [](const std::string& path) {
             const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"its mode changed and appended to",
         [](const std::string& path) {
             ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
             Append(path, 9000);
         }},
        {"emptied as `: > a.txt` empties it",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ::close(fd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(dir / "a.txt");
        const std::string shown = testfs::Exists(dir / "a.txt.new") ? "a.txt.new" : "a.txt";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ShowsDisk(shown) && ShowsDisk("b.txt"); }))
            << Row("a.txt")->FileSize;
        ::unlink((dir / "a.txt.new").c_str());
    }
    EXPECT_TRUE(pane->IsConsistent());
}

// A writer that keeps the file open: its writes are not read one by one, even while other
// changes of the folder are merged; its close is.
TEST_F(OutsideWritesTest, AFileBeingWrittenIsReadAgainWhenItsWriterClosesIt)
{
    const std::string path = dir / "a.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const double before = Row("a.txt")->FileSize;
    testsupport::StatCount reads("a.txt");
    for (int i = 0; i < 5; ++i) {
        const std::string text(20000, 'w');
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        Marker("m" + std::to_string(i));
    }
    EXPECT_EQ(reads.Reads(), 0);
    EXPECT_EQ(Row("a.txt")->FileSize, before);
    ::close(fd);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ShowsDisk("a.txt"); })) << Row("a.txt")->FileSize;
    EXPECT_EQ(reads.Reads(), 1);
    EXPECT_TRUE(pane->IsConsistent());
}
