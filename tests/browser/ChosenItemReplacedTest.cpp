// A chosen item that another program replaces under its name stays chosen, in the pane and in
// the folder tree: a save that writes a new file and renames it over the name, an item deleted
// and made again, whatever inode it is given. The choice never passes to another name nor to an
// item of another kind, and a chosen item renamed keeps it under its new name alone. The row is
// chosen by a click, the disk changed by plain calls as another program makes them, and the
// choice is looked at in the view and as the window's commands take it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PaneFixture.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "platform/fw/fsys/Stat.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

using Names = std::vector<std::string>;

// Where the item made under a name that went gets its inode from.
enum class Inode {
    Own,           // one of its own: the item that went is held open meanwhile
    FreedBySeam,   // the one the item that went freed, handed on by the inode seam
    FreedOnDisk,   // the same, handed on by the file system itself
};

// Another program's changes in one folder.
class OtherProgram {
public:
    OtherProgram(std::string at, std::function<void()> settle) : at_(std::move(at)), settle_(std::move(settle)) {}
    ~OtherProgram()
    {
        if (mapped_) fw::fsys::SetInodeMap(nullptr);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    std::string Path(const std::string& name) const { return at_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const { testfs::WriteFile(Path(name), bytes); }
    void Rename(const std::string& from, const std::string& to) const
    {
        ASSERT_EQ(::rename(Path(from).c_str(), Path(to).c_str()), 0) << from << " -> " << to;
    }
    // Waits until the window shows the disk as it is now.
    void Settle() const { settle_(); }

    // Deletes the item `name` and has `make` make another under its name, its inode as `inode`
    // says.
    void Remake(const std::string& name, Inode inode, const std::function<void(const std::string&)>& make)
    {
        const std::string path = Path(name);
        const uint64_t old = testfs::LStat(path).st_ino;
        const int held = inode == Inode::FreedOnDisk ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::filesystem::remove_all(path);
        if (inode == Inode::FreedOnDisk) {
            notHandedOn_ = !testfs::MakeReusingInode(old, path, make);
        } else {
            make(path);
            if (inode == Inode::FreedBySeam) {
                const uint64_t own = testfs::LStat(path).st_ino;
                fw::fsys::SetInodeMap([own, old](uint64_t ino) { return ino == own ? old : ino; });
                mapped_ = true;
            }
        }
        if (held >= 0) ::close(held);
    }
    // False when a change needed the file system to hand on a freed inode and it did not.
    bool Made() const { return !notHandedOn_; }

private:
    std::string at_;
    std::function<void()> settle_;
    bool mapped_ = false;
    bool notHandedOn_ = false;
};

void NewFile(const std::string& path) { testfs::WriteFile(path, "new"); }
void NewFolder(const std::string& path) { testfs::MakeDir(path); }

using Change = std::function<void(OtherProgram&)>;

// The item `name` deleted and another made under its name by `make`, its inode as `inode` says.
Change Remade(const char* name, Inode inode, void (*make)(const std::string&))
{
    return [name, inode, make](OtherProgram& o) { o.Remake(name, inode, make); };
}

// The file `name` saved as editors save: a new file written under the name `temporary` and
// renamed over it, the window let show the temporary file first with `shownFirst`.
Change SavedOver(const char* temporary, const char* name = "b.txt", bool shownFirst = false)
{
    return [temporary, name, shownFirst](OtherProgram& o) {
        o.Write(temporary, "new");
        if (shownFirst) o.Settle();
        o.Rename(temporary, name);
    };
}

// A save that keeps the original under the name `backup`.
void SavedKeepingBackup(OtherProgram& o, const char* backup)
{
    o.Rename("b.txt", backup);
    o.Write("b.txt", "new");
}

struct Case {
    const char* what;
    Change change;
    Names chosen;   // the chosen rows afterwards
    int32_t mode = FileColumns::kDetailsView;
};

// The visible entries of `folder` (its folders alone with `foldersOnly`), in name order: not
// those with dot names or named in its list of hidden names.
Names OnDisk(const std::string& folder, bool foldersOnly)
{
    std::set<std::string> hidden;
    std::ifstream list(folder + "/.hidden");
    for (std::string line; std::getline(list, line);) hidden.insert(line);
    Names out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name[0] != '.' && !hidden.count(name) && (!foldersOnly || e.is_directory())) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The names of the view's chosen rows, in row order.
Names Chosen(const DragCanvas& view)
{
    Names out;
    for (int32_t i = 0; i <= view.ListCount(); ++i)
        if (view.IsSelected(i)) out.push_back(view.Item(i)->GetNativeFileRecord()->Name);
    return out;
}

class ChosenItemReplaced : public PaneTestBase<> {
protected:
    void SetUp() override
    {
        PaneTestBase::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
    }

    // The names of the items the window's commands (Move To Trash, Get Info...) act on now.
    Names ActedOn() const
    {
        Names out;
        for (const auto& item : w->SelectedItems()) out.push_back(item->Name());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Whether the pane and the tree are at rest after a drawing: nothing read, merged, looked at
    // or told by a watch is still to come in.
    bool Still() const
    {
        fw::test::Render(*w);
        const auto pane = Pane();
        const auto tree = w->List1();
        return !pane->Reading() && !pane->Merging() && (!pane->DirChanged || pane->DirChanged->Quiet()) &&
               !pane->LooksPending() && !pane->UpdatePending() && tree->WatchesQuiet() && !tree->Reading() &&
               !tree->LooksPending() && !tree->UpdatePending();
    }

    // Whether each row of the pane shows the item under its name in the folder `at` now.
    bool PaneShowsItemsOf(const std::string& at) const
    {
        const auto pane = Pane();
        for (int32_t i = 0; i <= pane->ListCount(); ++i) {
            const auto record = pane->Item(i)->GetNativeFileRecord();
            if (!record || !record->IsSameItem(at + "/" + record->Name, false)) return false;
        }
        return true;
    }
    // Whether the pane shows the folder `at` as the disk has it now, each row the item under its
    // name now.
    bool PaneShows(const std::string& at) const
    {
        Names shown = Rows();
        std::sort(shown.begin(), shown.end());
        return PaneShowsItemsOf(at) && shown == OnDisk(at, false);
    }

    // The same for the tree's rows right below the row of the folder `at`.
    bool TreeShows(const std::string& at) const
    {
        const auto tree = w->List1();
        const int32_t row = TreeRowOf(*tree, at);
        if (row < 0) return false;
        const int32_t depth = tree->GetItemDepth(row);
        Names shown;
        for (int32_t i = row + 1; i <= tree->ListCount() && tree->GetItemDepth(i) > depth; ++i) {
            const auto record = tree->Item(i)->GetNativeFileRecord();
            if (tree->GetItemDepth(i) != depth + 1) continue;
            if (!record || !record->IsSameItem(at + "/" + record->Name, false)) return false;
            shown.push_back(record->Name);
        }
        std::sort(shown.begin(), shown.end());
        return shown == OnDisk(at, true);
    }

    // Waits until the window shows the disk and is still twice in a row, drawn between: a look
    // that finds a row's item gone drops the row at the drawing after it came in.
    bool Settled(const std::function<bool()>& shows) const
    {
        return testsupport::WaitUntil([&] { return shows() && Still() && Still(); }, 20000);
    }

    std::string NewFolderPath() { return FixturePath() + "/case" + std::to_string(cases_++); }

    // A new folder holding a.txt, b.txt and z.txt, shown in the pane in the view `mode` with
    // b.txt chosen by a click, once the click's drawing is done (as after a user's turn to
    // another program).
    std::string ShowAndChoose(int32_t mode)
    {
        const std::string at = NewFolderPath();
        testfs::MakeDir(at);
        for (const char* name : {"a.txt", "b.txt", "z.txt"}) testfs::WriteFile(at + "/" + name, name);
        Show(at);
        Pane()->SetView(mode);
        EXPECT_TRUE(Settled([&] { return Shown() == at && PaneShows(at); }));
        Press(OnName("b.txt"));
        EXPECT_TRUE(Settled([&] { return PaneShows(at); }));
        return at;
    }

    // A new folder holding the folders d9 (with d9/inner) and e8, alone in the tree and open
    // there, with d9 chosen by a click; its path. The window comes from a folder that is there,
    // not from a last case's, whose inode the disk may have handed on to this one's.
    std::string ChooseInTree()
    {
        Show(FixturePath());
        const std::string p = NewFolderPath();
        for (const char* folder : {"", "/d9", "/d9/inner", "/e8"}) testfs::MakeDir(p + folder);
        const auto tree = w->List1();
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(p)), 1);
        tree->Expanded(0, true);
        EXPECT_TRUE(Settled([&] { return TreeShows(p); }));
        const QPoint on = OnRowName(*tree, TreeRowOf(*tree, p + "/d9"));
        fw::test::MouseDown(*w, on.x(), on.y());
        fw::test::MouseUp(*w, on.x(), on.y());
        return p;
    }

private:
    int cases_ = 0;
};

}   // namespace

