/*
 * Fills real temporary folders and checks what a listing, a scan for shown entries and a change
 * notification make of them. Two tests take what they expect from readdir through ReadDirNames, so
 * the listing is measured against the system and not against itself. Listing tests create their
 * entries before they build the FileList, as it reads the folder in its constructor. Notification
 * tests go the other way round: they subscribe, then write, then run the event loop so that the
 * change can reach the view. The read error test runs its listing in a child process, where strace
 * makes directory reads fail.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "platform/carbon/FileManager.h"
#include "fs/FileList.h"
#include "fs/FolderNotification.h"
#include "fs/GetFolderFiles.h"
#include "core/MGlobals.h"
#include "platform/fw/values/Exceptions.h"

using testfs::TempDir;
using testfs::WriteFile;

namespace {

// A folder that cannot be opened gives an empty set, just as an empty folder does, so use it on
// folders known to exist.
std::set<std::string> ReadDirNames(const std::string& path)
{
    std::set<std::string> names;
    DIR* d = ::opendir(path.c_str());
    while (struct dirent* e = d ? ::readdir(d) : nullptr) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
    }
    if (d) ::closedir(d);
    return names;
}

// A set swallows duplicates: an entry listed twice would not show here, so the caller has to check
// Count() as well.
std::set<std::string> Names(const FileList& list)
{
    std::set<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) names.insert(list.Item(i)->Name);
    return names;
}

}   // namespace

TEST(FileList, LargeFolderIsReadToItsEnd)
{
    TempDir t;
    for (int i = 0; i < 3000; ++i) WriteFile(t / ("entry-" + std::to_string(i)), "");
    // The byte 0xff is not valid UTF-8, so this name must come through as raw bytes. The dot file
    // is listed too, which makes 3000 + 2 = 3002.
    WriteFile(t / "odd \xff", "");
    WriteFile(t / ".invisible", "");
    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    EXPECT_EQ(list.LastError(), 0);
    EXPECT_EQ(list.Count(), 3002);
    EXPECT_EQ(Names(list), ReadDirNames(t.path()));
}

TEST(FileList, FolderThatGrewAfterItWasCountedIsListedWhole)
{
    TempDir t;
    for (int i = 0; i < 5; ++i) WriteFile(t / ("a" + std::to_string(i)), "");
    auto folder = t.Item();
    // The count is asked on the same folder object that is listed later. A listing that relied on
    // this 5 would stop short of the 5 + 700 = 705 entries then present.
    ASSERT_EQ(folder->Count(), 5);   // an earlier count
    for (int i = 0; i < 700; ++i) WriteFile(t / ("b" + std::to_string(i)), "");
    FileList list(folder, FastFolderItem::kCatalogBitmap);
    EXPECT_EQ(list.Count(), 705);
}

TEST(FileList, ItemBoundsAndRemoval)
{
    TempDir t;
    WriteFile(t / "x", "");
    WriteFile(t / "y", "");
    WriteFile(t / "z", "");
    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.Item(-1));
    EXPECT_FALSE(list.Item(3));
    // The order of the three files is not fixed, so the records themselves are held and compared.
    // Removing index 0 moves old 1 to 0 and old 2 to 1.
    auto second = list.Item(1);
    auto third = list.Item(2);
    list.RemoveItem(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0), second);
    EXPECT_EQ(list.Item(1), third);
    // With two records left, index 2 is just past the end. RemoveItem throws there while Item
    // answers nil, and a refused removal leaves the count as it was.
    EXPECT_THROW(list.RemoveItem(2), fw::OutOfBoundsException);
    EXPECT_THROW(list.RemoveItem(-1), fw::OutOfBoundsException);
    EXPECT_EQ(list.Count(), 2);
}

// Records share their storage with the records made next to them: one kept from the
// listing stays whole when the listing and the others are gone, whichever place it had
// among them, and nothing of the listing stays once the last record is let go.
TEST(FileList, KeptRecordsOutliveTheListingAndTheirStorageGoesWithThem)
{
    TempDir t;
    // Sizes run 0, 1, 2 bytes in turn, so the number in a name tells later whether its file has
    // content.
    for (int i = 0; i < 300; ++i) WriteFile(t / ("f" + std::to_string(i) + ".txt"), std::string(i % 3, 'x'));
    std::vector<fw::Ref<FastFolderItem>> kept;
    // Weak pointers watch all 300 records without keeping them alive.
    std::vector<std::weak_ptr<FastFolderItem>> all;
    std::map<std::string, int> keptAt;
    {
        FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
        ASSERT_EQ(list.Count(), 300);
        for (int i = 0; i < list.Count(); ++i) all.push_back(list.Item(i).shared());
        // Takes the first and last record and neighbours on both sides of 32 and 96.
        for (int i : {0, 31, 32, 95, 96, 299}) {
            kept.push_back(list.Item(i));
            keptAt[list.Item(i)->Name] = i;
        }
    }
    for (const auto& r : kept) {
        const std::string& name = r->Name;
        ASSERT_EQ(name.substr(0, 1), "f");
        // atoi stops at the dot: "f299.txt" gives 299, and 299 % 3 = 2, so that record must have a
        // size. Only zero or not is compared, because FileSize counts allocated blocks and not the
        // bytes written.
        const int n = std::atoi(name.c_str() + 1);
        EXPECT_EQ(r->FileSize > 0, n % 3 != 0) << name;
        EXPECT_FALSE(r->Directory) << name;
        EXPECT_TRUE(r->Visible) << name;
        EXPECT_TRUE(r->Exists()) << name;
        EXPECT_EQ(r->myFile()->NativePath(), t / name);
        EXPECT_EQ(r->GetModificationString(100), r->GetModificationString(100)) << name;
    }
    // Six different names show that the six indexes gave six different records.
    EXPECT_EQ(keptAt.size(), 6u);
    kept.clear();
    for (auto& w : all) EXPECT_TRUE(w.expired());
}

TEST(FileList, EmptyUnreadableAndNilFolders)
{
    TempDir t;
    EXPECT_EQ(FileList(t.Item(), FastFolderItem::kCatalogBitmap).Count(), 0);
    WriteFile(t / "file", "");
    EXPECT_EQ(FileList(t.Item("file"), FastFolderItem::kCatalogBitmap).Count(), 0);   // not a folder
    // A nil folder and a missing path throw from the constructor, while a plain file above merely
    // lists as empty. Callers have to handle both outcomes.
    EXPECT_THROW(FileList(nullptr, FastFolderItem::kCatalogBitmap), fw::NilObjectException);
    EXPECT_THROW(FileList(t.Item("missing"), FastFolderItem::kCatalogBitmap), fw::NilObjectException);
}

// A record's reference is made when asked for and names the entry, also once it moved
// inside its folder; an entry gone before its reference was asked has none that resolves.
TEST(FileList, ReferencesAreMadeWhenAskedAndNameTheEntry)
{
    TempDir t;
    WriteFile(t / "stays", "");
    WriteFile(t / "renamed later", "");
    WriteFile(t / "deleted later", "");
    FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.Count(), 3);
    std::map<std::string, fw::Ref<FastFolderItem>> byName;
    for (int32_t i = 0; i < list.Count(); ++i) byName[list.Item(i)->Name] = list.Item(i);
    // Both changes come after the listing and before the first GetFSRef, so the references are
    // made from records whose names are already out of date.
    ASSERT_EQ(::rename((t / "renamed later").c_str(), (t / "new name").c_str()), 0);
    ASSERT_EQ(::unlink((t / "deleted later").c_str()), 0);

    // An empty expected path marks the entry that is gone: its reference still exists, but
    // resolving it gives fnfErr and leaves the path empty.
    const std::pair<const char*, std::string> cases[] = {
        {"stays", t / "stays"}, {"renamed later", t / "new name"}, {"deleted later", ""}};
    for (const auto& [name, expected] : cases) {
        fw::Ref<fw::MemoryBlock> ref = byName[name]->GetFSRef();
        ASSERT_TRUE(ref) << name;
        EXPECT_EQ(byName[name]->GetFSRef().get(), ref.get()) << name;   // made once, then kept
        std::string path;
        carbon::OSErr err = carbon::FSRefMakePath(reinterpret_cast<const carbon::FSRef*>(ref->Data()), path);
        EXPECT_EQ(err, expected.empty() ? carbon::fnfErr : carbon::noErr) << name;
        EXPECT_EQ(path, expected) << name;
    }
}

// Directory reads of the folder fail with EIO from the second on: the listing is empty
// and says why, never a part of the folder that looks whole.
TEST(FileList, AReadErrorPartWayGivesAnEmptyListingAndItsStatus)
{
    // The child enters this same test and takes this branch; the folder reaches it through the
    // environment variable set by the parent below.
    if (testfs::InChild()) {
        FileList list(fw::FolderItem::FromPath(std::getenv("TROVEX_LIST_FOLDER")), FastFolderItem::kCatalogBitmap);
        EXPECT_EQ(list.LastError(), carbon::ioErr);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(list.Item(0));
        return;
    }
    TempDir t;
    for (int i = 0; i < 3000; ++i) WriteFile(t / ("entry with a long name to fill buffers " + std::to_string(i)), "");
    // The same folder lists in full without the injected error, so the child's empty result cannot
    // come from the folder itself.
    ASSERT_EQ(FileList(t.Item(), FastFolderItem::kCatalogBitmap).Count(), 3000);
    // The path filter limits the failure to reads of this folder. "when=2+" lets the first read
    // deliver entries and fails the second and later ones.
    testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-P", t.path(), "-e", "trace=getdents64", "-e",
                        "inject=getdents64:error=EIO:when=2+"},
                       {{"TROVEX_LIST_FOLDER", t.path()}}, false);
}

TEST(GetFolderFiles, ListsShownEntriesAndCollectsFolders)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    testfs::MakeDir(t / "Tool.app");
    testfs::MakeDir(t / "Tool.app/Contents");
    WriteFile(t / "file", "");
    WriteFile(t / ".dot", "");
    WriteFile(t / "secret", "");
    // Each line of this file names an entry to hide, so "secret" is left out although its own name
    // has no dot.
    WriteFile(t / ".hidden", "secret\n");
    ASSERT_EQ(::symlink((t / "dir").c_str(), (t / "dir link").c_str()), 0);
    // The flag is global to the process, so it is put back at the end for the tests that follow.
    const bool saved = MGlobals::ShowInvisibles;
    MGlobals::ShowInvisibles = false;

    GetFolderFiles scan(t.Item(), true, 5);
    std::set<std::string> all, folders;
    // Ubound is the last index, not the count, hence the <=. The link and its target have the same
    // path, so four shown entries give three in the set.
    for (int64_t i = 0; i <= scan.AllFileDps.Ubound(); ++i) all.insert(scan.AllFileDps[i]->NativePath());
    for (int64_t i = 0; i <= scan.FolderDps.Ubound(); ++i) folders.insert(scan.FolderDps[i]->NativePath());
    // The alias is listed as the folder it points to.
    EXPECT_EQ(all, (std::set<std::string>{t / "dir", t / "Tool.app", t / "file"}));
    // Tool.app is a directory with Contents inside and is listed, but it is not collected as a
    // folder.
    EXPECT_EQ(folders, (std::set<std::string>{t / "dir"}));

    GetFolderFiles flat(t.Item(), false, 0);
    EXPECT_TRUE(flat.FolderDps.Empty());

    MGlobals::ShowInvisibles = true;
    GetFolderFiles everything(t.Item(), false, 0);
    // dir, Tool.app, file, .dot, secret, .hidden and the link make 7; what lies inside Tool.app is
    // not counted.
    EXPECT_EQ(everything.AllFileDps.Count(), 7);
    MGlobals::ShowInvisibles = saved;
}

namespace {
struct RecordingView : FolderChangeListener {
    std::vector<std::string> folders;
    void FolderChanged(const fw::Ref<fw::FolderItem>& folder) override { folders.push_back(folder->NativePath()); }
};
}   // namespace

TEST(FolderNotification, PassesChangesOfItsFolderToItsView)
{
    TempDir t;
    RecordingView view;
    // The watcher gets a plain pointer to the view. Declared after it, the watcher is destroyed
    // first and does not outlive what it points to.
    FolderNotification watcher(&view);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    WriteFile(t / "new", "x");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view.folders.empty(); }));
    // Events run on after the first call so that a second one would be seen: creating and filling
    // one file must arrive as a single change.
    testsupport::RunEventsFor(300);
    ASSERT_EQ(view.folders.size(), 1u);
    EXPECT_EQ(view.folders[0], t.path());

    // Without a view the watcher has nobody to tell, so the next write leaves the count at 1.
    watcher.SetList(nullptr);
    WriteFile(t / "another", "x");
    testsupport::RunEventsFor(400);
    EXPECT_EQ(view.folders.size(), 1u);
}

namespace {
// A view that reads its folder again on every change, as the file view does.
struct RelistingView : FolderChangeListener {
    int calls = 0;
    // -1 means not listed yet, which differs from the 0 of an empty folder.
    int32_t lastCount = -1;
    void FolderChanged(const fw::Ref<fw::FolderItem>& folder) override
    {
        ++calls;
        lastCount = FileList(folder, FastFolderItem::kCatalogBitmap).Count();
    }
};
}   // namespace

TEST(FolderNotification, BurstEndsWithTheListingEqualToTheFolder)
{
    TempDir t;
    RelistingView view;
    FolderNotification watcher(&view);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    const int files = 20000;
    for (int i = 0; i < files; ++i) WriteFile(t / ("n" + std::to_string(i)), "");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.lastCount == files; }, 20000));
    testsupport::RunEventsFor(400);
    // The folder is read afresh once things are quiet, so a late call that listed too few entries
    // would show.
    EXPECT_EQ(view.lastCount, static_cast<int32_t>(ReadDirNames(t.path()).size()));
    // 20000 new files may cause five calls at most: changes have to be gathered, since each call
    // reads the whole folder again.
    EXPECT_LE(view.calls, 5);
}
