#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "support/FileFixture.h"
#include "platform/finder/FileOps.h"

using namespace testfs;

namespace {

std::string Xattr(const std::string& path, const char* name)
{
    char buf[64];
    ssize_t n = ::lgetxattr(path.c_str(), name, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf, static_cast<size_t>(n));
}

std::string Paths(const std::vector<finder::OpFailure>& list)
{
    std::string s;
    for (auto& f : list) s += f.path + " (" + std::to_string(f.error) + ")\n";
    return s;
}

}  // namespace

// Attributes the destination refuses are warnings naming each entry that lost some, never
// failures; entries without attributes, and destinations that keep them, give no warning.
TEST(CopyWarningsTest, RefusedAttributesAreWarningsNamingTheEntry)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, ram, tmp;
    if (!MountTmpfs(a.path()) || !MountTmpfs(tmp.path())) return SkipInChild("tmpfs mount failed");
    if (RunProgram({"mount", "-t", "ramfs", "ramfs", ram.path()}) != 0) return SkipInChild("ramfs mount failed");
    const std::string data = RandomBytes(100 << 10, 3);
    MakeDir(a / "t");
    MakeDir(a / "t/sub");
    WriteFile(a / "t/sub/tagged", data);
    WriteFile(a / "t/plain", "plain");
    if (::setxattr((a / "t/sub/tagged").c_str(), "user.tag", "v1", 2, 0) != 0 ||
        ::setxattr((a / "t/sub").c_str(), "user.tag", "v2", 2, 0) != 0)
        return SkipInChild("no user xattrs on tmpfs");
    Snapshot before = Snap(a / "t");

    struct Row {
        const char* what;
        std::string to;
        std::vector<std::string> warned;
    } rows[] = {
        {"into ramfs", ram / "copy", {a / "t/sub/tagged", a / "t/sub"}},
        {"into tmpfs", tmp / "copy", {}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        finder::TreeCopier copier(a / "t", r.to);
        EXPECT_TRUE(copier.Run(nullptr)) << Paths(copier.failures);
        EXPECT_TRUE(copier.failures.empty());
        std::vector<std::string> warned;
        for (auto& w : copier.warnings) {
            warned.push_back(w.path);
            EXPECT_EQ(w.error, EOPNOTSUPP) << w.path;
        }
        EXPECT_EQ(warned, r.warned) << Paths(copier.warnings);
        EXPECT_EQ(Diff(before, Snap(r.to)), "");
        EXPECT_EQ(ReadFile(r.to + "/sub/tagged"), data);
        if (r.warned.empty()) {
            EXPECT_EQ(Xattr(r.to + "/sub/tagged", "user.tag"), "v1");
        }
    }
}

// A move between file systems passes the warnings out only when it completed; the source is
// gone and the data arrived whole.
TEST(CopyWarningsTest, AMoveIntoRamfsSucceedsAndPassesTheWarningOut)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, ram;
    if (!MountTmpfs(a.path())) return SkipInChild("tmpfs mount failed");
    if (RunProgram({"mount", "-t", "ramfs", "ramfs", ram.path()}) != 0) return SkipInChild("ramfs mount failed");
    const std::string data = RandomBytes(300 << 10, 5);
    WriteFile(a / "tagged", data);
    WriteFile(a / "plain", "plain");
    if (::setxattr((a / "tagged").c_str(), "user.tag", "v", 1, 0) != 0) return SkipInChild("no user xattrs on tmpfs");

    std::vector<finder::OpFailure> failures, warnings;
    EXPECT_EQ(finder::MoveItem(a / "tagged", ram / "tagged", nullptr, &failures, &warnings), 0);
    EXPECT_TRUE(failures.empty()) << Paths(failures);
    ASSERT_EQ(warnings.size(), 1u) << Paths(warnings);
    EXPECT_EQ(warnings[0].path, a / "tagged");
    EXPECT_EQ(ReadFile(ram / "tagged"), data);
    EXPECT_FALSE(Exists(a / "tagged"));

    warnings.clear();
    EXPECT_EQ(finder::MoveItem(a / "plain", ram / "plain", nullptr, &failures, &warnings), 0);
    EXPECT_TRUE(warnings.empty()) << "no attributes, nothing to warn about: " << Paths(warnings);
    EXPECT_EQ(ReadFile(ram / "plain"), "plain");
}