TEST_F(ChosenItemReplaced, TheFileUnderTheChosenNameStaysChosenInThePane)
{
    const Case cases[] = {
        {"saved as editors save: a hidden temporary file renamed over it", SavedOver(".b.txt.tmp"), {"b.txt"}},
        {"the same in the icon view", SavedOver(".b.txt.tmp"), {"b.txt"}, FileColumns::kIconView},
        {"sed -i: a temporary file beside it renamed over it", SavedOver("sedK3x9Qa"), {"b.txt"}},
        {"a temporary file the pane showed renamed over it", SavedOver("sedK3x9Qa", "b.txt", true), {"b.txt"}},
        {"deleted and made again (rm, then echo >; git checkout) with an inode of its own",
         Remade("b.txt", Inode::Own, NewFile),
         {"b.txt"}},
        {"the same in the icon view", Remade("b.txt", Inode::Own, NewFile), {"b.txt"}, FileColumns::kIconView},
        {"deleted and made again, handed its freed inode", Remade("b.txt", Inode::FreedBySeam, NewFile), {"b.txt"}},
        {"deleted and made again, the disk handing it its freed inode",
         Remade("b.txt", Inode::FreedOnDisk, NewFile),
         {"b.txt"}},
        {"deleted and a folder made under its name", Remade("b.txt", Inode::Own, NewFolder), {}},
        {"deleted and a folder made under its name with its freed inode",
         Remade("b.txt", Inode::FreedBySeam, NewFolder),
         {}},
        // What the name-based choice leaves as it was.
        {"appended to in place",
         [](OtherProgram& o) {
             const int fd = ::open(o.Path("b.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             EXPECT_EQ(::write(fd, "more", 4), 4);
             ::close(fd);
         },
         {"b.txt"}},
        {"renamed", [](OtherProgram& o) { o.Rename("b.txt", "c.txt"); }, {"c.txt"}},
        {"saved keeping a backup: renamed to b.txt~ and a new b.txt written",
         [](OtherProgram& o) { SavedKeepingBackup(o, "b.txt~"); },
         {"b.txt~"}},
        {"renamed to a hidden backup name and a new b.txt written",
         [](OtherProgram& o) { SavedKeepingBackup(o, ".b.txt.orig"); },
         {}},
        {"another file saved over by a temporary file", SavedOver(".a.txt.tmp", "a.txt"), {"b.txt"}},
        {"deleted", [](OtherProgram& o) { EXPECT_EQ(::unlink(o.Path("b.txt").c_str()), 0); }, {}},
    };
    std::string untested;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = ShowAndChoose(c.mode);
        ASSERT_EQ(Chosen(*Pane()), Names{"b.txt"});

        OtherProgram other(at, [&] { ASSERT_TRUE(Settled([&] { return PaneShows(at); })); });
        c.change(other);
        if (!other.Made()) {
            untested += std::string("\n") + c.what;
            continue;
        }
        ASSERT_TRUE(Settled([&] { return PaneShows(at); }));
        EXPECT_EQ(Chosen(*Pane()), c.chosen);
        EXPECT_EQ(ActedOn(), c.chosen);
        EXPECT_TRUE(Pane()->IsConsistent());
    }
    if (!untested.empty()) GTEST_SKIP() << "this file system hands out fresh inodes; not tested:" << untested;
}

TEST_F(ChosenItemReplaced, AFolderMadeAgainUnderTheChosenNameStaysChosenInTheTree)
{
    const Case cases[] = {
        {"deleted and made again (rm -rf d9 && mkdir d9)", Remade("d9", Inode::Own, NewFolder), {"d9"}},
        {"deleted and made again, handed its freed inode", Remade("d9", Inode::FreedBySeam, NewFolder), {"d9"}},
        {"deleted and made again, the disk handing it its freed inode",
         Remade("d9", Inode::FreedOnDisk, NewFolder),
         {"d9"}},
        {"deleted and a file made under its name", Remade("d9", Inode::Own, NewFile), {}},
        {"renamed", [](OtherProgram& o) { o.Rename("d9", "d8"); }, {"d8"}},
        {"moved aside and a new one made under its name",
         [](OtherProgram& o) {
             o.Rename("d9", "d9.old");
             NewFolder(o.Path("d9"));
         },
         {"d9.old"}},
        {"another folder deleted and made again", Remade("e8", Inode::Own, NewFolder), {"d9"}},
    };
    std::string untested;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = ChooseInTree();
        testfs::WriteFile(p + "/d9/inner/f", "f");
        const auto tree = w->List1();
        now_ += 100;
        ASSERT_EQ(Chosen(*tree), Names{"d9"});
        // The pane follows the choice.
        ASSERT_TRUE(Settled([&] { return Shown() == p + "/d9" && TreeShows(p); }));

        OtherProgram other(p, [] {});
        c.change(other);
        if (!other.Made()) {
            untested += std::string("\n") + c.what;
            continue;
        }
        ASSERT_TRUE(Settled([&] { return TreeShows(p); }));
        EXPECT_EQ(Chosen(*tree), c.chosen);
        EXPECT_EQ(ActedOn(), c.chosen);
        EXPECT_TRUE(tree->IsConsistent());
    }
    if (!untested.empty()) GTEST_SKIP() << "this file system hands out fresh inodes; not tested:" << untested;
}

