/*
 * Builds temporary file trees for tests, compares them, and runs tests or programs in child
 * processes. A test fills a temporary folder, takes snapshots before and after the work under test
 * and compares them; the folder goes, mounts included, when its object ends. A test needing a
 * wrapper or another user starts this same binary again, filtered to itself: environment variables
 * instruct the child, while a skip file, the exit status and the output carry the result back. A
 * recorder answers dialogs, and a listener empties Qt's event queue after each test.
 */
#include "support/FileFixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

#include <QCoreApplication>

#include "platform/fw/fsys/Volumes.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/ChildSpawn.h"

// Handed to posix_spawnp, so a child starts with this process's environment, to which the `env`
// command in its arguments adds.
extern char** environ;

namespace testfs {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would be made directly under the root.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/trovex-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy of
    // the template.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir()
{
    // Modes the tests set (0555 folders, 000 files) must not stop the clean-up.
    std::error_code ec;
    ::chmod(path_.c_str(), 0700);
    // The iterator opens a folder only when it is incremented, after the body has run, so the
    // chmod below comes in time for a folder of mode 0000 to be entered.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        // lstat keeps symbolic links out: chmod follows them and would change a folder outside the
        // tree.
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::chmod(it->path().c_str(), 0700);
    }
    // Volumes a test mounted inside (a tmpfs as another volume) go first, deepest first: a
    // mount point cannot be removed while something is mounted on it.
    std::vector<std::string> inside;
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string table{std::istreambuf_iterator<char>(mounts), std::istreambuf_iterator<char>()};
    // The slash belongs to the compared prefix, so a mount under /tmp/ab is not taken for one
    // inside /tmp/a.
    for (const auto& m : fw::fsys::ParseMountInfo(table))
        if (m.mountPoint.compare(0, path_.size() + 1, path_ + "/") == 0) inside.push_back(m.mountPoint);
    // A mount nested in another has the longer path, so sorting by falling length puts the inner
    // one first.
    std::sort(inside.begin(), inside.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // MNT_DETACH takes the mount out of the tree even while something still uses it.
    for (const auto& point : inside) ::umount2(point.c_str(), MNT_DETACH);
    ::umount2(path_.c_str(), MNT_DETACH);
    // The error goes into `ec`, because an exception must not leave a destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::File(const std::string& rel, const std::string& bytes, unsigned mode) const
{
    WriteFile(*this / rel, bytes, mode);
}

void TempDir::Dir(const std::string& rel, unsigned mode) const { MakeDir(*this / rel, mode); }
void TempDir::Link(const std::string& target, const std::string& rel) const { MakeLink(target, *this / rel); }
void TempDir::Fifo(const std::string& rel) const { MakeFifo(*this / rel); }
bool TempDir::Exists(const std::string& rel) const { return testfs::Exists(*this / rel); }

std::string TempDir::Read(const std::string& rel) const
{
    // Non-blocking, so reading a FIFO nobody writes to answers at once.
    int fd = ::open((*this / rel).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A failed open is answered with a text instead of a test failure, so a test can compare
    // against it; a FIFO without a writer opens and reads as "".
    if (fd < 0) return "<missing>";
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

fw::Ref<fw::FolderItem> TempDir::Item(const std::string& rel) const
{
    return fw::FolderItem::FromPath(rel.empty() ? path_ : *this / rel);
}

// open() applies the umask and leaves the mode of an existing file alone, so fchmod sets the exact
// mode afterwards: under umask 022, 0666 would otherwise end as 0644. A mode without write
// permission works too, as the descriptor is already open. A failed ASSERT leaves only this
// helper; the calling test goes on.
void WriteFile(const std::string& path, const std::string& bytes, unsigned mode)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes one level only, so the parent must exist and the path itself must not. The chmod undoes
// the effect of the umask, as in WriteFile.
void MakeDir(const std::string& path, unsigned mode)
{
    ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    ::chmod(path.c_str(), mode);
}

void MakeLink(const std::string& target, const std::string& path)
{
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // Keeps the low byte of each generated number. The generator's sequence is fixed by the C++
    // standard, so the same length and seed give the same bytes in every run.
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

void SetMtime(const std::string& path, int64_t seconds)
{
    // The first entry is the access time, the second the modification time. With
    // AT_SYMLINK_NOFOLLOW a link gets the time itself, not its target.
    struct timespec t[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

// Makes a tree of awkward cases: names that are not UTF-8 or hold a newline or colon, links that
// lead nowhere or out of the tree, a FIFO, a hard-linked pair and unusual modes. `t` must not
// exist yet, and each folder is made before what goes into it.
void BuildOddTree(const std::string& t)
{
    MakeDir(t);
    WriteFile(t + "/empty", "");
    WriteFile(t + "/big", RandomBytes(3 << 20, 3));
    WriteFile(t + "/.hidden", "secret");
    WriteFile(t + "/n\xff\xfe", "not utf-8");
    WriteFile(t + "/new\nline", "newline");
    WriteFile(t + "/a:b", "colon");
    WriteFile(t + "/exec", "#!", 0755);
    WriteFile(t + "/priv", "private", 0600);
    SetMtime(t + "/priv", 978307200);
    MakeDir(t + "/emptydir", 0700);
    MakeDir(t + "/sub");
    MakeDir(t + "/sub/deeper");
    WriteFile(t + "/sub/deeper/leaf.txt", "leaf");
    MakeDir(t + "/x:y");
    MakeDir(t + "/x:y/z\xff");
    WriteFile(t + "/x:y/z\xff/deep", "deep");
    MakeLink("nowhere", t + "/dangling");
    // A relative link is resolved from its own folder, so this one reaches the empty file made
    // above.
    MakeLink("empty", t + "/rl");
    MakeLink("/", t + "/rootlink");
    MakeLink("../outside", t + "/x:y/up");
    MakeFifo(t + "/fifo");
    WriteFile(t + "/h1", "hard");
    EXPECT_EQ(::link((t + "/h1").c_str(), (t + "/h2").c_str()), 0);
    MakeDir(t + "/ro", 0555);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link exists.
    return ::lstat(path.c_str(), &st) == 0;
}

// A path that cannot be examined gives an all-zero structure and no error, so callers compare
// fields, as MakeReusingInode does with the inode.
struct stat LStat(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

namespace {
// Records the node at `rel` under that key, the root under "", and then its children. Links are
// recorded and not followed, so a link to / or to a parent folder cannot lead the walk out of the
// tree or round in circles.
void SnapInto(const std::string& root, const std::string& rel, Snapshot& out)
{
    const std::string path = rel.empty() ? root : root + "/" + rel;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    Node n;
    // Keeps the permission, setuid, setgid and sticky bits; the file type goes into `type`
    // instead.
    n.mode = st.st_mode & 07777;
    // Whole seconds only, so two changes within the same second have equal times.
    n.mtime = st.st_mtim.tv_sec;
    n.inode = st.st_ino;
    if (S_ISREG(st.st_mode)) {
        n.type = 'f';
        n.size = st.st_size;
        // Read for regular files only, since opening a FIFO this way would wait for a writer.
        n.content = ReadFile(path);
    } else if (S_ISLNK(st.st_mode)) {
        n.type = 'l';
        char buf[4096];
        ssize_t len = ::readlink(path.c_str(), buf, sizeof buf);
        // readlink adds no terminating NUL, so the returned length bounds the copy; a failure
        // leaves the content empty.
        n.content.assign(buf, len > 0 ? static_cast<size_t>(len) : 0);
    } else if (S_ISFIFO(st.st_mode)) {
        n.type = 'p';
    } else if (S_ISSOCK(st.st_mode)) {
        n.type = 's';
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        n.type = 'c';
    } else if (S_ISDIR(st.st_mode)) {
        n.type = 'd';
    }
    out[rel] = n;
    if (n.type != 'd') return;
    DIR* d = ::opendir(path.c_str());
    // A folder that cannot be opened is still in the snapshot, only without its children.
    if (!d) return;
    // The names are gathered and the folder closed before descending, so a deep tree does not hold
    // one open descriptor per level.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (auto& name : names) SnapInto(root, rel.empty() ? name : rel + "/" + name, out);
}

std::string Printable(const std::string& s)
{
    std::string out;
    // The unsigned type matters: a plain char may be negative, and 0xff would then be printed as
    // \xffffffff instead of \xff. A newline comes out as \x0a, which keeps each difference on one
    // line.
    for (unsigned char c : s) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    return out;
}
}   // namespace

Snapshot Snap(const std::string& root)
{
    Snapshot s;
    SnapInto(root, "", s);
    return s;
}

// Gives "" when the snapshots agree, so a test can compare the result with an empty string and get
// the differences as its failure message. Modes appear in decimal: 0644 reads as 420. Contents are
// not printed.
std::string Diff(const Snapshot& a, const Snapshot& b)
{
    std::string out;
    for (auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) out += "only in first: '" + Printable(k) + "'\n";
        else if (!(it->second == v))
            out += "differs: '" + Printable(k) + "' type " + v.type + "/" + it->second.type + " mode " +
                   std::to_string(v.mode) + "/" + std::to_string(it->second.mode) + " size " + std::to_string(v.size) +
                   "/" + std::to_string(it->second.size) + " mtime " + std::to_string(v.mtime) + "/" +
                   std::to_string(it->second.mtime) + "\n";
    }
    for (auto& [k, v] : b)
        if (!a.count(k)) out += "only in second: '" + Printable(k) + "'\n";
    return out;
}

// Counts names, not inodes: two hard links to one file count twice, and so does a file reached
// through two overlapping roots.
int CountContent(const std::vector<std::string>& roots, const std::string& bytes)
{
    int n = 0;
    for (auto& r : roots)
        for (auto& [k, v] : Snap(r))
            if (v.type == 'f' && v.content == bytes) ++n;
    return n;
}

namespace {
constexpr const char* kRunAsVariable = "TROVEX_TEST_RUN_AS";

// A child started to run as another user drops its ids here, before anything of the test runs:
// a `setpriv` wrapper would need that user to reach this binary, which a build under a private
// home (/root, mode 0700) denies.
const bool gRanAsOtherUser = [] {
    const char* ids = std::getenv(kRunAsVariable);
    if (!ids) return false;
    unsigned uid = 0, gid = 0;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Real, effective and saved ids are all set, so the old user cannot be taken back.
    if (std::sscanf(ids, "%u:%u", &uid, &gid) != 2 || ::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
        std::fprintf(stderr, "cannot run as %s: %s\n", ids, std::strerror(errno));
        // The non-zero status makes RunInChild report a failure, so the test never runs under the
        // wrong user.
        std::_Exit(97);
    }
    // Changed ids make the process undumpable, which hides its own /proc entries from it.
    ::prctl(PR_SET_DUMPABLE, 1);
    return true;
}();

// The ids a `setpriv --reuid=U --regid=G --clear-groups` prefix asks for, "" for any other prefix.
std::string OtherUserOf(const std::vector<std::string>& prefix)
{
    // Only this exact form with numeric ids is recognised: --reuid=1000 and --regid=1000 give
    // "1000:1000", the form read at start-up above. With a user name the answer is "", and
    // RunInChild runs the real setpriv.
    if (prefix.size() != 4 || prefix[0] != "setpriv" || prefix[3] != "--clear-groups") return {};
    auto value = [](const std::string& arg, const std::string& flag) -> std::string {
        if (arg.compare(0, flag.size(), flag) != 0) return {};
        const std::string v = arg.substr(flag.size());
        return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos ? v : std::string();
    };
    const std::string uid = value(prefix[1], "--reuid="), gid = value(prefix[2], "--regid=");
    return uid.empty() || gid.empty() ? std::string() : uid + ":" + gid;
}
}   // namespace

// Makes throw-away neighbours of `path` until one gets the inode number `ino`, then renames it,
// which keeps the inode. At most 64 are tried; after that `path` is made in the ordinary way and
// the answer is false, so callers must check it before relying on the reuse.
bool MakeReusingInode(uint64_t ino, const std::string& path, const std::function<void(const std::string&)>& make)
{
    const std::string parent = path.substr(0, path.rfind('/'));
    std::vector<std::string> misses;
    bool reused = false;
    for (int i = 0; i < 64 && !reused; ++i) {
        const std::string candidate = parent + "/.reuse-" + std::to_string(i);
        make(candidate);
        if (LStat(candidate).st_ino == ino) reused = ::rename(candidate.c_str(), path.c_str()) == 0;
        else misses.push_back(candidate);
    }
    // The misses go only now, or the next try would get one of their inodes back.
    for (const auto& m : misses) std::filesystem::remove_all(m);
    if (!reused) make(path);
    return reused;
}

bool IsRoot() { return ::geteuid() == 0; }
bool InChild() { return std::getenv("TROVEX_TEST_CHILD") != nullptr; }

// Leaves the reason where RunInChild looks for it. The file's existence alone makes the parent
// skip, even if the reason is empty. This does not end the child's test; the caller has to return.
void SkipInChild(const std::string& reason)
{
    if (const char* f = std::getenv("TROVEX_TEST_SKIPFILE")) {
        std::ofstream(f) << reason;
    }
}

namespace {
// Spawns `argv` (no shell) with the output going to `outFd` (-1: inherited); answers the pid,
// -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, bool withStderr)
{
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        // The duplicates lose the close-on-exec flag, so output still works in the new program
        // while the original descriptor closes there.
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        if (withStderr) posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    // Test processes block the quit signals in every thread, as the program does.
    const fw::SpawnWithNoSignalBlocked attr;
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, attr.Attributes(), args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Can be called only while a test runs, as there is no current test otherwise.
std::string CurrentTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// prefix... env TROVEX_TEST_CHILD=1 <env> <this binary> --gtest_filter=<this test>
std::vector<std::string> ChildArgv(const std::vector<std::string>& prefix,
                                   const std::map<std::string, std::string>& env, const std::string& skipFile)
{
    std::vector<std::string> argv = prefix;
    argv.push_back("env");
    argv.push_back("TROVEX_TEST_CHILD=1");
    if (!skipFile.empty()) argv.push_back("TROVEX_TEST_SKIPFILE=" + skipFile);
    // These come after the fixed entries, and `env` lets the last assignment of a name win, so a
    // caller can override them.
    for (auto& [k, v] : env) argv.push_back(k + "=" + v);
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    argv.push_back(std::string(exe, n > 0 ? static_cast<size_t>(n) : 0));
    argv.push_back("--gtest_filter=" + CurrentTest());
    return argv;
}
}   // namespace

// Appends to `output`, or lets the program write to the inherited streams when it is null. Answers
// the exit status, 128 plus the signal number for a killed program (signal 9 gives 137), or -1
// when it could not be started or waited for.
int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    int pipeFd[2] = {-1, -1};
    if (output && ::pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
    pid_t pid = Spawn(argv, pipeFd[1], true);
    if (output) {
        ::close(pipeFd[1]);
        // The parent's write end is closed first, or the read would never see the end. Reading
        // comes before waitpid, because a program that fills the pipe blocks until someone empties
        // it.
        if (pid > 0) {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
        }
        ::close(pipeFd[0]);
    }
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the current test again in a child and takes over its result as a skip, a failure or a pass.
// GTEST_SKIP returns only from this function, so the calling test should do nothing afterwards
// that relies on the child having run.
void RunInChild(const std::vector<std::string>& prefixAsked, const std::map<std::string, std::string>& envAsked,
                bool needsRoot, std::string* childOutput)
{
    if (needsRoot && !IsRoot()) GTEST_SKIP() << "needs root for mounts or fault injection";
    std::vector<std::string> prefix = prefixAsked;
    std::map<std::string, std::string> env = envAsked;
    if (const std::string ids = OtherUserOf(prefix); !ids.empty()) {
        if (!IsRoot()) GTEST_SKIP() << "needs root to run a child as another user";
        // The child changes its own ids from this variable, so no wrapper is left to start or to
        // probe.
        env[kRunAsVariable] = ids;
        prefix.clear();
    }
    if (!prefix.empty()) {
        // The wrapper alone first: a missing tool or a kernel without namespaces is a skip,
        // not a failure of the test.
        std::vector<std::string> probe = prefix;
        probe.push_back("true");
        std::string why;
        if (RunProgram(probe, &why) != 0) GTEST_SKIP() << prefix.front() << " cannot run here: " << why;
    }
    const std::string filter = CurrentTest();
    TempDir scratch;
    const std::string skipFile = scratch / "skip";
    std::string output;
    int status = RunProgram(ChildArgv(prefix, env, skipFile), &output);
    // Handed over before the result is judged, so the caller has the output after a skip or
    // failure too.
    if (childOutput) *childOutput = output;
    if (Exists(skipFile)) GTEST_SKIP() << ReadFile(skipFile);
    // A skipped test also exits with 0 but prints no passed line, so without this the last check
    // would report it as a failure.
    if (status == 0 && output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << "child run of " << filter << " failed:\n" << output;
    // A filter that matched nothing also ends well.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the child did not run " << filter << ":\n"
                                                                     << output;
}

namespace {
// Does not wait: the caller gets the pid and has to reap the process. If /dev/null cannot be
// opened, the output is inherited.
pid_t SpawnQuiet(const std::vector<std::string>& argv, bool withStderr)
{
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = Spawn(argv, devnull, withStderr);
    if (devnull >= 0) ::close(devnull);
    return pid;
}
}   // namespace

std::string RunAsEntry(unsigned uid, unsigned gid)
{
    return std::string(kRunAsVariable) + "=" + std::to_string(uid) + ":" + std::to_string(gid);
}

// Standard error stays visible here, so a child's complaints reach the log; StartProgram silences
// both streams.
pid_t StartChild(const std::map<std::string, std::string>& env) { return SpawnQuiet(ChildArgv({}, env, ""), false); }
pid_t StartProgram(const std::vector<std::string>& argv) { return SpawnQuiet(argv, true); }

bool MountVirtual(const std::string& fsType, const std::string& path, const std::string& options)
{
    // A virtual file system has no device, so its type name also fills the source argument.
    return ::mount(fsType.c_str(), path.c_str(), fsType.c_str(), 0, options.empty() ? nullptr : options.c_str()) == 0;
}

bool MountTmpfs(const std::string& path, const std::string& options) { return MountVirtual("tmpfs", path, options); }

bool BindMount(const std::string& from, const std::string& to)
{
    return ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool RemountReadOnly(const std::string& path)
{
    // Together with MS_BIND the remount changes this mount point alone, not the file system behind
    // it. `path` must already be a mount point, for example one made by BindMount.
    return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

DialogRecorder::DialogRecorder(int32_t button) : answer(button)
{
    // The button is read from `answer` at each dialog, so changing it later affects the dialogs
    // that follow. The callback holds `this`, which is why the destructor has to remove it.
    fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
        texts.push_back(r.text + "\n" + r.explanation);
        buttons.push_back(r.buttons);
        fw::DialogAnswer a;
        a.button = answer;
        return a;
    });
}

DialogRecorder::~DialogRecorder() { fw::SetDialogAnswererForTesting(nullptr); }

std::string DialogRecorder::All() const
{
    std::string s;
    for (auto& t : texts) s += t + "\n---\n";
    return s;
}

}   // namespace testfs

namespace testfs {
namespace {
// A closed window is released by a queued call; one still queued when the application object
// goes deadlocks Qt's clean-up. Every test therefore ends with the queue drained.
class DrainPostedEvents : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Handling one event can queue another, so a single pass might leave some behind.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};
// The constant exists for its initialiser, which registers the listener before main runs;
// googletest owns the listener from then on and deletes it.
const bool kDrainRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPostedEvents);
    return true;
}();
}   // namespace
}   // namespace testfs
