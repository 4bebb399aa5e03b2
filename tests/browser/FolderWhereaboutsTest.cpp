// Finding a shown folder again by identity after renames of it or of a folder above it, and after
// moves to another folder that the program knows of.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "browser/FolderWhereabouts.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Stat.h"
#include "support/FileFixture.h"

namespace {

using Found = FolderWhereabouts::Found;

struct Case {
    const char* what;
    std::function<void(const std::string& t)> change;   // below the folder t, showing t/a/b/c
    Found found;
    const char* now;   // the path below t afterwards, for a folder found
};

}   // namespace

TEST(FolderWhereaboutsTest, FindsTheFolderByIdentityAfterRenamesAbove)
{
    const auto move = [](const char* from, const char* to) {
        return [from, to](const std::string& t) {
            ASSERT_EQ(std::rename((t + from).c_str(), (t + to).c_str()), 0) << from;
        };
    };
    // A move the program made or saw both ends of.
    const auto noted = [](const char* from, const char* to) {
        return [from, to](const std::string& t) {
            ASSERT_EQ(std::rename((t + from).c_str(), (t + to).c_str()), 0) << from;
            fw::fsys::NoteMove(t + from, t + to);
        };
    };
    const Case cases[] = {
        {"unchanged", [](const std::string&) {}, Found::Same, "/a/b/c"},
        {"renamed", move("/a/b/c", "/a/b/d"), Found::Moved, "/a/b/d"},
        {"the folder holding it renamed", move("/a/b", "/a/x"), Found::Moved, "/a/x/c"},
        {"two folders on the way renamed", move("/a", "/y"), Found::Moved, "/y/b/c"},
        {"renamed, with a new folder under its old name",
         [](const std::string& t) {
             ASSERT_EQ(std::rename((t + "/a/b/c").c_str(), (t + "/a/b/d").c_str()), 0);
             testfs::MakeDir(t + "/a/b/c");
         },
         Found::Moved, "/a/b/d"},
        {"moved into another folder", move("/a/b/c", "/a/c"), Found::Gone, nullptr},
        {"moved into another folder, the move noted", noted("/a/b/c", "/a/c"), Found::Moved, "/a/c"},
        {"the folder holding it moved into another, the move noted", noted("/a/b", "/z/b"), Found::Moved, "/z/b/c"},
        {"a folder above renamed, then it moved from there, both noted",
         [&](const std::string& t) {
             noted("/a", "/y")(t);
             noted("/y/b/c", "/z/c")(t);
         },
         Found::Moved, "/z/c"},
        {"a folder above renamed, not noted, then it moved from there, noted",
         [&](const std::string& t) {
             move("/a", "/y")(t);
             noted("/y/b/c", "/z/c")(t);
         },
         Found::Moved, "/z/c"},
        {"moved, noted, then removed",
         [&](const std::string& t) {
             noted("/a/b/c", "/z/c")(t);
             ASSERT_EQ(::rmdir((t + "/z/c").c_str()), 0);
             testfs::MakeDir(t + "/z/c");
         },
         Found::Gone, nullptr},
        {"removed", [](const std::string& t) { ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0); }, Found::Gone, nullptr},
        // No identity finds it: the folder now at its place under its name is taken for it.
        {"removed and made again",
         [](const std::string& t) {
             ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0);
             testfs::MakeDir(t + "/a/b/c");
         },
         Found::Remade, "/a/b/c"},
        {"the folder holding it removed and made again with it",
         [](const std::string& t) {
             ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0);
             ASSERT_EQ(::rmdir((t + "/a/b").c_str()), 0);
             testfs::MakeDir(t + "/a/b");
             testfs::MakeDir(t + "/a/b/c");
         },
         Found::Remade, "/a/b/c"},
        {"the folder holding it renamed, not noted, then made again with it",
         [&](const std::string& t) {
             move("/a/b", "/a/x")(t);
             testfs::MakeDir(t + "/a/b");
             testfs::MakeDir(t + "/a/b/c");
         },
         Found::Moved, "/a/x/c"},
        {"the folder holding it made again, it moved back in",
         [&](const std::string& t) {
             move("/a/b/c", "/z/c")(t);
             ASSERT_EQ(::rmdir((t + "/a/b").c_str()), 0);
             testfs::MakeDir(t + "/a/b");
             move("/z/c", "/a/b/c")(t);
         },
         Found::Moved, "/a/b/c"},
        {"moved away, not noted, another made under its name",
         [&](const std::string& t) {
             move("/a/b/c", "/z/c")(t);
             testfs::MakeDir(t + "/a/b/c");
         },
         Found::Remade, "/a/b/c"},
        {"removed, a file made under its name",
         [](const std::string& t) {
             ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0);
             testfs::WriteFile(t + "/a/b/c", "file");
         },
         Found::Gone, nullptr},
        {"removed, a link to a folder made under its name",
         [](const std::string& t) {
             ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0);
             testfs::MakeLink(t + "/z", t + "/a/b/c");
         },
         Found::Gone, nullptr},
        {"a folder above removed",
         [](const std::string& t) {
             ASSERT_EQ(::rmdir((t + "/a/b/c").c_str()), 0);
             ASSERT_EQ(::rmdir((t + "/a/b").c_str()), 0);
         },
         Found::Gone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir dir;
        for (const char* folder : {"a", "a/b", "a/b/c", "z"}) dir.Dir(folder);
        FolderWhereabouts where = FolderWhereabouts::Of(dir / "a/b/c");
        ASSERT_FALSE(where.Empty());
        ASSERT_EQ(where.Path(), dir / "a/b/c");

        c.change(dir.path());
        EXPECT_EQ(where.Locate(), c.found);
        if (c.now) {
            EXPECT_EQ(where.Path(), dir.path() + c.now);
            // Found again there without another change.
            EXPECT_EQ(where.Locate(), Found::Same);
        }
    }
}

