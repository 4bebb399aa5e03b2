#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/CatSearchMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using pluginkit::CatSearchMBS;
using testfs::TempDir;
using testfs::WriteFile;

namespace {

using Names = std::set<std::string>;

// Every path the search gives, in full; fails the test on an error code.
Names Collect(const std::string& root, const std::string& text, bool partial = true, bool recursive = true)
{
    CatSearchMBS search;
    search.ResponseTimeout = 1000;
    EXPECT_TRUE(search.Search(fw::FolderItem::FromPath(root), recursive)) << root;
    search.Name = text;
    search.PartialName = partial;
    Names out;
    for (;;) {
        const int32_t code = search.SearchNext();
        if (code == 0) {
            out.insert(search.Result()->NativePath());
        } else if (code == CatSearchMBS::kEnd) {
            break;
        } else if (code < 0) {
            ADD_FAILURE() << "SearchNext answered " << code;
            break;
        }
    }
    return out;
}

// What `find -xdev -iname` finds below `root`, in the C locale, the text escaped for its glob.
Names Find(const std::string& root, const std::string& text)
{
    std::string glob = "*";
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == '\\') glob.push_back('\\');
        glob.push_back(c);
    }
    glob.push_back('*');
    std::string out;
    const int status =
        testfs::RunProgram({"env", "LC_ALL=C", "find", root, "-mindepth", "1", "-xdev", "-iname", glob}, &out);
    EXPECT_EQ(status, 0) << out;
    Names names;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        names.insert(out.substr(start, nl - start));
    return names;
}

const std::string kLong = std::string(249, 'x') + "report";   // 255 bytes

// Answers why the tree cannot be made as the tests need it, or "" when it is made. The
// locked folder gets a file inside it, which only root can do; the tests then read it as
// root reads it.
[[nodiscard]] std::string MakeTree(const TempDir& t)
{
    if (::geteuid() != 0) return "the locked folder needs root: only root can fill it and read it";
    const std::string r = t / "tree";
    testfs::MakeDir(r);
    for (const char* f : {"Report.txt", "report.TXT", "REPORT", "my_report_old", "rep", "a*b", "q?x", "br[ack",
                          "back\\slash", "per%cent", "bad\xff-report", "\xe9t\xe9", "caf\xc3\xa9", "CAF\xc3\x89"})
        WriteFile(r + "/" + f, "x");
    WriteFile(r + "/" + kLong, "x");
    testfs::MakeDir(r + "/Docs");
    testfs::MakeDir(r + "/Docs/REPORTS");
    testfs::MakeDir(r + "/Docs/REPORTS/inner");
    WriteFile(r + "/Docs/REPORTS/inner/report-deep", "x");
    testfs::MakeDir(t / "outside");
    WriteFile(t / "outside/report-outside", "x");
    testfs::MakeLink(r, r + "/Docs/loop-report");       // a link to an ancestor
    testfs::MakeLink(t / "outside", r + "/out-link");   // a link out of the tree
    testfs::MakeFifo(r + "/report.fifo");
    testfs::MakeDir(r + "/locked", 0000);
    struct stat st {};
    if (::stat((r + "/locked").c_str(), &st) != 0 || (st.st_mode & 07777) != 0)
        return "this file system does not keep a folder locked";
    WriteFile(r + "/locked/report-locked", "x");
    return "";
}

}   // namespace

// ASCII texts find what find -xdev -iname finds: case variants, names that are not UTF-8,
// 255-byte names, links (found by name, never followed), a FIFO (never opened), and glob
// or format characters taken literally.
TEST(CatSearchMBS, FindsWhatFindFinds)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    const std::string root = t / "tree";
    const char* kTexts[] = {
        "report",      "REPORT", "Rep", "txt", "*",
        "?",           "[",      "\\",  "%",   "loop",
        "fifo",        "-",      "t",   "caf", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxreport",
        "no such name"};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        const Names expected = Find(root, text);
        EXPECT_EQ(Collect(root, text), expected);
    }
    EXPECT_EQ(Collect(root, std::string(1000, 'x')), Names{});
    // The hits the table relies on are there at all.
    EXPECT_EQ(Collect(root, "REPORT-deep"), Names{root + "/Docs/REPORTS/inner/report-deep"});
    EXPECT_TRUE(Collect(root, "report").count(root + "/" + kLong));
    EXPECT_TRUE(Collect(root, "report").count(root + "/bad\xff-report"));
    EXPECT_EQ(Collect(root, "outside"), Names{});
}

