#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "support/FileFixture.h"
#include "platform/finder/Trash.h"
#include "support/ScopedEnv.h"

using namespace testfs;

namespace {

// XDG_DATA_HOME (the home Trash's place) set for one scope.
struct ScopedDataHome : testfs::ScopedEnv {
    explicit ScopedDataHome(const std::string& dir) : ScopedEnv("XDG_DATA_HOME", dir) {}
};

void MakeHomeTrash(const std::string& data)
{
    MakeDir(data + "/Trash", 0700);
    MakeDir(data + "/Trash/files", 0700);
    MakeDir(data + "/Trash/info", 0700);
}

// A folder with three files: one sparse (allocated bytes differ from its length), one with a
// second hard link inside the folder, plus a symbolic link and a subfolder.
void MakeSampleFolder(const std::string& d)
{
    MakeDir(d);
    MakeDir(d + "/sub");
    WriteFile(d + "/small", "x");
    WriteFile(d + "/sub/random", RandomBytes(70000));
    int fd = ::open((d + "/sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "end", 3, 1 << 20), 3);
    ::close(fd);
    ASSERT_EQ(::link((d + "/sub/random").c_str(), (d + "/random-again").c_str()), 0);
    MakeLink("/nowhere/at/all", d + "/dangling");
}

int64_t DuBytes(const std::string& path)
{
    std::string out;
    if (RunProgram({"du", "-B1", "-s", path}, &out) != 0) return -1;
    return std::strtoll(out.c_str(), nullptr, 10);
}

// The names directly in a folder.
std::vector<std::string> TopNames(const std::string& dir)
{
    std::vector<std::string> top;
    for (const auto& [rel, node] : Snap(dir))
        if (!rel.empty() && rel.find('/') == std::string::npos) top.push_back(rel);
    return top;
}

int64_t MtimeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

}   // namespace

// A trashed folder gets "<du -B1 size> <mtime of its .trashinfo> <name>", in the home Trash and
// in a top-directory Trash of another volume alike.
TEST(TrashSizesTest, TrashedFolderGetsItsDuSizeAndInfoMtime)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir data, items, vol;
    ScopedDataHome home(data.path());
    if (!MountTmpfs(vol.path())) return SkipInChild("tmpfs mount failed");
    const std::string topTrash = vol / (".Trash-" + std::to_string(::geteuid()));
    for (const auto& [folder, trashDir] : {std::pair{items / "D", data / "Trash"}, std::pair{vol / "D", topTrash}}) {
        SCOPED_TRACE(folder);
        MakeSampleFolder(folder);
        finder::TrashOutcome r = finder::MoveToTrash(folder);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.trashDir, trashDir);
        const int64_t du = DuBytes(r.filesPath);
        ASSERT_GT(du, 0);
        EXPECT_LT(du, 1 << 20) << "the sparse file counts with its blocks, not its length";
        EXPECT_EQ(ReadFile(trashDir + "/directorysizes"),
                  std::to_string(du) + " " + std::to_string(MtimeOf(r.infoPath)) + " D\n");
    }
    // A plain file trashed beside it leaves the cache alone.
    WriteFile(items / "plain", "p");
    const std::string before = ReadFile(data / "Trash/directorysizes");
    ASSERT_TRUE(finder::MoveToTrash(items / "plain").ok);
    EXPECT_EQ(ReadFile(data / "Trash/directorysizes"), before);
}

