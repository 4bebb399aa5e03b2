#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/files/TextStreams.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using namespace fw::fsys;

TEST(FolderItemVolumesTest, MountInfoDecodesOctalEscapesAndSkipsPseudoFileSystems)
{
    const std::string sample =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid shared:2 - proc proc rw\n"
        "24 22 0:22 / /sys rw shared:3 - sysfs sysfs rw\n"
        "25 24 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "40 22 8:17 / /media/USB\\040Stick rw,nosuid shared:20 - vfat /dev/sdb1 rw\n"
        "41 22 8:18 / /mnt/tab\\011and\\012newline\\134back rw - ext4 /dev/sdb2 rw\n"
        "42 22 0:50 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "43 22 8:19 / /run/media/me/disk rw - ext4 /dev/sdc1 rw\n"
        "44 22 0:51 / /home/me/data rw master:9 unbindable - btrfs /dev/sdd1 rw\n"
        "broken line\n"
        "45 22 0:52 / relative - ext4 /dev/x rw\n";
    auto mounts = ParseMountInfo(sample);
    ASSERT_EQ(mounts.size(), 9u);
    EXPECT_EQ(mounts[4].mountPoint, "/media/USB Stick");
    EXPECT_EQ(mounts[4].fsType, "vfat");
    EXPECT_EQ(mounts[4].source, "/dev/sdb1");
    EXPECT_EQ(mounts[4].major, 8u);
    EXPECT_EQ(mounts[4].minor, 17u);
    EXPECT_EQ(mounts[5].mountPoint, "/mnt/tab\tand\nnewline\\back");
    EXPECT_EQ(mounts[8].mountPoint, "/home/me/data");
    EXPECT_EQ(mounts[8].fsType, "btrfs");

    std::vector<std::string> real;
    for (const auto& m : mounts)
        if (IsRealFileSystem(m)) real.push_back(m.mountPoint);
    EXPECT_EQ(real, (std::vector<std::string>{"/", "/media/USB Stick", "/mnt/tab\tand\nnewline\\back",
                                              "/run/media/me/disk", "/home/me/data"}));
}

TEST(FolderItemVolumesTest, RootComesFirstAndEveryVolumeIsAFolderRoot)
{
    ASSERT_GE(fw::VolumeCount(), 1);
    auto first = fw::Volume(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->NativePath(), "/");
    for (int32_t i = 0; i < fw::VolumeCount(); ++i) {
        auto v = fw::Volume(i);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->Directory()) << v->NativePath();
        EXPECT_FALSE(v->Parent()) << v->NativePath();
        EXPECT_EQ(v->MacDirID(), 1);
    }
    EXPECT_FALSE(fw::Volume(-1));
    EXPECT_FALSE(fw::Volume(fw::VolumeCount()));
}

TEST(FolderItemVolumesTest, NamesSurviveTheTripThroughUTF16)
{
    for (const std::string& name : {std::string("plain"), std::string("\xc3\xa9t\xc3\xa9"),
                                    std::string("\xf0\x9f\x98\x80 emoji"), std::string("bad\xff\xfe"),
                                    std::string("\xed\xa0\x80 encoded surrogate"), std::string("\xc0\xaf overlong")}) {
        EXPECT_EQ(UTF16ToName(NameToUTF16(name)), name);
    }
    EXPECT_EQ(NameToUTF16("\xf0\x9f\x98\x80").size(), 2u);   // two code units outside the BMP
    EXPECT_EQ(DisplayText("a\xffz"), "a\xef\xbf\xbdz");
}

TEST(FolderItemVolumesTest, SpecialFoldersFollowTheXdgSettings)
{
    testfs::TempDir t;
    t.Dir("home");
    t.Dir("home/Schreibtisch");
    t.Dir("config");
    t.File("config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    auto env = std::make_unique<testfs::ScopedEnvList>();
    env->Set("HOME", t / "home");
    env->Set("XDG_CONFIG_HOME", t / "config");
    env->Set("XDG_DATA_HOME", t / "data");

    auto desktop = fw::SpecialFolder::Desktop();
    auto trash = fw::SpecialFolder::Trash();
    auto prefs = fw::SpecialFolder::Preferences();
    auto home = fw::SpecialFolder::UserHome();
    // The Trash shows as "Trash"; another folder named "files" keeps its own name.
    t.Dir("files");
    const std::string trashShown = trash ? trash->DisplayName() : "";
    const std::string otherShown = fw::New<fw::FolderItem>(t / "files")->DisplayName();

    env.reset();

    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->NativePath(), t / "home/Schreibtisch");
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->NativePath(), t / "data/Trash/files");
    EXPECT_TRUE(t.Exists("data/Trash/info"));
    EXPECT_EQ(trashShown, "Trash");
    EXPECT_EQ(otherShown, "files");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->NativePath(), t / "config");
    EXPECT_EQ(home->NativePath(), t / "home");
}

