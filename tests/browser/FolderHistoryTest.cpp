// A window's back/forward history without a window: visits, revisits, branches after going back,
// folders renamed, and a new folder that got the inode of one in the history.

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "browser/FolderHistory.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Fsys.h"
#include "support/FileFixture.h"
#include "support/CaseNames.h"

namespace {

struct Case {
    const char* what;
    // Steps, each a word: "a" visits folder a (made when missing), "@2" sets the position,
    // "a>b" renames a to b, "a~b" deletes a and makes b, which takes a's inode.
    const char* steps;
    const char* entries;   // the entries' folder names afterwards, "-" for one that is gone
    int32_t position;
};
// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

const Case kCases[] = {
    {"visits in order", "a b c", "a b c", 3},
    {"a revisit moves the folder to the end", "a b c a", "b c a", 3},
    {"visiting the current folder again", "a a", "a", 1},
    {"a visit after going back drops what was ahead", "a b c @1 d", "a d", 2},
    {"a revisit after going back", "a b c @2 a", "b a", 2},
    {"a folder renamed in place is the same folder", "a b a>a2 a2", "b a2", 2},
    {"a new folder with the inode of a deleted one is another folder", "a b a~n n", "- b n", 3},
};

class FolderHistoryTable : public ::testing::TestWithParam<Case> {};

TEST_P(FolderHistoryTable, Visits)
{
    const Case& c = GetParam();
    testfs::TempDir t;
    FolderHistory history;
    FolderHistory::Entries entries;
    int32_t position = 0;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        if (step[0] == '@') {
            position = std::stoi(step.substr(1));
        } else if (const size_t arrow = step.find('>'); arrow != std::string::npos) {
            ASSERT_EQ(::rename((t / step.substr(0, arrow)).c_str(), (t / step.substr(arrow + 1)).c_str()), 0);
        } else if (const size_t tilde = step.find('~'); tilde != std::string::npos) {
            const std::string gone = t / step.substr(0, tilde);
            const uint64_t ino = testfs::LStat(gone).st_ino;
            ASSERT_EQ(::rmdir(gone.c_str()), 0);
            if (!testfs::MakeReusingInode(ino, t / step.substr(tilde + 1),
                                          [](const std::string& p) { testfs::MakeDir(p); }))
                GTEST_SKIP() << "this file system hands out fresh inodes";
        } else {
            if (!testfs::Exists(t / step)) testfs::MakeDir(t / step);
            history.Visit(entries, position, fw::FolderItem::FromPath(t / step));
        }
    }
    std::string names;
    for (int64_t i = 0; i <= entries.Ubound(); ++i) {
        const auto folder = FileCommands::ResolveAlias(entries[i]);
        names += (names.empty() ? "" : " ") + (folder ? fw::fsys::BaseName(folder->NativePath()) : std::string("-"));
    }
    EXPECT_EQ(names, c.entries);
    EXPECT_EQ(position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderHistoryTable, ::testing::ValuesIn(kCases), testsupport::NamedByWhat());

// An entry replaced behind the history's back is resolved, not matched by the identity of the
// folder it held before.
TEST(FolderHistory, AnEntryReplacedElsewhereIsResolved)
{
    testfs::TempDir t;
    for (const char* n : {"a", "b"}) testfs::MakeDir(t / n);
    FolderHistory history;
    FolderHistory::Entries entries;
    int32_t position = 0;
    history.Visit(entries, position, t.Item("a"));
    history.Visit(entries, position, t.Item("b"));
    entries[0] = FileCommands::CreateAliasRecord(t.Item("b"));
    history.Visit(entries, position, t.Item("a"));
    ASSERT_EQ(entries.Count(), 3);
    EXPECT_EQ(FileCommands::ResolveAlias(entries[0])->NativePath(), t / "b");
    EXPECT_EQ(FileCommands::ResolveAlias(entries[2])->NativePath(), t / "a");
    EXPECT_EQ(position, 3);
}

}   // namespace
