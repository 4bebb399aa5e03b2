/*
 * Moves real files to the Trash in temporary folders and checks what lies on disk afterwards: the
 * entry under files/, its record under info/, and the trash folder that was chosen. Each test
 * first points the home Trash at its own data folder, so that entries land in Trash below it. The
 * tests that mount volumes run themselves again in a child process with its own mount namespace.
 * The last two tests empty trashes and check both what goes and what must stay.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "support/ScopedEnv.h"
#include "support/FileFixture.h"
#include "platform/finder/Trash.h"

using namespace testfs;

namespace {

// Points the home Trash into a test folder for the test's lifetime.
struct DataHome : testfs::ScopedEnv {
    explicit DataHome(const std::string& dir) : ScopedEnv("XDG_DATA_HOME", dir) {}
};

// Reads an info file into a map, with its first line under "header" and the other lines split at
// their first '='. A key that comes twice keeps its first value, and a last line without a newline
// still counts. An empty file gives an empty map.
std::map<std::string, std::string> ReadInfo(const std::string& path)
{
    std::map<std::string, std::string> keys;
    std::string text = ReadFile(path);
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (first) keys["header"] = line;
        first = false;
        auto eq = line.find('=');
        if (eq != std::string::npos && !keys.count(line.substr(0, eq))) keys[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end + 1;
    }
    return keys;
}

// What a desktop does to restore: decode Path= byte by byte.
std::string Decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two characters after the '%'. Both are skipped once decoded, so the
        // result is not decoded again: "file%252f" gives "file%2f", not "file/".
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}   // namespace

TEST(TrashLayoutTest, EntriesEncodeTheBytesAndRestoreByteIdentical)
{
    TempDir data, items;
    DataHome home(data.path());
    // Names that are hard to record: a percent sign, something that already looks like an escape,
    // a newline, bytes that are not UTF-8, and the same accented letter composed and decomposed.
    // The 250 letters leave no room for the suffix ".trashinfo", since 260 bytes pass the usual
    // limit of 255 for a file name.
    const std::string names[] = {"a b",      "100%",        "file%2f",      "new\nline",
                                 "\xff\xfe", "caf\xc3\xa9", "cafe\xcc\x81", std::string(250, 'n')};
    // Only these names have their exact spelling checked; the others need only decode back to the
    // original path.
    std::map<std::string, std::string> expectedPath = {
        {"100%", "100%25"}, {"new\nline", "new%0Aline"}, {"\xff\xfe", "%FF%FE"}, {"file%2f", "file%252f"}};
    const std::regex date(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)");
    for (auto& name : names) {
        const std::string original = items / name;
        WriteFile(original, "content of " + name);
        finder::TrashOutcome r = finder::MoveToTrash(original);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_FALSE(Exists(original));
        EXPECT_EQ(r.trashDir, data / "Trash");
        auto info = ReadInfo(r.infoPath);
        EXPECT_EQ(info["header"], "[Trash Info]");
        EXPECT_TRUE(std::regex_match(info["DeletionDate"], date)) << info["DeletionDate"];
        if (expectedPath.count(name)) {
            EXPECT_EQ(info["Path"], items.path() + "/" + expectedPath[name]);
        }
        EXPECT_EQ(info["Path"].find('\n'), std::string::npos);
        // Restore as the desktop would, and find the same bytes under the same name.
        const std::string restored = Decode(info["Path"]);
        // This must hold before the rename, which would otherwise move the file to a wrongly
        // decoded path.
        ASSERT_EQ(restored, original);
        ASSERT_EQ(::rename(r.filesPath.c_str(), restored.c_str()), 0);
        EXPECT_EQ(ReadFile(original), "content of " + name);
        ::unlink(r.infoPath.c_str());
    }
}

TEST(TrashLayoutTest, SameNamesKeepBothAndNothingIsOverwritten)
{
    TempDir data, items;
    DataHome home(data.path());
    MakeDir(items / "sub");
    WriteFile(items / "x", "first");
    WriteFile(items / "sub/x", "second");
    auto a = finder::MoveToTrash(items / "x");
    auto b = finder::MoveToTrash(items / "sub/x");
    // The third item has the very path of the first, so neither the name nor the original folder
    // can tell their entries apart.
    WriteFile(items / "x", "third");
    auto c = finder::MoveToTrash(items / "x");
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    EXPECT_NE(a.filesPath, b.filesPath);
    EXPECT_NE(b.filesPath, c.filesPath);
    EXPECT_NE(a.infoPath, c.infoPath);
    // The entries are looked up by content, because the test does not fix the names they get in
    // the Trash.
    EXPECT_EQ(CountContent({data / "Trash/files"}, "first"), 1);
    EXPECT_EQ(CountContent({data / "Trash/files"}, "second"), 1);
    EXPECT_EQ(CountContent({data / "Trash/files"}, "third"), 1);
    // Each files/ entry has its own info file of the same name.
    for (auto* r : {&a, &b, &c})
        EXPECT_EQ(r->infoPath,
                  data / ("Trash/info/" + r->filesPath.substr(r->filesPath.rfind('/') + 1) + ".trashinfo"));
}

TEST(TrashLayoutTest, TopDirTrashesOnOtherMounts)
{
    // The first run only starts the child and returns. Under unshare -m the child's mounts stay
    // out of the namespace of the rest of the system.
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir data, vol;
    DataHome home(data.path());
    if (!MountTmpfs(vol.path())) return SkipInChild("tmpfs mount failed");
    const std::string uid = std::to_string(::geteuid());
    struct Row {
        const char* what;
        std::function<void()> setup;
        std::string expectDir;   // "" = refused
    };
    // The shared .Trash is used only if it is a real folder with the sticky bit; otherwise the
    // choice falls to .Trash-uid. With uid 1000 that is .Trash/1000 or .Trash-1000. If .Trash-uid
    // is there but is a file or has another owner, the item is refused.
    std::vector<Row> rows = {
        {"no .Trash", [] {}, vol / (".Trash-" + uid)},
        {"valid sticky .Trash", [&] { MakeDir(vol / ".Trash", 01777); }, vol / (".Trash/" + uid)},
        {".Trash without sticky bit", [&] { MakeDir(vol / ".Trash", 0777); }, vol / (".Trash-" + uid)},
        {".Trash is a link",
         [&] {
             // The link's target has the sticky bit, so a check that follows links would accept
             // it.
             MakeDir(vol / "evil", 01777);
             MakeLink(vol / "evil", vol / ".Trash");
         },
         vol / (".Trash-" + uid)},
        {".Trash-uid owned by someone else",
         [&] {
             // The mode is the right one, so only the owner speaks against this folder.
             MakeDir(vol / (".Trash-" + uid), 0700);
             ASSERT_EQ(::chown((vol / (".Trash-" + uid)).c_str(), 65534, 65534), 0);
         },
         ""},
        {".Trash-uid is a file", [&] { WriteFile(vol / (".Trash-" + uid), "x"); }, ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the row before left, or its .Trash would decide this row too. The mount
        // point itself stays because of -mindepth 1.
        RunProgram({"find", vol.path(), "-mindepth", "1", "-delete"});
        row.setup();
        MakeDir(vol / "dir");
        WriteFile(vol / "dir/item", "data");
        finder::TrashOutcome r = finder::MoveToTrash(vol / "dir/item");
        if (row.expectDir.empty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.message.empty());
            EXPECT_EQ(ReadFile(vol / "dir/item"), "data") << "a refused item stays where it is";
            EXPECT_FALSE(Exists(vol / "item")) << "never the volume root";
            continue;
        }
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.trashDir, row.expectDir);
        EXPECT_EQ(ReadInfo(r.infoPath)["Path"], "dir/item") << "relative to the top of the volume";
        // lstat looks at the entry itself, so a link in the folder's place would not pass for it.
        struct stat st {};
        ASSERT_EQ(::lstat(row.expectDir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(Exists(vol / "evil/" + uid)) << "nothing written through the link";
    }
}

TEST(TrashLayoutTest, AReadOnlyVolumeOrABindMountRefusesAndChangesNothing)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir data, vol, view;
    // The home Trash gets a tmpfs of its own, and the bind mount below shows a folder of that same
    // file system.
    if (!MountTmpfs(data.path()) || !MountTmpfs(vol.path())) return SkipInChild("tmpfs mount failed");
    DataHome home(data.path());
    // Read-only volume.
    WriteFile(vol / "item", "ro data");
    ASSERT_TRUE(RemountReadOnly(vol.path()) || (SkipInChild("remount failed"), false));
    auto r = finder::MoveToTrash(vol / "item");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ReadFile(vol / "item"), "ro data");
    // A bind mount of the home file system: the rename crosses mounts; no half-trashed state.
    MakeDir(data / "sub");
    WriteFile(data / "sub/x", "bound");
    // Both sides now have the same device number, yet rename fails with EXDEV between two mounts.
    // Comparing devices alone would not foresee this.
    ASSERT_TRUE(BindMount(data / "sub", view.path()));
    r = finder::MoveToTrash(view / "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ReadFile(view / "x"), "bound");
    // The snapshot counts the folder itself, so a size of 1 means that it is empty.
    Snapshot trash = Snap(data / "Trash/info");
    EXPECT_EQ(trash.size(), 1u) << "no info file left behind";
    ::umount2(view.path().c_str(), MNT_DETACH);
}

TEST(TrashLayoutTest, EmptyingDeletesEntriesWithoutFollowingLinks)
{
    TempDir data, items, outside;
    DataHome home(data.path());
    WriteFile(outside / "keep", "keep");
    MakeDir(items / "d");
    // The link sits inside a trashed folder, so deleting that folder's contents must remove the
    // link and leave its target alone.
    MakeLink(outside.path(), items / "d/link");
    WriteFile(items / "f", "f");
    ASSERT_TRUE(finder::MoveToTrash(items / "d").ok);
    ASSERT_TRUE(finder::MoveToTrash(items / "f").ok);
    std::string message;
    EXPECT_TRUE(finder::EmptyTrashDir(finder::HomeTrashDir(), &message)) << message;
    EXPECT_EQ(Snap(data / "Trash/files").size(), 1u);
    EXPECT_EQ(Snap(data / "Trash/info").size(), 1u);
    EXPECT_EQ(ReadFile(outside / "keep"), "keep");
}

// Emptying enters a volume's shared `.Trash` only as trashing would use it: a real folder
// with the sticky bit, our folder in it ours and no link. Anything else stays as it is.
TEST(TrashLayoutTest, EmptyingSkipsSharedTrashesThatTrashingWouldNotUse)
{
    TempDir data, vol, elsewhere;
    DataHome home(data.path());
    const std::string uid = std::to_string(::geteuid());
    // Names the plain folder vol as a mounted volume, so this test needs no real mount and no
    // child process.
    finder::SetMountListerForTesting([&] { return std::vector<std::string>{vol.path()}; });
    struct Row {
        const char* what;
        std::function<std::string()> setup;   // answers the folder holding files/ and info/
        bool emptied;
    };
    std::vector<Row> rows = {
        {"sticky .Trash",
         [&] {
             MakeDir(vol / ".Trash", 01777);
             return vol / (".Trash/" + uid);
         },
         true},
        {".Trash is a link",
         [&] {
             MakeDir(elsewhere / "evil", 01777);
             MakeLink(elsewhere / "evil", vol / ".Trash");
             return elsewhere / ("evil/" + uid);
         },
         false},
        {".Trash without sticky bit",
         [&] {
             MakeDir(vol / ".Trash", 0777);
             return vol / (".Trash/" + uid);
         },
         false},
        {"our folder in .Trash is a link",
         [&] {
             MakeDir(vol / ".Trash", 01777);
             // The link's target does not exist yet; the loop makes it, with files/ and info/,
             // from the path this setup returns.
             MakeLink(elsewhere / "mine", vol / (".Trash/" + uid));
             return elsewhere / "mine";
         },
         false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both folders are cleared, since the links of some rows lead into elsewhere.
        RunProgram({"find", vol.path(), elsewhere.path(), "-mindepth", "1", "-delete"});
        const std::string trash = row.setup();
        MakeDir(trash, 0700);
        MakeDir(trash + "/files", 0700);
        MakeDir(trash + "/info", 0700);
        WriteFile(trash + "/files/kept", "data");
        WriteFile(trash + "/info/kept.trashinfo", "[Trash Info]\n");
        std::string message;
        finder::EmptyTrash(&message);
        // The entry and its info file share one fate: both go if the trash is emptied, and both
        // stay if it is skipped.
        EXPECT_EQ(Exists(trash + "/files/kept"), !row.emptied) << message;
        EXPECT_EQ(Exists(trash + "/info/kept.trashinfo"), !row.emptied);
    }
    // The lister holds a reference to vol, so it must be taken out before the test's locals go.
    finder::SetMountListerForTesting(nullptr);
}