// Letters beyond ASCII fold as Unicode does; a byte that is not UTF-8 matches only itself.
TEST(CatSearchMBS, AccentedLettersFoldAndStrayBytesMatchThemselves)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    const std::string r = t / "tree";
    struct Row {
        std::string text;
        Names hits;
    };
    const Row kRows[] = {
        {"\xc3\xa9", {r + "/caf\xc3\xa9", r + "/CAF\xc3\x89"}},
        {"CAF\xc3\x89", {r + "/caf\xc3\xa9", r + "/CAF\xc3\x89"}},
        {"\xe9", {r + "/\xe9t\xe9"}},
        {"\xff-REP", {r + "/bad\xff-report"}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Collect(r, row.text), row.hits);
    }
}

TEST(CatSearchMBS, WholeNamesAndOneLevel)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    const std::string r = t / "tree";
    EXPECT_EQ(Collect(r, "report", false), Names{r + "/REPORT"});
    EXPECT_EQ(Collect(r, "REPORT-DEEP", false), Names{r + "/Docs/REPORTS/inner/report-deep"});
    const Names top = Collect(r, "reports", true, false);
    EXPECT_EQ(top, Names{});
    EXPECT_EQ(Collect(r + "/Docs", "reports", true, false), Names{r + "/Docs/REPORTS"});
}

// A file is checked by its own name; a root that is gone answers False and then the end.
TEST(CatSearchMBS, AFileAGoneRootAndNoSearch)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(Collect(t / "tree/Report.txt", "port"), Names{t / "tree/Report.txt"});
    EXPECT_EQ(Collect(t / "tree/Report.txt", "other"), Names{});

    CatSearchMBS gone;
    gone.ResponseTimeout = 1000;
    EXPECT_FALSE(gone.Search(fw::FolderItem::FromPath(t / "no-such-folder"), true));
    gone.Name = "report";
    gone.PartialName = true;
    EXPECT_EQ(gone.SearchNext(), CatSearchMBS::kEnd);

    CatSearchMBS nil;
    EXPECT_FALSE(nil.Search(nullptr, true));
    EXPECT_EQ(nil.SearchNext(), CatSearchMBS::kEnd);

    CatSearchMBS never;
    never.Name = "report";
    EXPECT_EQ(never.SearchNext(), CatSearchMBS::kCannotSearch);
}

// A link given to search stands for its item, and the hits begin with that item's path; a link
// whose item is gone (or that loops) is no item at all, unlike a folder that is simply gone.
TEST(CatSearchMBS, ALinkIsSearchedAsItsItem)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    testfs::MakeLink(t / "tree/Docs", t / "to-docs");
    testfs::MakeLink(t / "to-docs", t / "to-to-docs");
    testfs::MakeLink(t / "tree/Report.txt", t / "to-file");
    testfs::MakeLink(t / "gone", t / "dead");
    testfs::MakeLink(t / "loop", t / "loop");
    EXPECT_EQ(Collect(t / "to-to-docs", "inner"), Names{t / "tree/Docs/REPORTS/inner"});
    EXPECT_EQ(Collect(t / "to-file", "port"), Names{t / "tree/Report.txt"});
    struct Case {
        const char* name;
        bool notFound;
    };
    for (const Case& c : {Case{"dead", true}, Case{"loop", true}, Case{"no-such-folder", false}}) {
        SCOPED_TRACE(c.name);
        CatSearchMBS search;
        search.ResponseTimeout = 1000;
        EXPECT_FALSE(search.Search(t.Item(c.name), true));
        EXPECT_EQ(search.NotFound(), c.notFound);
    }
    CatSearchMBS nil;
    EXPECT_FALSE(nil.Search(nullptr, true));
    EXPECT_TRUE(nil.NotFound());
}