TEST(FolderItemVolumesTest, AMountedFileSystemIsAVolumeOfItsOwn)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    t.Dir("mnt");
    const std::string mnt = t / "mnt";
    if (!testfs::MountTmpfs(mnt)) return testfs::SkipInChild("tmpfs cannot be mounted here");
    auto root = fw::New<fw::FolderItem>(mnt);
    EXPECT_FALSE(root->Parent());   // a mount point is a volume root
    EXPECT_EQ(root->MacDirID(), 1);
    EXPECT_EQ(root->NodeID(), 2);
    bool listed = false;
    for (int32_t i = 0; i < fw::VolumeCount(); ++i)
        if (fw::Volume(i)->NativePath() == mnt) listed = true;
    EXPECT_TRUE(listed);
    auto outside = fw::New<fw::FolderItem>(t.path());
    EXPECT_NE(root->MacVRefNum(), outside->MacVRefNum());
    auto file = root->TrueChild("inside");
    auto out = file->CreateTextFile();
    ASSERT_TRUE(out);
    out->Close();
    EXPECT_EQ(file->MacDirID(), 2);   // held by the volume's root
    file->MoveFileTo(outside);        // one volume only
    EXPECT_EQ(file->LastErrorCode(), fw::FileError::kDifferentVolume);
}

namespace {

// Holds the status reads of one path made on the threads that ask for it, until let go: a
// mount point whose server went away, as one thread meets it.
class StuckMountPoint {
public:
    explicit StuckMountPoint(std::string path) : path_(std::move(path))
    {
        SetStatHook([this](const std::string& p) {
            if (!tStuck || p != path_) return;
            std::unique_lock<std::mutex> lock(m_);
            ++held_;
            cv_.notify_all();
            cv_.wait(lock, [&] { return letGo_; });
        });
    }
    ~StuckMountPoint()
    {
        LetGo();
        SetStatHook(nullptr);
    }
    // Reads of the path on the calling thread wait from now on.
    static void MeetOnThisThread() { tStuck = true; }
    // Whether `count` reads in all were held.
    bool WaitHeld(int count = 1)
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return held_ >= count; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_);
        letGo_ = true;
        cv_.notify_all();
    }

private:
    static thread_local bool tStuck;
    std::string path_;
    std::mutex m_;
    std::condition_variable cv_;
    int held_ = 0;
    bool letGo_ = false;
};
thread_local bool StuckMountPoint::tStuck = false;

// A call of VolumeRoots on a thread of its own, whose reads of the stuck mount point are held
// when it meets it.
class Caller {
public:
    Caller(StuckMountPoint& stuck, bool meetsIt)
        : stuck_(stuck), thread_([this, meetsIt] {
              if (meetsIt) StuckMountPoint::MeetOnThisThread();
              auto roots = VolumeRoots();
              std::lock_guard<std::mutex> lock(m_);
              saw_ = std::move(roots);
              answered_ = true;
              cv_.notify_all();
          })
    {}
    ~Caller() { Joined(); }
    // What the call answered while the stuck mount point holds its readers; none when it waited.
    std::optional<std::vector<std::string>> Answer()
    {
        std::unique_lock<std::mutex> lock(m_);
        if (!cv_.wait_for(lock, std::chrono::seconds(10), [&] { return answered_; })) return std::nullopt;
        return saw_;
    }
    // What the call answered once the stuck mount point let go.
    std::vector<std::string> Joined()
    {
        stuck_.LetGo();
        if (thread_.joinable()) thread_.join();
        return saw_;
    }

private:
    StuckMountPoint& stuck_;
    std::mutex m_;
    std::condition_variable cv_;
    bool answered_ = false;
    std::vector<std::string> saw_;
    std::thread thread_;   // last: it starts once the rest is made
};

bool Lists(const std::vector<std::string>& roots, const std::string& path)
{
    return std::find(roots.begin(), roots.end(), path) != roots.end();
}

}   // namespace

// A thread held on a mount point that does not answer, while it reads the volumes, holds up
// no other caller: one that has no list yet, or finds the table changed since the last list
// was read, reads it for itself; one that finds the table as the last list read it gets that
// list without looking at any mount point.
TEST(FolderItemVolumesTest, AMountPointThatDoesNotAnswerHoldsUpOnlyItsReader)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    for (const char* d : {"one", "two", "three", "four"}) t.Dir(d);
    const std::string one = t / "one", two = t / "two", three = t / "three", four = t / "four";
    if (!testfs::MountTmpfs(one) || !testfs::MountTmpfs(two))
        return testfs::SkipInChild("tmpfs cannot be mounted here");

    struct Case {
        const char* what;
        std::function<void()> before;   // what changes in the mount table first
        std::string stuck;              // the mount point that does not answer
        bool otherMeetsIt;              // whether the other caller's reads of it are held too
        std::vector<std::string> listedMeanwhile, unlistedMeanwhile, listedAfter;
    };
    const Case cases[] = {
        {"no list yet", [] {}, two, false, {one, two}, {three}, {one, two}},
        {"a mount since the last list",
         [&] { ASSERT_TRUE(testfs::MountTmpfs(three)); },
         three,
         false,
         {one, two, three},
         {},
         {one, two, three}},
        {"the table as the last list read it",
         [&] {
             ASSERT_TRUE(testfs::MountTmpfs(four));
             ASSERT_EQ(::umount2(four.c_str(), 0), 0);
         },
         two,
         true,
         {one, two, three},
         {four},
         {one, two, three}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        StuckMountPoint stuck(c.stuck);
        Caller reader(stuck, true);
        ASSERT_TRUE(stuck.WaitHeld()) << "the reader never looked at the mount point";
        Caller other(stuck, c.otherMeetsIt);
        const auto otherSaw = other.Answer();
        ASSERT_TRUE(otherSaw) << "the other caller waited for the held one";
        const auto stuckSaw = reader.Joined();
        EXPECT_EQ(otherSaw->front(), "/");
        for (const auto& p : c.listedMeanwhile) EXPECT_TRUE(Lists(*otherSaw, p)) << p;
        for (const auto& p : c.unlistedMeanwhile) EXPECT_FALSE(Lists(*otherSaw, p)) << p;
        for (const auto& p : c.listedAfter) {
            EXPECT_TRUE(Lists(stuckSaw, p)) << p;
            EXPECT_TRUE(Lists(VolumeRoots(), p)) << p;
        }
    }
}

