/*
 * Forks several processes that trash files of the same name into one home Trash, round after
 * round. The parent writes the files, starts the children, waits for them and, after the last
 * round, compares what lies in files/ and info/ with the contents it wrote.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "support/ScopedEnv.h"
#include "support/FileFixture.h"
#include "platform/finder/Trash.h"

using namespace testfs;

namespace {

// Points the home Trash at a test folder while it lives; forked children inherit the setting.
struct HomeData : testfs::ScopedEnv {
    explicit HomeData(const std::string& dir) : ScopedEnv("XDG_DATA_HOME", dir) {}
};

}   // namespace

// Two processes trashing items of the same name at the same moment: each gets its own entry
// and its own info file, and no item overwrites another.
TEST(TrashScenariosTest, ConcurrentTrashingsOfTheSameNameStayDistinct)
{
    TempDir data, items;
    HomeData home(data.path());
    // With the folders made beforehand, the children compete for entry names and not over creating
    // the folders.
    MakeDir(data / "Trash");
    MakeDir(data / "Trash/files", 0700);
    MakeDir(data / "Trash/info", 0700);
    constexpr int kRounds = 15, kProcs = 3;
    std::set<std::string> contents;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> kids;
        for (int p = 0; p < kProcs; ++p) {
            const std::string folder = items / ("p" + std::to_string(p));
            if (round == 0) MakeDir(folder);
            // Each body is unique, so it still identifies an item after the Trash has renamed it.
            const std::string body = "round " + std::to_string(round) + " proc " + std::to_string(p);
            WriteFile(folder + "/same", body);
            contents.insert(body);
        }
        for (int p = 0; p < kProcs; ++p) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child leaves through _exit, so it runs neither the destructors of the test's
            // folders nor the rest of the test.
            if (pid == 0) {
                finder::TrashOutcome r = finder::MoveToTrash(items / ("p" + std::to_string(p) + "/same"));
                ::_exit(r.ok ? 0 : 1);
            }
            kids.push_back(pid);
        }
        // All children must be done before the next round writes to the same paths.
        for (pid_t pid : kids) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
    }
    Snapshot files = Snap(data / "Trash/files"), info = Snap(data / "Trash/info");
    // 15 rounds of 3 processes make 45 entries, and the folder itself counts as one more: 46.
    EXPECT_EQ(files.size(), size_t(kRounds * kProcs) + 1);
    EXPECT_EQ(info.size(), size_t(kRounds * kProcs) + 1);
    for (auto& body : contents) EXPECT_EQ(CountContent({data / "Trash/files"}, body), 1) << body;
    for (auto& [rel, node] : files)
        if (!rel.empty()) {
            EXPECT_TRUE(info.count(rel + ".trashinfo")) << rel << " has no info file";
        }
}