// The caller's reader gets every hit, by its folder and name, on the walk's worker and before
// SearchNext gives it.
TEST(CatSearchMBS, HitsAreReadOnTheWorkerBeforeTheyAreGiven)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    struct Seen {
        std::mutex m;
        Names read;
        bool onCallersThread = false;
    };
    auto seen = std::make_shared<Seen>();
    const auto caller = std::this_thread::get_id();
    for (const std::string& root : {t / "tree", t / "tree/Report.txt"}) {
        SCOPED_TRACE(root);
        CatSearchMBS search;
        search.ResponseTimeout = 1000;
        search.ReadHits = [seen, caller](const std::string& folder, const std::vector<std::string>& names) {
            std::lock_guard<std::mutex> lock(seen->m);
            if (std::this_thread::get_id() == caller) seen->onCallersThread = true;
            for (const auto& n : names) seen->read.insert(fw::fsys::JoinPath(folder, n));
        };
        ASSERT_TRUE(search.Search(fw::FolderItem::FromPath(root), true));
        search.Name = "report";
        search.PartialName = true;
        Names given;
        for (int32_t code; (code = search.SearchNext()) != CatSearchMBS::kEnd;) {
            ASSERT_GE(code, 0);
            if (code != 0) continue;
            const std::string path = search.Result()->NativePath();
            std::lock_guard<std::mutex> lock(seen->m);
            EXPECT_TRUE(seen->read.count(path)) << path;
            given.insert(path);
        }
        std::lock_guard<std::mutex> lock(seen->m);
        EXPECT_EQ(seen->read, given);
        EXPECT_EQ(given, root == t / "tree" ? Find(root, "report") : Names{root});
        EXPECT_FALSE(seen->onCallersThread);
        seen->read.clear();
    }
}

// The walk begins at the first SearchNext: a name set after Search is the one looked for,
// and no name at all finds nothing rather than everything.
TEST(CatSearchMBS, TheWalkWaitsForTheName)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    CatSearchMBS search;
    search.ResponseTimeout = 1000;
    ASSERT_TRUE(search.Search(t.Item("tree/Docs"), true));
    EXPECT_EQ(search.SearchNext(), CatSearchMBS::kEnd);   // Name still empty
    EXPECT_EQ(Collect(t / "tree/Docs", "inner"), Names{t / "tree/Docs/REPORTS/inner"});
}

// Before the worker has posted anything SearchNext answers a positive code (at once, or after
// waiting ResponseTimeout); the hits come once the worker goes on.
TEST(CatSearchMBS, NothingYetIsAPositiveCode)
{
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    for (int32_t timeout : {0, 30}) {
        SCOPED_TRACE(timeout);
        CatSearchMBS search;
        search.ResponseTimeout = 1000;
        ASSERT_TRUE(search.Search(t.Item("tree"), true));
        search.ResponseTimeout = timeout;
        search.Name = "inner";
        search.PartialName = true;
        fw::HoldWorkerAt(1);
        EXPECT_GT(search.SearchNext(), 0);
        ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
        EXPECT_GT(search.SearchNext(), 0);
        fw::ReleaseWorker();
        search.ResponseTimeout = 1000;
        int32_t code;
        while ((code = search.SearchNext()) > 0) {}
        ASSERT_EQ(code, 0);
        EXPECT_EQ(search.Result()->NativePath(), t / "tree/Docs/REPORTS/inner");
        while ((code = search.SearchNext()) > 0) {}
        EXPECT_EQ(code, CatSearchMBS::kEnd);
    }
}