// A caller gets no list older than the mount table as it was when it asked, while reloads of
// the list are held on a mount point that does not answer: one that read the table before the
// mount, and one that took the mount's change signal.
TEST(FolderItemVolumesTest, NoListIsOlderThanTheTableWhenAsked)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    t.Dir("one");
    const std::string one = t / "one";
    if (!testfs::MountTmpfs(one)) return testfs::SkipInChild("tmpfs cannot be mounted here");
    ASSERT_TRUE(Lists(VolumeRoots(), one));

    struct Case {
        const char* what;
        bool signalTaken;   // whether a second held reload took the mount's signal
    };
    const Case cases[] = {
        {"a reload read the table before the mount", false},
        {"another reload took the mount's signal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string earlier = t / (c.what + std::string(" earlier")), mounted = t / c.what;
        t.Dir(c.what + std::string(" earlier"));
        t.Dir(c.what);
        StuckMountPoint stuck(one);
        ASSERT_TRUE(testfs::MountTmpfs(earlier));   // sends the first reload on its way
        Caller first(stuck, true);
        ASSERT_TRUE(stuck.WaitHeld(1));
        ASSERT_TRUE(testfs::MountTmpfs(mounted));
        std::optional<Caller> second;
        if (c.signalTaken) {
            second.emplace(stuck, true);
            ASSERT_TRUE(stuck.WaitHeld(2));
        }
        Caller asking(stuck, false);
        const auto saw = asking.Answer();
        ASSERT_TRUE(saw) << "the caller waited for a held reload";
        EXPECT_TRUE(Lists(*saw, earlier));
        EXPECT_TRUE(Lists(*saw, mounted));
        // The held reloads, let go, answer the newer list.
        EXPECT_TRUE(Lists(first.Joined(), mounted));
        if (second) {
            EXPECT_TRUE(Lists(second->Joined(), mounted));
        }
    }
}

// A mount or an unmount is in the list at the next call; after the process moved to another
// mount namespace, the list comes from that namespace's table.
TEST(FolderItemVolumesTest, TheListFollowsTheMountTableAndTheNamespace)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    t.Dir("a");
    t.Dir("b");
    const std::string a = t / "a", b = t / "b";
    ASSERT_FALSE(Lists(VolumeRoots(), a));
    struct Step {
        const char* what;
        std::function<bool()> change;
        bool listed;
    };
    const Step steps[] = {
        {"mounted", [&] { return testfs::MountTmpfs(a); }, true},
        {"unmounted", [&] { return ::umount2(a.c_str(), 0) == 0; }, false},
        {"mounted again", [&] { return testfs::MountTmpfs(a); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.change()) return testfs::SkipInChild("tmpfs cannot be mounted here");
        EXPECT_EQ(Lists(VolumeRoots(), a), s.listed);
    }

    // The old namespace's table gives no sign of this one's mounts.
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
    ASSERT_TRUE(testfs::MountTmpfs(b));
    ASSERT_EQ(::umount2(a.c_str(), 0), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> roots = VolumeRoots();
    while ((!Lists(roots, b) || Lists(roots, a)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        roots = VolumeRoots();
    }
    EXPECT_TRUE(Lists(roots, b));
    EXPECT_FALSE(Lists(roots, a));
}

// While the mount table does not change, the list looks at which namespace the process is in
// at most once a second, not at every call: drawing a folder's row asks for it.
TEST(FolderItemVolumesTest, TheNamespaceIsLookedAtOnceASecondAtMost)
{
    testfs::TempDir t;
    t.Dir("plain");
    VolumeRoots();
    int looks = 0;
    const auto self = std::this_thread::get_id();
    SetStatHook([&](const std::string& path) {
        if (std::this_thread::get_id() == self && path == "/proc/self/ns/mnt") ++looks;
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        VolumeRoots();
        EXPECT_FALSE(IsMountPoint(t / "plain"));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    SetStatHook(nullptr);
    EXPECT_LE(looks, 1 + seconds.count());
}
