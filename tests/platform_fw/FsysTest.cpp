#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/FileFixture.h"
#include "platform/fw/fsys/Fsys.h"

using testfs::TempDir;
using testfs::WriteFile;
using namespace fw::fsys;

namespace {

// Every name ForEachEntry gives for the folder, with how often it gave it.
std::map<std::string, int> ListNames(const std::string& folder, int* err = nullptr)
{
    std::map<std::string, int> names;
    int fd = OpenDirectory(folder);
    EXPECT_GE(fd, 0) << folder;
    int e = ForEachEntry(fd, [&](const RawEntry& entry) { ++names[std::string(entry.name)]; });
    ::close(fd);
    if (err) *err = e;
    return names;
}

std::string LongName(int i, size_t length)
{
    std::string n = "n" + std::to_string(i) + "-";
    n.resize(length, 'x');
    return n;
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buf[65536];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    if (fd >= 0) ::close(fd);
    return bytes;
}

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return s;
}

}   // namespace

TEST(ForEachEntry, GivesEveryNameAsItsBytesOnce)
{
    const std::string names[] = {
        "plain",
        "\xFF\xFE not UTF-8",
        "\xC3\xA9t\xC3\xA9",   // valid UTF-8
        "\xC0\xAF",            // overlong "/"
        "new\nline",
        " leading and trailing ",
        "...",
        ".hidden",
        "-dash",
        std::string(255, 'L'),   // the longest name a Linux file system takes
        "\xE6\x97" + std::string(253, 'c'),
    };
    TempDir t;
    for (const auto& n : names) WriteFile(t / n, "x");
    testfs::MakeDir(t / "folder");
    int err = -1;
    const auto seen = ListNames(t.path(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(seen.size(), std::size(names) + 1);   // no "." and no ".."
    for (const auto& n : names) EXPECT_EQ(seen.count(n) ? seen.at(n) : 0, 1) << n.size() << " bytes: " << n;
    EXPECT_EQ(seen.count("folder"), 1u);
}

TEST(ForEachEntry, ReadsThousandsOfEntriesOverSeveralReads)
{
    constexpr int kCount = 4000;
    TempDir t;
    for (int i = 0; i < kCount; ++i) WriteFile(t / LongName(i, 120), "");

    int fd = OpenDirectory(t.path());
    ASSERT_GE(fd, 0);
    EntryBuffer buffer;
    int reads = 0, entries = 0;
    long n;
    while ((n = ReadEntryBatch(fd, buffer, [&](const RawEntry&) { ++entries; })) > 0) ++reads;
    ::close(fd);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(entries, kCount);
    EXPECT_GT(reads, 2);   // the folder did not fit one buffer

    int err = -1;
    const auto seen = ListNames(t.path(), &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
}

TEST(ForEachEntry, AnsweringFalseStopsAtOnce)
{
    TempDir t;
    for (int i = 0; i < 50; ++i) WriteFile(t / ("f" + std::to_string(i)), "");
    int fd = OpenDirectory(t.path());
    ASSERT_GE(fd, 0);
    int calls = 0;
    EXPECT_EQ(ForEachEntry(fd, [&](const RawEntry&) { return ++calls < 3; }), 0);
    ::close(fd);
    EXPECT_EQ(calls, 3);
}

TEST(ForEachEntry, WhatIsNotAReadableFolderIsAnError)
{
    TempDir t;
    WriteFile(t / "file", "x");
    int file = ::open((t / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int calls = 0;
    EXPECT_EQ(ForEachEntry(file, [&](const RawEntry&) { ++calls; }), ENOTDIR);
    ::close(file);
    EXPECT_EQ(ForEachEntry(-1, [&](const RawEntry&) { ++calls; }), EBADF);
    EXPECT_EQ(calls, 0);

    std::vector<DirEntry> out;
    EXPECT_FALSE(ReadDirectory(t / "missing", out));
    EXPECT_EQ(errno, ENOENT);
}

// Directory reads of the folder fail with EIO from the second on (injected by strace): the entries
// of the first read are given, and the answer is the error, never a short "whole" folder.
TEST(ForEachEntry, AReadErrorPartWayIsAnErrorNotTheEnd)
{
    if (testfs::InChild()) {
        const std::string folder = std::getenv("TROVEX_FSYS_FOLDER");
        int err = 0;
        const auto seen = ListNames(folder, &err);
        EXPECT_EQ(err, EIO);
        EXPECT_GT(seen.size(), 0u);
        EXPECT_LT(seen.size(), 3000u);
        std::vector<DirEntry> out;
        EXPECT_FALSE(ReadDirectory(folder, out));
        EXPECT_EQ(errno, EIO);
        return;
    }
    TempDir t;
    testfs::MakeDir(t / "big");
    for (int i = 0; i < 3000; ++i) WriteFile(t / ("big/" + LongName(i, 100)), "");
    EXPECT_EQ(ListNames(t / "big").size(), 3000u);   // readable, the same folder is whole
    testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-P", t / "big", "-e", "trace=getdents64", "-e",
                        "inject=getdents64:error=EIO:when=2+"},
                       {{"TROVEX_FSYS_FOLDER", t / "big"}}, false);
}

namespace {

struct CopyCase {
    const char* what;
    size_t size;
    off_t startAt;   // position of the source when the copy starts
    bool fromPipe;   // copy_file_range cannot read a pipe: the plain loop copies it
};

// Copies `source` bytes as the case says; answers the result, what arrived and the sum of
// the progress calls.
int RunCopy(const CopyCase& c, const std::string& source, const std::string& to, std::string& arrived,
            int64_t& reported, int stopAfter = -1)
{
    TempDir t;
    int in = -1;
    std::thread writer;
    int pipeFds[2] = {-1, -1};
    if (c.fromPipe) {
        EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        in = pipeFds[0];
        writer = std::thread([&] {
            // A stopped copy closes the reading end: this writer then gets EPIPE, not a signal.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (size_t off = 0; off < source.size();) {
                ssize_t n = ::write(pipeFds[1], source.data() + off, source.size() - off);
                if (n <= 0) break;   // the reader stopped
                off += static_cast<size_t>(n);
            }
            ::close(pipeFds[1]);
        });
    } else {
        WriteFile(t / "source", source);
        in = ::open((t / "source").c_str(), O_RDONLY | O_CLOEXEC);
        ::lseek(in, c.startAt, SEEK_SET);
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    reported = 0;
    int calls = 0;
    int err = CopyBytes(in, out, [&](int64_t n) {
        reported += n;
        return ++calls != stopAfter;
    });
    ::close(out);
    ::close(in);   // a writer still blocked on a stopped copy gets EPIPE
    if (writer.joinable()) writer.join();
    arrived = FileBytes(to);
    return err;
}

}   // namespace

// Readying memory for writing keeps what it holds, in the pages it readies and in the
// partial pages at either end, for ranges that are and are not page-aligned.
TEST(PrepareForWriting, KeepsTheContentsOfEveryByte)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        size_t offset, bytes;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 16 * page}, {1, 16 * page - 2}, {page - 1, 3 * page + 7}, {100, 40}};
    for (const Case& c : cases) {
        std::vector<unsigned char> block(20 * page);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
        const std::vector<unsigned char> before = block;
        PrepareForWriting(block.data() + c.offset, c.bytes);
        EXPECT_EQ(block, before) << "offset " << c.offset << ", " << c.bytes << " bytes";
    }
}