namespace {
// `levels` levels of `fanout` folders below `dir`, each folder holding a few files, some of
// whose names and some folders' names hold "hit".
void MakeWideTree(const std::string& dir, int levels, int fanout)
{
    for (int i = 0; i < 4; ++i) WriteFile(dir + "/" + (i % 2 ? "hit-" : "miss-") + std::to_string(i), "x");
    if (levels == 0) return;
    for (int i = 0; i < fanout; ++i) {
        const std::string sub = dir + "/" + (i == 1 ? "hit-folder-" : "folder-") + std::to_string(i);
        testfs::MakeDir(sub);
        MakeWideTree(sub, levels - 1, fanout);
    }
}

// The order the search gives its hits in: each folder's own matching names in the order the
// folder lists them, then each of its subfolders in that order, the same way down.
void ExpectedOrder(const std::string& dir, const std::string& text, std::vector<std::string>& out)
{
    std::vector<fw::fsys::DirEntry> entries;
    ASSERT_TRUE(fw::fsys::ReadDirectory(dir, entries)) << dir;
    for (const auto& e : entries)
        if (e.name.find(text) != std::string::npos) out.push_back(dir + "/" + e.name);
    for (const auto& e : entries)
        if (e.type == DT_DIR) ExpectedOrder(dir + "/" + e.name, text, out);
}

std::vector<std::string> CollectInOrder(const std::string& root, const std::string& text)
{
    CatSearchMBS search;
    search.ResponseTimeout = 1000;
    EXPECT_TRUE(search.Search(fw::FolderItem::FromPath(root), true));
    search.Name = text;
    search.PartialName = true;
    std::vector<std::string> out;
    for (int32_t code; (code = search.SearchNext()) != CatSearchMBS::kEnd;) {
        if (code < 0) {
            ADD_FAILURE() << "SearchNext answered " << code;
            break;
        }
        if (code == 0) out.push_back(search.Result()->NativePath());
    }
    return out;
}
}   // namespace

// However many folders are read at once, the hits come in the walk's order, every time.
TEST(CatSearchMBS, HitsComeInTheWalksOrder)
{
    TempDir t;
    testfs::MakeDir(t / "tree");
    MakeWideTree(t / "tree", 4, 3);
    std::vector<std::string> expected;
    ExpectedOrder(t / "tree", "hit", expected);
    ASSERT_EQ(expected.size(), 121u * 2 + 40u);   // two files of each folder, one folder in three
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(CollectInOrder(t / "tree", "hit"), expected);
    }
}

namespace {
int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}
}   // namespace

// Deleting the object mid-walk ends the walk: the worker stops and closes its folders.
TEST(CatSearchMBS, DeletingTheObjectEndsTheWalk)
{
    TempDir t;
    for (int i = 0; i < 40; ++i) {
        std::string dir = t / ("w" + std::to_string(i));
        for (int d = 0; d < 10; ++d) {
            testfs::MakeDir(dir);
            WriteFile(dir + "/hit", "x");
            dir += "/d";
        }
    }
    const int before = OpenDescriptors();
    auto search = std::make_unique<CatSearchMBS>();
    search->ResponseTimeout = 1000;
    ASSERT_TRUE(search->Search(t.Item(), true));
    search->Name = "hit";
    search->PartialName = true;
    fw::HoldWorkerAt(2);   // at the first batch of hits, mid-walk
    while (search->SearchNext() > 0) {}
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    EXPECT_GT(OpenDescriptors(), before);   // the walk holds its folders open
    search.reset();
    fw::ReleaseWorker();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return OpenDescriptors() == before; }));
}