TEST(FolderWhereaboutsTest, NoWhereaboutsForAPathThatIsNoFolder)
{
    testfs::TempDir dir;
    dir.File("file");
    for (const std::string& path : {dir / "file", dir / "missing", std::string("relative/path"), std::string()})
        EXPECT_TRUE(FolderWhereabouts::Of(path).Empty()) << path;
    EXPECT_FALSE(FolderWhereabouts::Of("/").Empty());
}

// Going up from a folder that is gone: the nearest folder above its path that is there now.
TEST(FolderWhereaboutsTest, TheNearestFolderAboveAPathIsTheFirstThereOnTheWayUp)
{
    testfs::TempDir dir;
    for (const char* folder : {"a", "a/b"}) dir.Dir(folder);
    dir.File("a/file");
    testfs::MakeLink(dir / "a/b", dir / "link");
    const struct {
        std::string path;
        std::string nearest;
    } cases[] = {
        {dir / "a/b/c", dir / "a/b"},              // the folder holding it is there
        {dir / "a/gone/c", dir / "a"},             // it is not: the one above that
        {dir / "gone1/gone2/gone3", dir.path()},   // several levels up
        {dir / "a/file/c", dir / "a"},             // a file is no folder to go to
        {dir / "link/c", dir / "link"},            // a link to a folder leads there
        {dir / "a/b/", dir / "a"},                 // a trailing "/" names the same folder
        {"/nowhere-like-this", "/"},
        {"/", ""},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderWhereabouts::NearestFolderAbove(c.path), c.nearest) << c.path;
}

// Linux hands a freed inode to the next new item at once: a folder made again under its name may
// come back under the inode of the one that went, and is still another folder.
TEST(FolderWhereaboutsTest, AFolderMadeAgainWithTheInodeItFreedIsAnotherFolder)
{
    std::string untested;
    for (const bool seam : {false, true}) {
        SCOPED_TRACE(seam ? "the inode handed on by the test" : "the inode handed on by the file system");
        std::unique_ptr<testfs::TempDir> dir;
        FolderWhereabouts where;
        uint64_t freed = 0;
        bool reused = seam;
        // Another process may take a freed inode first: the case is then set up again.
        for (int attempt = 0; attempt == 0 || (!reused && attempt < 8); ++attempt) {
            dir = std::make_unique<testfs::TempDir>();
            for (const char* folder : {"a", "a/b"}) dir->Dir(folder);
            where = FolderWhereabouts::Of(*dir / "a/b");
            ASSERT_FALSE(where.Empty());
            freed = testfs::LStat(*dir / "a/b").st_ino;
            ASSERT_EQ(::rmdir((*dir / "a/b").c_str()), 0);
            if (seam) testfs::MakeDir(*dir / "a/b");
            else
                reused =
                    testfs::MakeReusingInode(freed, *dir / "a/b", [](const std::string& p) { testfs::MakeDir(p); });
        }
        if (!reused) {
            untested = "this file system does not hand a freed inode on at once";
            continue;
        }
        const uint64_t taker = testfs::LStat(*dir / "a/b").st_ino;
        if (seam) fw::fsys::SetInodeMap([freed, taker](uint64_t ino) { return ino == taker ? freed : ino; });
        const fw::fsys::Stat now = fw::fsys::StatPath(*dir / "a/b", false);
        ASSERT_EQ(now.ino, freed);
        const Found found = where.Locate();
        if (seam) fw::fsys::SetInodeMap(nullptr);
        // Without birth times nothing tells the two apart.
        if (!now.hasBirth) GTEST_SKIP() << "this file system keeps no birth times";
        EXPECT_EQ(found, Found::Remade);
        EXPECT_EQ(where.Path(), *dir / "a/b");
    }
    if (!untested.empty()) GTEST_SKIP() << untested;
}