// Readied ahead, on another thread: once the wait ends every page of a fresh mapping is in
// memory, and what the range held before is kept, for ranges that are and are not page-aligned.
TEST(PrepareForWritingAhead, ReadiesEveryPageAndKeepsTheContents)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        size_t offset, bytes;
        bool written;   // filled with a pattern before
    };
    const Case cases[] = {{0, 64 * page, false}, {0, 64 * page, true}, {1, 40 * page - 2, true}, {page - 1, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
        const size_t length = 64 * page;
        auto* const block = static_cast<unsigned char*>(
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(block, MAP_FAILED);
        if (c.written)
            for (size_t i = 0; i < length; ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
        PrepareForWritingAhead(block + c.offset, c.bytes).Finish();
        std::vector<unsigned char> in(length / page);
        ASSERT_EQ(::mincore(block, length, in.data()), 0);
        const size_t first = c.offset / page, last = (c.offset + c.bytes - 1) / page;
        for (size_t i = first; i <= last; ++i) EXPECT_TRUE(in[i] & 1) << "page " << i;
        if (c.written) {
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7 + 3)) << "byte " << i;
        }
        ::munmap(block, length);
    }
}

TEST(CopyBytes, CopiesFromThePositionToTheEndAndReportsEveryByte)
{
    const CopyCase cases[] = {
        {"empty file", 0, 0, false},
        {"small file", 10, 0, false},
        {"file of several MiB", 5u << 20, 0, false},
        {"from the middle of a file", 1u << 20, 4096 + 7, false},
        {"from a pipe", 3u << 20, 0, true},
    };
    TempDir t;
    for (const auto& c : cases) {
        const std::string source = Pattern(c.size);
        std::string arrived;
        int64_t reported = 0;
        EXPECT_EQ(RunCopy(c, source, t / "copy", arrived, reported), 0) << c.what;
        const std::string expected = source.substr(static_cast<size_t>(c.startAt));
        EXPECT_TRUE(arrived == expected) << c.what << ": " << arrived.size() << " of " << expected.size() << " bytes";
        EXPECT_EQ(reported, static_cast<int64_t>(expected.size())) << c.what;
    }
}