// A folder that cannot be read (EACCES injected into its reading) is skipped without a word;
// the rest of the tree is searched.
TEST(CatSearchMBS, AnUnreadableFolderIsSkipped)
{
    if (testfs::InChild()) {
        const std::string r = std::getenv("TROVEX_CATSEARCH_TREE");
        EXPECT_EQ(Collect(r, "report-"), Names{r + "/Docs/REPORTS/inner/report-deep"});
        return;
    }
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(Collect(t / "tree", "report-").size(), 2u);   // as root the locked folder reads
    testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-P", t / "tree/locked", "-e", "trace=getdents64", "-e",
                        "inject=getdents64:error=EACCES"},
                       {{"TROVEX_CATSEARCH_TREE", t / "tree"}}, false);
}

// A tmpfs mounted inside the tree is not entered (its mount point itself is a name like any).
TEST(CatSearchMBS, AnotherMountIsNotEntered)
{
    if (testfs::InChild()) {
        const std::string r = std::getenv("TROVEX_CATSEARCH_TREE");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !testfs::MountTmpfs(r + "/mnt-report"))
            return testfs::SkipInChild("mounting is not permitted here");
        WriteFile(r + "/mnt-report/report-on-tmpfs", "x");
        for (const char* text : {"report", "tmpfs"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(Collect(r, text), Find(r, text));
        }
        EXPECT_TRUE(Collect(r, "report").count(r + "/mnt-report"));
        EXPECT_EQ(Collect(r + "/mnt-report", "tmpfs"), Names{r + "/mnt-report/report-on-tmpfs"});
        return;
    }
    TempDir t;
    if (const std::string why = MakeTree(t); !why.empty()) GTEST_SKIP() << why;
    testfs::MakeDir(t / "tree/mnt-report");
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_CATSEARCH_TREE", t / "tree"}});
}

namespace {
// A chain of `depth` folders "d" below `root`, with "needle-half" half-way and "needle" at the end.
void MakeChain(const std::string& root, int depth)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        if (i == depth / 2) {
            ASSERT_EQ(::mkdirat(fd, "needle-half", 0755), 0);
        }
    }
    const int f = ::openat(fd, "needle", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(f, 0);
    ::close(f);
    ::close(fd);
}
}   // namespace

// A chain of 5,000 folders is searched to its end with at most 256 descriptors. It is built
// on a tmpfs of its own, which goes with the child's mounts, since removing so deep a chain
// from a disk takes long.
TEST(CatSearchMBS, ADeepChainStaysWithinTheDescriptorLimit)
{
    constexpr int kDepth = 5000;
    if (testfs::InChild()) {
        const std::string r = std::getenv("TROVEX_CATSEARCH_TREE");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !testfs::MountTmpfs(r, "size=64m"))
            return testfs::SkipInChild("mounting is not permitted here");
        MakeChain(r, kDepth);
        const Names hits = Collect(r, "needle");
        ASSERT_EQ(hits.size(), 2u);
        std::string deepest = r;
        for (int i = 0; i < kDepth; ++i) deepest += "/d";
        EXPECT_TRUE(hits.count(deepest + "/needle"));
        return;
    }
    TempDir t;
    testfs::MakeDir(t / "deep");
    testfs::RunInChild({"unshare", "-m", "prlimit", "--nofile=256"}, {{"TROVEX_CATSEARCH_TREE", t / "deep"}});
}

TEST(CatSearchMBS, NameMatcherTable)
{
    struct Row {
        const char* name;
        const char* text;
        bool partial;
        bool match;
    };
    const Row kRows[] = {
        {"Report.TXT", "rt.t", true, true},
        {"Report.TXT", "report.txt", false, true},
        {"Report.TXT", "report", false, false},
        {"abc", "abcd", true, false},
        {"aaab", "aab", true, true},
        {"abab", "abb", true, false},
        {"xyCAB", "cab", true, true},
        {"Cab", "cab", true, true},
        {"", "a", true, false},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\x89", false, true},
        {"x\xff", "X\xff", false, true},
        {"x\xff", "x\xfe", true, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.name) + " / " + row.text);
        EXPECT_EQ(pluginkit::CatSearchNameMatches(row.name, fw::FoldedKey(row.text), row.partial), row.match);
    }
}