// Lines of other writers are read (fully encoded names too) and kept while their folder is in
// files/; lines of vanished entries, non-folders, repeated names and malformed lines go. The
// file keeps its owner and mode.
TEST(TrashSizesTest, ForeignLinesAreKeptStaleOnesPruned)
{
    TempDir data, items;
    ScopedDataHome home(data.path());
    MakeHomeTrash(data.path());
    for (const char* dir : {"My Dir", "Enc", "Other"}) MakeDir(data / "Trash/files/" + dir);
    WriteFile(data / "Trash/files/plainfile", "not a folder");
    WriteFile(data / "Trash/directorysizes",
              "1 1 My%20Dir\n"               // older line of a name written again below
              "512 1600000000 %45%6E%63\n"   // every byte encoded
              "4096 1700000000 My%20Dir\n"
              "100 1700000002 Vanished\n"    // no such entry any more
              "100 1700000003 plainfile\n"   // not a folder
              "12x 5 Other\n"
              "5 5 Other%2\n"
              "5 5 Oth%2Fer\n"
              "5 Other\n"
              "-5 5 Other\n"
              "\n");
    // Another user's cache, readable by all: it stays so when it is rewritten.
    ASSERT_EQ(::chown((data / "Trash/directorysizes").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((data / "Trash/directorysizes").c_str(), 0644), 0);
    const auto foreign = finder::ReadDirectorySizes(data / "Trash");
    ASSERT_EQ(foreign.size(), 5u);
    EXPECT_EQ(foreign[1].name, "Enc");
    EXPECT_EQ(foreign[2].name, "My Dir");
    EXPECT_EQ(foreign[2].size, 4096);
    EXPECT_EQ(foreign[2].mtime, 1700000000);

    MakeSampleFolder(items / "D");
    finder::TrashOutcome r = finder::MoveToTrash(items / "D");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(ReadFile(data / "Trash/directorysizes"),
              "512 1600000000 Enc\n"
              "4096 1700000000 My%20Dir\n" +
                  std::to_string(DuBytes(r.filesPath)) + " " + std::to_string(MtimeOf(r.infoPath)) + " D\n");
    EXPECT_EQ(TopNames(data / "Trash"), (std::vector<std::string>{"directorysizes", "files", "info"}))
        << "no temporary file left";
    EXPECT_EQ(LStat(data / "Trash/directorysizes").st_mode & 07777, 0644u);
    EXPECT_EQ(LStat(data / "Trash/directorysizes").st_uid, 65534u);
}

// Names are written percent-encoded (one line each, three fields, never a raw '/') and read
// back as the same bytes.
TEST(TrashSizesTest, NamesRoundTripByteIdentical)
{
    TempDir data, items;
    ScopedDataHome home(data.path());
    const std::vector<std::string> names = {"a b%\xff", "file%2f", "new\nline", "caf\xc3\xa9", "x  y"};
    for (const std::string& n : names) {
        MakeDir(items / n);
        WriteFile(items / n + "/f", n);
        finder::TrashOutcome r = finder::MoveToTrash(items / n);
        ASSERT_TRUE(r.ok) << r.message;
    }
    const std::string text = ReadFile(data / "Trash/directorysizes");
    EXPECT_NE(text.find(" a%20b%25%FF\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('/'), std::string::npos);
    size_t lines = 0;
    for (size_t pos = 0; pos < text.size(); pos = text.find('\n', pos) + 1) {
        const std::string line = text.substr(pos, text.find('\n', pos) - pos);
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 2) << line;
        ++lines;
    }
    EXPECT_EQ(lines, names.size());
    std::vector<std::string> read;
    for (const auto& e : finder::ReadDirectorySizes(data / "Trash")) read.push_back(e.name);
    EXPECT_EQ(read, names);
}

// The temporary file cannot be renamed over the old cache: the old file stays byte-identical,
// no temporary file is left, and the folder is trashed all the same.
TEST(TrashSizesTest, FailedRenameKeepsTheOldCacheAndTheTrashing)
{
    if (InChild()) {
        const char* item = std::getenv("TROVEX_TEST_ITEM");
        ASSERT_NE(item, nullptr);
        finder::TrashOutcome r = finder::MoveToTrash(item);
        EXPECT_TRUE(r.ok) << r.message;
        return;
    }
    TempDir base;
    const std::string data = base / "data", cache = base / "data/Trash/directorysizes";
    MakeDir(data);
    MakeHomeTrash(data);
    MakeDir(data + "/Trash/files/My Dir");
    const std::string old = "4096 1700000000 My%20Dir\n100 1700000002 Vanished\n";
    WriteFile(cache, old);
    MakeDir(base / "items");
    MakeSampleFolder(base / "items/D");
    const Snapshot folder = Snap(base / "items/D");
    // glibc's rename() is the rename system call here (renameat where rename is missing); the
    // item itself moves with renameat2, which stays untouched. strace's -P matches only the
    // first path of a rename, the temporary file's unknown name, so the whole child is hit.
    RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "inject=rename,renameat:error=EIO"},
               {{"XDG_DATA_HOME", data}, {"TROVEX_TEST_ITEM", base / "items/D"}});
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_EQ(ReadFile(cache), old);
    EXPECT_FALSE(Exists(base / "items/D"));
    EXPECT_EQ(Diff(folder, Snap(data + "/Trash/files/D")), "");
    EXPECT_TRUE(Exists(data + "/Trash/info/D.trashinfo"));
    EXPECT_EQ(TopNames(data + "/Trash"), (std::vector<std::string>{"directorysizes", "files", "info"}))
        << "no temporary file left";
}

// A bind mount inside the folder (same device, other mount) is neither entered nor counted:
// the total is the folder's as it was before, less the empty folder the mount now covers.
TEST(TrashSizesTest, BindMountsInsideAreNotCounted)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir t;
    MakeSampleFolder(t / "D");
    MakeDir(t / "D/view");
    const int64_t before = finder::AllocatedTreeSize(t / "D");
    ASSERT_EQ(before, DuBytes(t / "D"));
    const int64_t mountPoint = static_cast<int64_t>(LStat(t / "D/view").st_blocks) * 512;
    if (!BindMount(t / "D/sub", t / "D/view")) return SkipInChild("bind mount failed");
    EXPECT_EQ(finder::AllocatedTreeSize(t / "D"), before - mountPoint);
}