TEST(CopyBytes, AStopFromProgressAnswersCanceled)
{
    const CopyCase cases[] = {
        {"file", 2u << 20, 0, false}, {"pipe", 4u << 20, 0, true},   // the plain loop reports at most 1 MiB at a time
    };
    TempDir t;
    for (const auto& c : cases) {
        const std::string source = Pattern(c.size);
        std::string arrived;
        int64_t reported = 0;
        EXPECT_EQ(RunCopy(c, source, t / "copy", arrived, reported, 1), ECANCELED) << c.what;
        EXPECT_EQ(static_cast<int64_t>(arrived.size()), reported) << c.what;
        if (c.fromPipe) {
            EXPECT_LT(arrived.size(), source.size()) << c.what;
        }
        EXPECT_TRUE(arrived == source.substr(0, arrived.size())) << c.what;
    }
}

// A known size ends the copy once that many bytes are in, without waiting for an end that
// has not come yet (a pipe still open here); a source shorter or longer than it is still
// copied to its end.
TEST(CopyBytes, AKnownSizeEndsTheCopyAndTheBytesStayWhole)
{
    TempDir t;
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(pipeFds[1], "0123456789", 10), 10);
    ::alarm(60);   // waiting for the pipe's end would block forever
    int out = ::open((t / "from-pipe").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_EQ(CopyBytes(pipeFds[0], out, {}, 10), 0);
    ::alarm(0);
    ::close(out);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(FileBytes(t / "from-pipe"), "0123456789");

    struct Case {
        size_t bytes;
        int64_t knownSize;
    };
    const Case cases[] = {{100, 100}, {100, 250}, {0, 50}, {100, 0}, {3u << 20, 1u << 20}};
    for (const Case& c : cases) {
        const std::string source = Pattern(c.bytes);
        WriteFile(t / "source", source);
        int in = ::open((t / "source").c_str(), O_RDONLY | O_CLOEXEC);
        out = ::open((t / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_EQ(CopyBytes(in, out, {}, c.knownSize), 0) << c.bytes << " bytes seen as " << c.knownSize;
        ::close(out);
        ::close(in);
        EXPECT_TRUE(FileBytes(t / "copy") == source) << c.bytes << " bytes seen as " << c.knownSize;
    }
}

TEST(CopyBytes, AWriteThatFailsIsAnError)
{
    TempDir t;
    WriteFile(t / "source", Pattern(1000));
    int in = ::open((t / "source").c_str(), O_RDONLY | O_CLOEXEC);
    int readOnly = ::open((t / "source").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(CopyBytes(in, readOnly), EBADF);
    ::close(readOnly);
    ::close(in);
}