// A drawing that comes before the merge finds the chosen row's file gone: with an item of its
// kind under its name, the row shows that item and keeps its choice, as the merge does after it;
// a row not chosen goes until the merge brings the new item, and so does a row whose file was
// renamed to a name the view hides. The merge's read of the changed entry waits meanwhile, as on
// a busy disk.
TEST_F(ChosenItemReplaced, ADrawingBeforeTheMergeKeepsTheChoiceOnTheName)
{
    struct Drawn {
        const char* what;
        Change change;
        const char* read;      // the entry the merge reads, held until the drawing is done
        Names drawn, chosen;   // the rows the drawing leaves, in row order, and those chosen then
        Names merged;          // the rows chosen after the merge
    };
    const Drawn cases[] = {
        {"saved as editors save", SavedOver(".b.txt.tmp"), "b.txt", {"a.txt", "b.txt", "z.txt"}, {"b.txt"}, {"b.txt"}},
        {"deleted and made again",
         Remade("b.txt", Inode::Own, NewFile),
         "b.txt",
         {"a.txt", "b.txt", "z.txt"},
         {"b.txt"},
         {"b.txt"}},
        {"deleted and a folder made under its name",
         Remade("b.txt", Inode::Own, NewFolder),
         "b.txt",
         {"a.txt", "z.txt"},
         {},
         {}},
        {"saved keeping a backup",
         [](OtherProgram& o) { SavedKeepingBackup(o, "b.txt~"); },
         "b.txt",
         {"a.txt", "b.txt~", "z.txt"},
         {"b.txt~"},
         {"b.txt~"}},
        {"saved keeping a hidden backup",
         [](OtherProgram& o) { SavedKeepingBackup(o, ".b.txt.orig"); },
         "b.txt",
         {"a.txt", "z.txt"},
         {},
         {}},
        {"saved keeping a backup the folder's hidden list hides",
         [](OtherProgram& o) {
             o.Write(".hidden", "b.txt.bak\n");
             SavedKeepingBackup(o, "b.txt.bak");
         },
         "b.txt",
         {"a.txt", "z.txt"},
         {},
         {}},
        {"another file saved over",
         SavedOver(".a.txt.tmp", "a.txt"),
         "a.txt",
         {"b.txt", "z.txt"},
         {"b.txt"},
         {"b.txt"}},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = ShowAndChoose(FileColumns::kDetailsView);
        ASSERT_EQ(Chosen(*Pane()), Names{"b.txt"});
        testsupport::StatWatch merge(c.read);
        OtherProgram other(at, [] {});
        c.change(other);
        // While the merge waits for its read (its wait runs the window's events), the pane is
        // drawn until the looks that found the change are in: each row shows the item under its
        // name. The read is let go then, or when that never comes.
        struct Seen {
            bool drawn = false;
            Names rows, chosen, actedOn;
        } seen;
        std::optional<std::chrono::steady_clock::time_point> heldSince;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!merge.Holding()) return;
            if (!heldSince) heldSince = std::chrono::steady_clock::now();
            Pane()->Update();
            seen.rows = Rows();
            seen.drawn = seen.rows == c.drawn && PaneShowsItemsOf(at);
            if (!seen.drawn && std::chrono::steady_clock::now() - *heldSince < std::chrono::seconds(10)) return;
            seen.chosen = Chosen(*Pane());
            seen.actedOn = ActedOn();
            merge.LetGo();
        });
        poll.start(1);
        ASSERT_TRUE(Settled([&] { return heldSince && !merge.Holding() && PaneShows(at); }));
        EXPECT_TRUE(seen.drawn) << testing::PrintToString(seen.rows);
        EXPECT_EQ(seen.chosen, c.chosen);
        EXPECT_EQ(seen.actedOn, c.chosen);
        EXPECT_EQ(Chosen(*Pane()), c.merged);
        EXPECT_TRUE(Pane()->IsConsistent());
    }
}

