// A browser window's pane and the tree's rows under an open folder show what the disk holds
// once another program's changes stop, whatever the order of the kernel's events and the reads
// and whatever inodes the file system gives new items: bursts of changes made with a fixed
// seed, each followed by a comparison with readdir and stat. Rows chosen before each burst stay
// chosen under their names, and the choice moves to no other name but a rename's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Stat.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

// One entry as a view shows it: name, folder or not, size (a file's), modification time.
using Entry = std::tuple<std::string, bool, int64_t, int64_t>;
using Entries = std::vector<Entry>;

std::string Print(const Entries& entries)
{
    std::string out;
    for (const auto& [name, dir, size, modified] : entries)
        out += name + (dir ? "/" : "") + " " + std::to_string(size) + " " + std::to_string(modified) + "\n";
    return out;
}

// The visible entries of `folder` as readdir and stat give them, by name.
Entries OnDisk(const std::string& folder, bool foldersOnly)
{
    std::vector<fw::fsys::DirEntry> read;
    EXPECT_TRUE(fw::fsys::ReadDirectory(folder, read));
    Entries out;
    for (const auto& e : read) {
        if (e.name[0] == '.') continue;
        struct stat st {};
        if (::lstat((folder + "/" + e.name).c_str(), &st) != 0) continue;
        const bool dir = S_ISDIR(st.st_mode);
        if (foldersOnly) {
            if (dir) out.emplace_back(e.name, true, 0, 0);
            continue;
        }
        out.emplace_back(e.name, dir, dir ? 0 : static_cast<int64_t>(st.st_blocks) * 512,
                         fw::fsys::StampTicks(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What the pane shows, by name.
Entries InPane(cFileLister& pane)
{
    Entries out;
    for (int32_t i = 0; i <= pane.ListCount(); ++i) {
        const auto record = pane.Item(i)->GetNativeFileRecord();
        if (!record) continue;
        const int64_t ticks = record->ModificationSeconds <= 0 ? 0
                                                               : std::llround(record->ModificationSeconds * 65536.0) -
                                                                     fw::fsys::kUnixTo1904 * int64_t{65536};
        out.emplace_back(record->Name, record->Directory,
                         record->Directory ? 0 : static_cast<int64_t>(record->FileSize), ticks);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The tree's rows right below the open row of `folder`, by name.
Entries InTree(cFolderLister& tree, const std::string& folder)
{
    Entries out;
    int32_t row = -1;
    for (int32_t i = 0; i <= tree.ListCount() && row < 0; ++i)
        if (const auto record = tree.Item(i)->GetNativeFileRecord(); record && record->RecordedPath() == folder)
            row = i;
    if (row < 0) return {{"<no row>", false, 0, 0}};
    const int32_t depth = tree.GetItemDepth(row);
    for (int32_t i = row + 1; i <= tree.ListCount() && tree.GetItemDepth(i) > depth; ++i)
        if (tree.GetItemDepth(i) == depth + 1) out.emplace_back(tree.Item(i)->GetNativeFileRecord()->Name, true, 0, 0);
    std::sort(out.begin(), out.end());
    return out;
}

// The rows of `view` from `first` up to the first row at `depth` or above, or to its end.
std::vector<int32_t> RowsFrom(DragCanvas& view, int32_t first, int32_t depth)
{
    std::vector<int32_t> rows;
    for (int32_t i = first; i <= view.ListCount() && view.GetItemDepth(i) > depth; ++i)
        if (view.GetItemDepth(i) == depth + 1) rows.push_back(i);
    return rows;
}

// Chooses every other row of `rows`, starting with the first or the second, and only them; the
// names chosen.
std::set<std::string> ChooseEveryOther(DragCanvas& view, const std::vector<int32_t>& rows, bool second)
{
    for (int32_t i = 0; i <= view.ListCount(); ++i) view.Selected(i, false);
    std::set<std::string> chosen;
    for (size_t k = second ? 1 : 0; k < rows.size(); k += 2) {
        view.Selected(rows[k], true);
        chosen.insert(view.Item(rows[k])->GetNativeFileRecord()->Name);
    }
    return chosen;
}

// The names of the chosen rows among `rows`.
std::set<std::string> ChosenAmong(DragCanvas& view, const std::vector<int32_t>& rows)
{
    std::set<std::string> chosen;
    for (const int32_t i : rows)
        if (view.IsSelected(i)) chosen.insert(view.Item(i)->GetNativeFileRecord()->Name);
    return chosen;
}

// A choice made before a burst, after it: a name whose item no change removed or renamed is still
// chosen (made again under it, written or dated as well), and nothing is chosen under a name that
// was not chosen unless a rename touched it (its new name, or a chosen item's name another was
// renamed over).
void ExpectChoiceKept(const std::set<std::string>& before, const std::set<std::string>& after,
                      const std::set<std::string>& touched)
{
    for (const auto& name : before)
        if (!touched.count(name)) {
            EXPECT_TRUE(after.count(name)) << name << " no longer chosen";
        }
    for (const auto& name : after)
        EXPECT_TRUE(before.count(name) || touched.count(name)) << name << " chosen, though it was not";
}

// Hands an item made again under a name the inode of the item that had the name before, as
// ext4 does at once, on any file system: reads report the new item's inode as the old one's.
// Items made otherwise keep their own, or get one of their own where theirs is handed out so.
class ReusedInodes {
public:
    explicit ReusedInodes(bool on) : on_(on)
    {
        if (on_)
            fw::fsys::SetInodeMap([this](uint64_t ino) {
                std::lock_guard<std::mutex> lock(m_);
                const auto found = reported_.find(ino);
                return found == reported_.end() ? ino : found->second;
            });
    }
    ~ReusedInodes()
    {
        if (on_) fw::fsys::SetInodeMap(nullptr);
    }
    ReusedInodes(const ReusedInodes&) = delete;
    ReusedInodes& operator=(const ReusedInodes&) = delete;

    // The inode reads report for the item at `path` now.
    static uint64_t Reported(const std::string& path) { return fw::fsys::StatPath(path, false).ino; }
    // The item at `path` was just made: it reports `old` (0: an inode of its own).
    void Made(const std::string& path, uint64_t old = 0)
    {
        if (!on_) return;
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
        std::lock_guard<std::mutex> lock(m_);
        uint64_t shown = old != 0 ? old : st.st_ino;
        if (old == 0)
            for (const auto& [real, reported] : reported_)
                if (reported == shown && real != st.st_ino) shown = ++spare_;
        reported_[st.st_ino] = shown;
    }

private:
    bool on_;
    std::mutex m_;
    std::map<uint64_t, uint64_t> reported_;
    uint64_t spare_ = uint64_t{1} << 48;
};

// Another program's changes in a folder, drawn from a seeded generator.
class Shell {
public:
    Shell(std::string folder, ReusedInodes& inodes, uint32_t seed)
        : dir_(std::move(folder)), inodes_(inodes), rng_(seed)
    {}

    void File(const std::string& name, size_t bytes, uint64_t old = 0)
    {
        const std::string path = dir_ + "/" + name;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        const std::string text(bytes, 'x');
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        inodes_.Made(path, old);
    }
    void Folder(const std::string& name, uint64_t old = 0)
    {
        const std::string path = dir_ + "/" + name;
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        inodes_.Made(path, old);
    }

    // One change of the kinds another program makes; `what` names it.
    void Change(std::string& what)
    {
        const std::vector<std::string> files = Names(false), folders = Names(true);
        const auto pick = [this](const std::vector<std::string>& from) {
            return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng_)];
        };
        const size_t bytes = std::uniform_int_distribution<size_t>(0, 3)(rng_) * 5000;
        switch (std::uniform_int_distribution<int>(0, 9)(rng_)) {
        case 0:
            what = "a new file";
            File("n" + std::to_string(++made_), bytes);
            break;
        case 1:
            what = "a new folder";
            Folder("f" + std::to_string(++made_));
            break;
        case 2:
            if (files.size() < 3) return Change(what);
            {
                what = "a file removed";
                const std::string name = Touch(pick(files));
                ASSERT_EQ(::unlink((dir_ + "/" + name).c_str()), 0);
                break;
            }
        case 3: {
            if (files.empty()) return Change(what);
            const std::string name = pick(files);
            what = "a file deleted and made again: " + name;
            const uint64_t old = ReusedInodes::Reported(dir_ + "/" + name);
            ASSERT_EQ(::unlink((dir_ + "/" + name).c_str()), 0);
            File(name, bytes + 6, old);
            break;
        }
        case 4: {
            if (folders.empty()) return Change(what);
            const std::string name = pick(folders);
            what = "a folder removed and made again: " + name;
            const uint64_t old = ReusedInodes::Reported(dir_ + "/" + name);
            std::filesystem::remove_all(dir_ + "/" + name);
            Folder(name, old);
            break;
        }
        case 5: {
            const std::vector<std::string> all = Names(std::nullopt);
            if (all.empty()) return Change(what);
            what = "a rename";
            const std::string from = Touch(pick(all)), to = Touch("r" + std::to_string(++made_));
            ASSERT_EQ(::rename((dir_ + "/" + from).c_str(), (dir_ + "/" + to).c_str()), 0);
            break;
        }
        case 6: {
            if (files.size() < 3) return Change(what);
            const std::string from = pick(files), over = pick(files);
            if (from == over) return Change(what);
            what = "a rename over an existing name: " + over;
            Touch(from), Touch(over);
            ASSERT_EQ(::rename((dir_ + "/" + from).c_str(), (dir_ + "/" + over).c_str()), 0);
            break;
        }
        case 7: {
            what = "the folder's contents made again";
            std::map<std::string, std::pair<bool, uint64_t>> was;
            for (const auto& name : Names(std::nullopt))
                was[name] = {std::filesystem::is_directory(dir_ + "/" + name),
                             ReusedInodes::Reported(dir_ + "/" + name)};
            for (const auto& [name, kind] : was) std::filesystem::remove_all(dir_ + "/" + name);
            for (const auto& [name, kind] : was) {
                if (kind.first) Folder(name, kind.second);
                else File(name, bytes + 3, kind.second);
            }
            break;
        }
        case 8:
            if (files.empty()) return Change(what);
            what = "a file appended to";
            {
                const int fd = ::open((dir_ + "/" + pick(files)).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                const std::string text(bytes + 50000, '\0');
                ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                ::close(fd);
            }
            break;
        default: {
            const std::vector<std::string> all = Names(std::nullopt);
            if (all.empty()) return Change(what);
            what = "a date set as touch -d sets it";
            const struct timespec times[2] = {{978307200 + static_cast<time_t>(++made_) * 3600, 0},
                                              {978307200 + static_cast<time_t>(made_) * 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ + "/" + pick(all)).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            break;
        }
        }
    }

    // The names whose items the changes since the last call removed or renamed (either end); a
    // name deleted and made again, written or dated keeps its item.
    std::set<std::string> TakeTouched() { return std::exchange(touched_, {}); }

private:
    const std::string& Touch(const std::string& name) { return *touched_.insert(name).first; }

    // The names of the folder's folders (true), files (false) or all entries, in name order.
    std::vector<std::string> Names(std::optional<bool> folders) const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (!folders || e.is_directory() == *folders) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir_;
    ReusedInodes& inodes_;
    std::mt19937 rng_;
    int made_ = 0;
    std::set<std::string> touched_;
};

struct Case {
    const char* what;
    int32_t mode;
    bool reusedInodes;   // every item made again gets the inode that went, whatever the file system
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ViewFollowsOutsideChangesTest : public BrowserWorld, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
    }
};

}   // namespace

// Each burst is followed by waiting until the window is still: the watches have told all they
// heard, no merge or read is under way, the window is drawn and every look a drawing asked for
// is in (a drawing drops a row whose file it finds gone).
TEST_P(ViewFollowsOutsideChangesTest, OnceChangesStopThePaneAndTheTreeShowTheDisk)
{
    const Case& c = GetParam();
    ReusedInodes inodes(c.reusedInodes);
    const std::string parent = temp / "shown";
    const std::string folder = parent + "/F";
    testfs::MakeDir(parent);
    testfs::MakeDir(folder);
    Shell shell(folder, inodes, 1729);
    shell.File("a.txt", 4000);
    shell.File("b.txt", 4000);
    shell.File("zz", 6);
    shell.Folder("d9");
    shell.Folder("e8");

    auto w = NewWindow();
    auto tree = w->List1();
    tree->DeleteAllFiles();
    tree->AddFile(fw::New<FastFolderItem>(Item(parent)), 1);
    tree->Expanded(0, true);
    ASSERT_TRUE(TreeSettled(*w));
    tree->Expanded(tree->FindFileInList(0, Item(folder)), true);
    ASSERT_TRUE(TreeSettled(*w));
    auto pane = w->CanvFileList();
    pane->SetView(c.mode);
    pane->ListFolderContents(Item(folder));
    ASSERT_EQ(InPane(*pane), OnDisk(folder, false));

    const auto still = [&] {
        fw::test::Render(*w);
        return !pane->Reading() && !pane->Merging() && pane->DirChanged->Quiet() && !pane->LooksPending() &&
               !pane->UpdatePending() && tree->WatchesQuiet() && !tree->Reading() && !tree->LooksPending() &&
               !tree->UpdatePending();
    };
    // The tree's rows of the folders in F.
    const auto treeRows = [&] {
        const int32_t row = tree->FindFileInList(0, Item(folder));
        return row < 0 ? std::vector<int32_t>{} : RowsFrom(*tree, row + 1, tree->GetItemDepth(row));
    };
    const auto paneRows = [&] { return RowsFrom(*pane, 0, -1); };
    for (int burst = 0; burst < 12; ++burst) {
        // The user's choice as the changes come: every other row, in the pane and in the tree.
        const std::set<std::string> chosenInPane = ChooseEveryOther(*pane, paneRows(), burst % 2 != 0);
        const std::set<std::string> chosenInTree = ChooseEveryOther(*tree, treeRows(), burst % 2 == 0);
        shell.TakeTouched();
        std::string whats;
        for (int k = burst % 4; k >= 0; --k) {
            std::string what;
            shell.Change(what);
            whats += what + "; ";
        }
        SCOPED_TRACE("burst " + std::to_string(burst) + ": " + whats);
        // Still twice in a row, drawn between: a look that finds a row's file gone drops it at
        // the drawing after it came in.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return still() && still(); }, 20000));
        EXPECT_EQ(Print(InPane(*pane)), Print(OnDisk(folder, false)));
        EXPECT_EQ(Print(InTree(*tree, folder)), Print(OnDisk(folder, true)));
        EXPECT_TRUE(pane->IsConsistent());
        EXPECT_TRUE(tree->IsConsistent());
        const std::set<std::string> touched = shell.TakeTouched();
        {
            SCOPED_TRACE("the pane's choice");
            ExpectChoiceKept(chosenInPane, ChosenAmong(*pane, paneRows()), touched);
        }
        {
            SCOPED_TRACE("the tree's choice");
            ExpectChoiceKept(chosenInTree, ChosenAmong(*tree, treeRows()), touched);
        }
    }
    w->Close();
}

INSTANTIATE_TEST_SUITE_P(Views, ViewFollowsOutsideChangesTest,
                         ::testing::Values(Case{"DetailsReusedInodes", FileColumns::kDetailsView, true},
                                           Case{"IconsReusedInodes", FileColumns::kIconView, true},
                                           Case{"DetailsAsTheDiskHandsOut", FileColumns::kDetailsView, false},
                                           Case{"ListAsTheDiskHandsOut", FileColumns::kListView, false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });
