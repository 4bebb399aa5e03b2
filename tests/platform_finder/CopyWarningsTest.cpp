/*
 * Checks what happens to extended attributes when a tree copy or a move crosses into a file system
 * that cannot store them. A table of cases runs over one tmpfs source and two destinations, ramfs
 * and tmpfs, inside a child process that has its own mount namespace. Every case rebuilds the
 * source, tags some entries, runs the operation and then compares warnings, failures, contents and
 * the survival of the source.
 */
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

}   // namespace

// Attributes the destination refuses are warnings naming each entry that lost some, never
// failures, for a copy and for a move between file systems (which passes them out only when
// it completed); entries without attributes, and destinations that keep them, give no warning.
TEST(CopyWarningsTest, RefusedAttributesAreWarningsNamingTheEntry)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    enum class Op { Copy, Move };
    struct Row {
        const char* what;
        Op op;
        std::string item;   // below the source volume
        bool toRamfs;
        // Order counts, because the lists are compared as vectors: the tagged file is expected
        // before the folder that holds it.
        std::vector<std::string> warned;   // below the source volume
    } rows[] = {
        {"copy a folder into ramfs", Op::Copy, "t", true, {"t/sub/tagged", "t/sub"}},
        {"copy a folder into tmpfs", Op::Copy, "t", false, {}},
        {"move a tagged file into ramfs", Op::Move, "tagged", true, {"tagged"}},
        {"move a plain file into ramfs", Op::Move, "plain", true, {}},
    };
    TempDir a, ram, tmp;
    if (!MountTmpfs(a.path()) || !MountTmpfs(tmp.path())) return SkipInChild("tmpfs mount failed");
    if (RunProgram({"mount", "-t", "ramfs", "ramfs", ram.path()}) != 0) return SkipInChild("ramfs mount failed");
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The cases share the volumes, so each starts by emptying them; -mindepth 1 spares the
        // mount points themselves.
        RunProgram({"find", a.path(), ram.path(), tmp.path(), "-mindepth", "1", "-delete"});
        MakeDir(a / "t");
        MakeDir(a / "t/sub");
        WriteFile(a / "t/sub/tagged", RandomBytes(100 << 10, 3));
        WriteFile(a / "t/plain", "plain");
        WriteFile(a / "tagged", RandomBytes(300 << 10, 5));
        WriteFile(a / "plain", "plain");
        // The sizes leave out the terminating null, so "v1" is stored as 2 bytes and reads back
        // equal to "v1".
        if (::setxattr((a / "t/sub/tagged").c_str(), "user.tag", "v1", 2, 0) != 0 ||
            ::setxattr((a / "t/sub").c_str(), "user.tag", "v2", 2, 0) != 0 ||
            ::setxattr((a / "tagged").c_str(), "user.tag", "v", 1, 0) != 0)
            return SkipInChild("no user xattrs on tmpfs");
        const std::string from = a / r.item, to = (r.toRamfs ? ram : tmp) / r.item;
        // Taken before the operation, since a move leaves no source to compare with.
        Snapshot before = Snap(from);
        std::vector<finder::OpFailure> failures, warnings;
        if (r.op == Op::Copy) {
            finder::TreeCopier copier(from, to);
            EXPECT_TRUE(copier.Run(nullptr));
            failures = copier.failures;
            warnings = copier.warnings;
        } else {
            EXPECT_EQ(finder::MoveItem(from, to, nullptr, &failures, &warnings), 0);
        }
        EXPECT_TRUE(failures.empty()) << Paths(failures);
        std::vector<std::string> warned;
        for (auto& w : warnings) {
            warned.push_back(w.path);
            EXPECT_EQ(w.error, EOPNOTSUPP) << w.path;
        }
        std::vector<std::string> expected;
        for (auto& rel : r.warned) expected.push_back(a / rel);
        EXPECT_EQ(warned, expected) << Paths(warnings);
        EXPECT_EQ(Diff(before, Snap(to)), "") << "the data arrived whole";
        EXPECT_EQ(Exists(from), r.op == Op::Copy);
        if (!r.toRamfs) {
            EXPECT_EQ(Xattr(to + "/sub/tagged", "user.tag"), "v1");
        }
    }
}