// The same in the tree for a chosen folder whose row is open: a drawing before the merge leaves
// the row as it is (the rows below it show the folder that went), and the merge chooses the
// folder made again under its name, its row closed.
TEST_F(ChosenItemReplaced, ADrawingBeforeTheTreesMergeLeavesAnOpenChosenRowForTheMerge)
{
    const std::string p = ChooseInTree();
    const auto tree = w->List1();
    tree->Expanded(TreeRowOf(*tree, p + "/d9"), true);
    ASSERT_TRUE(Settled([&] { return TreeShows(p) && TreeShows(p + "/d9"); }));
    ASSERT_EQ(Chosen(*tree), Names{"d9"});

    testsupport::StatWatch merge("d9");
    OtherProgram other(p, [] {});
    other.Remake("d9", Inode::Own, NewFolder);
    // While the merge waits for its read, the tree is drawn until the look that found the change
    // is in; the read is let go then, or when that never comes.
    Names drawn;
    std::optional<std::chrono::steady_clock::time_point> heldSince;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!merge.Holding()) return;
        if (!heldSince) heldSince = std::chrono::steady_clock::now();
        tree->Update();
        const int32_t row = TreeRowOf(*tree, p + "/d9");
        const bool looked = row >= 0 && tree->Item(row)->LookedReplaced();
        if (!looked && std::chrono::steady_clock::now() - *heldSince < std::chrono::seconds(10)) return;
        drawn = Chosen(*tree);
        merge.LetGo();
    });
    poll.start(1);
    ASSERT_TRUE(Settled([&] { return heldSince && !merge.Holding() && TreeShows(p); }));
    EXPECT_EQ(drawn, Names{"d9"});
    EXPECT_EQ(Chosen(*tree), Names{"d9"});
    EXPECT_EQ(ActedOn(), Names{"d9"});
    EXPECT_TRUE(tree->IsConsistent());
}
