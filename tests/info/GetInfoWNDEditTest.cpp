/*
 * Edits items through the Get Info window and checks what reaches the disk. Most tests load a path
 * with Show, change fields, press PushButton1 (Update) and then read the item back through a new
 * FolderItem or plain system calls, so the window's own idea of the result is not relied on.
 * PushButton2 cancels and PushButton3 reverts. Failures are expected together in one message box,
 * one label for each refused field. Tests that need a mount or another user run again in a child
 * process, and skip where the system does not permit it.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GetInfoFixture.h"
#include "controls/EDateWND.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/values/Date.h"

namespace {

using infotest::GetInfoTest;

// What Update must leave alone: the item's status and every extended attribute, byte for byte.
struct ItemState {
    // Zeroed at the start, so two failed lstat calls would compare as equal instead of reading
    // garbage.
    struct stat st {};
    std::map<std::string, std::string> attributes;
    // The change time is the strict part: the kernel moves it even when a mode or attribute is
    // rewritten with the value it had, so a needless write shows up here. The access time is left
    // out because merely reading the item may move it.
    bool operator==(const ItemState& o) const
    {
        return st.st_mode == o.st.st_mode && st.st_size == o.st.st_size && st.st_ino == o.st.st_ino &&
               st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
               st.st_ctim.tv_sec == o.st.st_ctim.tv_sec && st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec &&
               attributes == o.attributes;
    }
};

// Uses the l-variants of the calls, so a symbolic link would be described itself and not its
// target.
ItemState StateOf(const std::string& path)
{
    ItemState s;
    ::lstat(path.c_str(), &s.st);
    char names[4096];
    // The names come back to back, each ended by a zero byte. On failure n is -1 and the loop does
    // not run, leaving the map empty.
    const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t i = 0; i < n;) {
        const std::string name(names + i);
        char value[4096];
        const ssize_t len = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        s.attributes[name] = len >= 0 ? std::string(value, static_cast<size_t>(len)) : std::string();
        // Steps over the name and its zero byte: after "user.a", six characters, i grows by 7 and
        // stands on the next name.
        i += static_cast<ssize_t>(name.size()) + 1;
    }
    return s;
}

// Gives whole seconds, which is what SetMtime and UnixTime are compared with in these tests.
int64_t MtimeOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mtim.tv_sec;
}

TEST_F(GetInfoTest, AnUntouchedUpdateChangesNothing)
{
    testfs::WriteFile(dir / "file.txt", "content");
    // Gives one item an extended attribute, so the attribute half of ItemState has something to
    // compare.
    ASSERT_EQ(::setxattr((dir / "file.txt").c_str(), "user.xdg.comment", "note", 4, 0), 0);
    testfs::MakeDir(dir / "folder");
    testfs::MakeDir(dir / "locked");
    // Without write permission the folder counts as locked; Update must not set its mode again
    // just because the box is ticked.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    testfs::WriteFile(dir / "bad\xfe", "x");
    for (const char* name : {"file.txt", "folder", "locked", "bad\xfe"}) {
        const std::string path = dir / name;
        // Taken before the window opens, so a write made while loading the item would fail the
        // test just like one made by Update.
        const ItemState before = StateOf(path);
        auto w = Show(path);
        w->PushButton1()->Push();
        EXPECT_FALSE(w->IsOpen()) << name;
        EXPECT_TRUE(StateOf(path) == before) << name;
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    ::chmod((dir / "locked").c_str(), 0755);
}

TEST_F(GetInfoTest, UpdateWritesWhatChangedAndReportsEveryFailure)
{
    testfs::WriteFile(dir / "a.txt", "a");
    testfs::WriteFile(dir / "taken.txt", "taken");
    auto w = Show(dir / "a.txt");
    // Mixes two edits that must fail with two that must succeed: the name belongs to another file
    // and the creator code is too long, while the comment and type are valid. One failure must not
    // stop the edits after it.
    w->FName()->Text = std::string("taken.txt");
    w->fcomment()->Text = std::string("new comment");
    w->Fmactype()->Text = std::string("TEXT");
    w->fmaccreator()->Text = std::string("\xC3\xA9\xC3\xA9\xC3\xA9");   // three characters, six bytes
    w->PushButton1()->Push();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(testfs::ReadFile(dir / "a.txt"), "a");
    EXPECT_EQ(testfs::ReadFile(dir / "taken.txt"), "taken");
    auto item = fw::FolderItem::FromPath(dir / "a.txt");
    EXPECT_EQ(item->Comment(), "new comment");
    EXPECT_EQ(item->MacType(), "TEXT");
    EXPECT_EQ(item->MacCreator(), "") << "a code that does not fit is refused whole";
    // A single box carries both refusals. The accepted comment must not be mentioned in it.
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
    EXPECT_NE(boxes.texts[0].find("Name: ("), std::string::npos) << boxes.All();
    EXPECT_NE(boxes.texts[0].find("Mac Creator: ("), std::string::npos) << boxes.All();
    EXPECT_EQ(boxes.texts[0].find("Comment"), std::string::npos) << boxes.All();
}

TEST_F(GetInfoTest, UpdateRenamesAndLocksLast)
{
    testfs::WriteFile(dir / "old.txt", "x");
    ASSERT_EQ(::chmod((dir / "old.txt").c_str(), 0444), 0);
    auto w = Show(dir / "old.txt");
    EXPECT_TRUE(w->flocked()->Value());
    // Unlocked first, so the rename and the comment reach the item; locked again last.
    w->flocked()->Value = false;
    w->FName()->Text = std::string("new.txt");
    w->fcomment()->Text = std::string("c");
    w->PushButton1()->Push();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    auto renamed = fw::FolderItem::FromPath(dir / "new.txt");
    ASSERT_TRUE(renamed->Exists());
    EXPECT_FALSE(renamed->Locked());
    EXPECT_EQ(renamed->Comment(), "c");

    // Asks for the lock and a new comment in the same Update. Setting a user attribute needs write
    // permission on the file for an ordinary user, so locking first could make the comment fail.
    auto again = Show(dir / "new.txt");
    again->flocked()->Value = true;
    again->fcomment()->Text = std::string("d");
    again->PushButton1()->Push();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    EXPECT_TRUE(renamed->Locked());
    EXPECT_EQ(renamed->Comment(), "d");
    ::chmod((dir / "new.txt").c_str(), 0644);
}

// Returns the names in the folder's .hidden file in file order. A missing file gives an empty list
// and blank lines are dropped.
std::vector<std::string> HiddenList(const std::string& folder)
{
    std::vector<std::string> lines;
    const std::string text = testfs::Exists(folder + "/.hidden") ? testfs::ReadFile(folder + "/.hidden") : "";
    for (size_t at = 0; at < text.size();) {
        // The last line may lack its newline, in which case find gives npos and min turns it into
        // the end of the text. For "other\nnew.txt" the ends are 5 and 13.
        const size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The folder's hidden list, which other file managers read, names the item as it is called
// after Update; a later item under the old name is not hidden.
TEST_F(GetInfoTest, UpdateKeepsTheHiddenListInStepWithARename)
{
    struct Case {
        const char* what;
        bool listedBefore;
        bool visibleAfter;
        std::vector<std::string> listedAfter;
    };
    // In the first row the list starts as "other" and must gain new.txt, not old.txt. In the
    // second it starts as "other" and "old.txt", and old.txt must go with nothing put in its
    // place.
    const Case cases[] = {
        {"hidden and renamed", false, false, {"new.txt"}},
        {"shown and renamed", true, true, {}},
    };
    for (const Case& c : cases) {
        // A folder of its own for each case, so neither files nor hidden entries carry over from
        // the case before.
        testfs::TempDir folder;
        testfs::WriteFile(folder / "old.txt", "x");
        testfs::WriteFile(folder / "other", "o");
        testfs::WriteFile(folder / ".hidden", c.listedBefore ? "other\nold.txt\n" : "other\n");
        auto w = Show(folder / "old.txt");
        // Checks the starting point: the box has to reflect the list, or the change made next
        // would not be a change at all.
        ASSERT_EQ(w->fvisible()->Value(), !c.listedBefore) << c.what;
        w->fvisible()->Value = c.visibleAfter;
        w->FName()->Text = std::string("new.txt");
        w->PushButton1()->Push();
        EXPECT_TRUE(boxes.texts.empty()) << c.what << ": " << boxes.All();
        ASSERT_TRUE(testfs::Exists(folder / "new.txt")) << c.what;
        // The entry of the unrelated item must survive the rewrite of the list and keep its place
        // in front.
        std::vector<std::string> expected{"other"};
        expected.insert(expected.end(), c.listedAfter.begin(), c.listedAfter.end());
        EXPECT_EQ(HiddenList(folder.path()), expected) << c.what;
        EXPECT_EQ(fw::FolderItem::FromPath(folder / "new.txt")->Visible(), c.visibleAfter) << c.what;
        // An entry left behind under the old name would hide this new file, though the user never
        // asked for that.
        testfs::WriteFile(folder / "old.txt", "born later");
        EXPECT_TRUE(fw::FolderItem::FromPath(folder / "old.txt")->Visible()) << c.what;
    }
}

// The 27-character limit of a volume's name binds what is typed, never the name the field
// already holds: an untouched Update renames nothing, and the next item's name stays whole.
TEST_F(GetInfoTest, TheVolumeNameLimitBindsTypingOnly)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string longName = "A volume named well past the limit";
    // The name has 34 characters, 7 over the limit, so a cut anywhere in the test would be
    // noticed.
    ASSERT_GT(longName.size(), 27u);
    testfs::MakeDir(dir / longName);
    if (!testfs::MountTmpfs(dir / longName, "size=1m")) return testfs::SkipInChild("tmpfs mount failed");
    // Lies beside the mount point, not inside it. It is an ordinary file whose 38-character name
    // exceeds the volume limit but not the usual one of 255.
    testfs::WriteFile(dir / (longName + ".txt"), "x");

    auto w = Show(dir / longName);
    w->Show();
    // The limit is looked at once the field has the focus, as it is whenever this file checks
    // LimitText.
    w->FName()->SetFocus();
    ASSERT_EQ(w->FName()->LimitText(), 27);
    EXPECT_EQ(w->FName()->Text(), longName);
    // Typing cannot make it longer; a name typed afresh is held to the limit.
    w->FName()->SelStart = static_cast<int32_t>(longName.size());
    fw::test::TypeText(*w, "x");
    EXPECT_EQ(w->FName()->Text(), longName);
    w->FName()->SelectAll();
    fw::test::TypeText(*w, std::string(30, 'n'));
    EXPECT_EQ(w->FName()->Text(), std::string(27, 'n'));

    // The shared window, left with the volume's limit, shows the next item's whole name.
    auto shared = GetInfoWND::Instance();
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / longName));
    shared->Show();
    shared->FName()->SetFocus();
    ASSERT_EQ(shared->FName()->LimitText(), 27);
    // The limit is still 27 when this 38-character name arrives; a field that cut text set by the
    // program would lose the last 11 characters and a later Update could rename the file.
    shared->GetFileInfo(fw::FolderItem::FromPath(dir / (longName + ".txt")));
    EXPECT_EQ(shared->FName()->Text(), longName + ".txt");

    auto untouched = Show(dir / longName);
    untouched->Show();
    untouched->FName()->SetFocus();
    untouched->PushButton1()->Push();
    EXPECT_FALSE(untouched->IsOpen());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    // The mount is still found under its full name, so Update neither renamed it nor shortened it.
    EXPECT_TRUE(fw::FolderItem::FromPath(dir / longName)->IsVolume());
}

TEST_F(GetInfoTest, NamesOfEveryLengthAndADeletedItem)
{
    testfs::WriteFile(dir / "n", "x");
    auto w = Show(dir / "n");
    w->FName()->Text = std::string(255, 'l');
    w->PushButton1()->Push();
    EXPECT_TRUE(fw::FolderItem::FromPath(dir / std::string(255, 'l'))->Exists());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();

    // The field itself holds 255 characters; a longer name (pasted bytes) is refused by the disk.
    auto longer = Show(dir / std::string(255, 'l'));
    // Lifts the field's own limit, so that the 256-character name gets as far as the rename and
    // the refusal comes from there.
    longer->FName()->LimitText = 0;
    longer->FName()->Text = std::string(256, 'm');
    longer->PushButton1()->Push();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Name: ("), std::string::npos) << boxes.All();
    EXPECT_TRUE(fw::FolderItem::FromPath(dir / std::string(255, 'l'))->Exists());

    // An emptied name renames nothing.
    auto emptied = Show(dir / std::string(255, 'l'));
    emptied->FName()->Text = std::string();
    emptied->PushButton1()->Push();
    EXPECT_TRUE(fw::FolderItem::FromPath(dir / std::string(255, 'l'))->Exists());

    testfs::WriteFile(dir / "doomed", "x");
    auto gone = Show(dir / "doomed");
    // Removes the file behind the window's back, after it was loaded but before Update looks for
    // it.
    ASSERT_EQ(::unlink((dir / "doomed").c_str()), 0);
    gone->fcomment()->Text = std::string("never written");
    // Drops the message about the overlong name, so the count below concerns this Update alone.
    boxes.texts.clear();
    gone->PushButton1()->Push();
    EXPECT_FALSE(gone->IsOpen());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("can no longer be found"), std::string::npos);
    // Writing the comment must not bring the deleted file back as an empty one.
    EXPECT_FALSE(testfs::Exists(dir / "doomed"));
}

TEST_F(GetInfoTest, TheNameFieldGuardsItsText)
{
    testfs::WriteFile(dir / "report", "x");
    auto w = Show(dir / "report");
    w->Show();
    w->FName()->SetFocus();
    // Puts the caret behind the six letters of "report". The colon typed there arrives as a hyphen
    // and the x follows unchanged.
    w->FName()->SelStart = 6;
    w->FName()->SelLength = 0;
    fw::test::TypeText(*w, ":x");
    EXPECT_EQ(w->FName()->Text(), "report-x");

    // Emptied, then left: the name it held when it was last left comes back, at first the
    // item's own name.
    w->FName()->Text = std::string();
    w->fcomment()->SetFocus();
    EXPECT_EQ(w->FName()->Text(), "report");
    w->FName()->SetFocus();
    // Leaving the field with text in it makes that text the one to fall back on, so the second
    // emptying restores "report-x" although the file on disk is still called "report".
    w->FName()->Text = std::string("report-x");
    w->fcomment()->SetFocus();
    w->FName()->SetFocus();
    w->FName()->Text = std::string();
    w->fcomment()->SetFocus();
    EXPECT_EQ(w->FName()->Text(), "report-x");

    // A volume's name takes 27 characters; the limit goes back to 255 for the next item.
    w->GetFileInfo(fw::FolderItem::FromPath("/"));
    w->FName()->SetFocus();
    EXPECT_EQ(w->FName()->LimitText(), 27);
    w->fcomment()->SetFocus();
    w->GetFileInfo(fw::FolderItem::FromPath(dir / "report"));
    w->FName()->SetFocus();
    EXPECT_EQ(w->FName()->LimitText(), 255);

    // Return in the name field presses Update.
    w->FName()->Text = std::string("renamed");
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Return));
    EXPECT_FALSE(w->IsOpen());
    EXPECT_TRUE(testfs::Exists(dir / "renamed"));
}

TEST_F(GetInfoTest, TheCommentIsCutAtACharacter)
{
    testfs::WriteFile(dir / "c", "x");
    auto w = Show(dir / "c");
    w->Show();
    const int32_t beeps = fw::BeepCount();
    w->fcomment()->Text = std::string(200, 'a');
    EXPECT_EQ(fw::BeepCount(), beeps);
    // Cutting at exactly 200 bytes would keep half of the two-byte last character. The cut
    // therefore falls back to 199, and the caret goes to the new end.
    w->fcomment()->Text = std::string(199, 'a') + "\xC3\xA9";   // 201 bytes
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(w->fcomment()->Text(), std::string(199, 'a'));
    EXPECT_EQ(w->fcomment()->SelStart(), 199);
}

TEST_F(GetInfoTest, DatePopupsWriteAtOnceAndCancelKeepsThat)
{
    testfs::WriteFile(dir / "d", "x");
    // An old date that differs from the fixed clock below, so a write by the Today row cannot go
    // unnoticed.
    testfs::SetMtime(dir / "d", 1000000000);
    double now = fw::Date(2024, 5, 6, 7, 8, 9).TotalSeconds();
    fw::SetNowForTesting([&now] { return now; });
    auto w = Show(dir / "d");
    w->Show();

    w->MPOP()->ListIndex = GetInfoWND::kRowToday;
    // The rows act as commands: after one is carried out the popup has no selection again.
    EXPECT_EQ(w->MPOP()->ListIndex(), -1);
    EXPECT_EQ(w->fmodified()->Text(), w->ShownModified()->AbbreviatedDate() + ", " + w->ShownModified()->LongTime());
    const int64_t written = MtimeOf(dir / "d");
    EXPECT_NE(written, 1000000000);
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Escape));
    EXPECT_FALSE(w->IsOpen()) << "Escape presses Cancel";
    EXPECT_EQ(MtimeOf(dir / "d"), written);

    // Other... with the editor cancelled changes nothing; confirmed, it waits for Update.
    auto other = Show(dir / "d");
    // The handler is installed before the row is chosen, because the date editor runs as a modal
    // window inside that assignment. The reference cast throws if some other window comes up
    // instead.
    fw::test::OnModal([](fw::Window& m) { dynamic_cast<EDateWND&>(m).PushButton2()->Push(); });
    other->MPOP()->ListIndex = GetInfoWND::kRowOther;
    EXPECT_EQ(MtimeOf(dir / "d"), written);
    fw::test::OnModal([](fw::Window& m) {
        auto& e = dynamic_cast<EDateWND&>(m);
        // Moves the date by one step, so the confirmed value differs from the one on disk and the
        // later comparison means something.
        e.LittleArrows1_Up();
        e.PushButton1()->Push();
    });
    other->MPOP()->ListIndex = GetInfoWND::kRowOther;
    EXPECT_EQ(MtimeOf(dir / "d"), written) << "Other... writes only with Update";
    ASSERT_TRUE(other->ShownModified());
    const int64_t chosen = other->ShownModified()->UnixTime();
    EXPECT_NE(chosen, written);
    // Only now is the chosen date written; up to here it lived in the window alone.
    other->PushButton1()->Push();
    EXPECT_EQ(MtimeOf(dir / "d"), chosen);
}

// "Date Created" on an item without a birth time (ramfs keeps none) writes nothing and keeps
// the label.
TEST_F(GetInfoTest, DateCreatedWithoutABirthTimeChangesNothing)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string mount = dir / "ram";
    testfs::MakeDir(mount);
    // The mount comes before the file is made, so that the file lies on ramfs and not in the
    // folder underneath.
    if (!testfs::MountVirtual("ramfs", mount)) return testfs::SkipInChild("ramfs cannot be mounted here");
    testfs::WriteFile(mount + "/d", "x");
    testfs::SetMtime(mount + "/d", 1000000000);
    auto created = Show(mount + "/d");
    // A precondition: with a birth time present the row would have a date to copy and the checks
    // below would prove nothing.
    ASSERT_FALSE(created->ShownCreated()) << "ramfs gave a birth time";
    EXPECT_EQ(created->fcreated()->Text(), "--");
    const std::string label = created->fmodified()->Text();
    ASSERT_NE(label, "--");
    created->MPOP()->ListIndex = GetInfoWND::kRowOtherDate;
    EXPECT_EQ(created->fmodified()->Text(), label);
    EXPECT_EQ(MtimeOf(mount + "/d"), 1000000000);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    ::umount2(mount.c_str(), MNT_DETACH);
}

TEST_F(GetInfoTest, TheExtensionBoxWritesAtOnceAndARefusedCreationDateIsShown)
{
    testfs::WriteFile(dir / "e.txt", "x");
    auto w = Show(dir / "e.txt");
    ASSERT_TRUE(w->extvis()->Value());
    w->extvis()->Value = false;
    // Read through a new FolderItem while the window is still open and Update has not been
    // pressed.
    EXPECT_FALSE(fw::FolderItem::FromPath(dir / "e.txt")->ExtensionVisible()) << "written at once";
    w->PushButton2()->Push();
    EXPECT_FALSE(fw::FolderItem::FromPath(dir / "e.txt")->ExtensionVisible()) << "Cancel keeps it";

    // Creation dates cannot be set here: the refusal is shown and the label shows the stored
    // date again; the date as read needs no write at all.
    auto d = Show(dir / "e.txt");
    const std::string stored = d->fcreated()->Text();
    // Choosing the date as read is no change, so it must not reach the call that refuses creation
    // dates.
    d->CPop()->ListIndex = GetInfoWND::kRowAsRead;
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    d->CPop()->ListIndex = GetInfoWND::kRowToday;
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Created:"), std::string::npos) << boxes.All();
    EXPECT_EQ(d->fcreated()->Text(), stored);
    // The refused date must not linger as a pending edit; otherwise Update would try it again and
    // add a second box.
    d->PushButton1()->Push();
    EXPECT_EQ(boxes.texts.size(), 1u) << "Update tries nothing that was not changed: " << boxes.All();
}

// The window's item is found where it is when the user acts on it: by its identity first
// (renamed, even with another file made under its old name), else as the item of its kind now
// under its name (saved anew by an editor); a name the window renames from Update.
TEST_F(GetInfoTest, UpdateActsOnTheItemByIdentityFirstThenByItsName)
{
    // Each row changes the folder while the window is open, then Update renames whatever the
    // window now takes for its item. The file contents, "old" or "new", tell which one it picked.
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> change;
        const char* renamed;   // the contents of the file renamed "renamed", or null: none
        const char* left;      // the contents of "r" afterwards, or null: none
    };
    const auto write = [](const std::string& path, const std::string& text) { testfs::WriteFile(path, text); };
    const Case cases[] = {
        {"renamed", [](const std::string& d) { ASSERT_EQ(::rename((d + "/r").c_str(), (d + "/r2").c_str()), 0); },
         "old", nullptr},
        {"renamed and another file made under its name",
         [&](const std::string& d) {
             ASSERT_EQ(::rename((d + "/r").c_str(), (d + "/r2").c_str()), 0);
             write(d + "/r", "new");
         },
         "old", "new"},
        {"saved anew: a new file renamed over it",
         [&](const std::string& d) {
             // Saves as many editors do: the rename puts a different file under the same name and
             // the original is gone. Identity finds nothing, so the name decides and the new
             // contents end up in "renamed".
             write(d + "/.r.tmp", "new");
             ASSERT_EQ(::rename((d + "/.r.tmp").c_str(), (d + "/r").c_str()), 0);
         },
         "new", nullptr},
        {"deleted and a folder made under its name",
         [](const std::string& d) {
             // The name exists again but belongs to a folder, and a folder must not be accepted in
             // place of a file. Update reports the item as missing.
             ASSERT_EQ(::unlink((d + "/r").c_str()), 0);
             testfs::MakeDir(d + "/r");
         },
         nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered folders keep the rows apart, since each of them uses the names "r" and
        // "renamed".
        const std::string d = dir / ("case" + std::to_string(n++));
        testfs::MakeDir(d);
        write(d + "/r", "old");
        auto w = Show(d + "/r");
        c.change(d);
        boxes.texts.clear();
        w->FName()->Text = std::string("renamed");
        w->PushButton1()->Push();
        if (c.renamed) {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
            EXPECT_EQ(testfs::ReadFile(d + "/renamed"), c.renamed);
        } else {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find("can no longer be found"), std::string::npos) << boxes.All();
            EXPECT_FALSE(testfs::Exists(d + "/renamed"));
        }
        // With null expected, a folder called "r" is still accepted: the last row makes one and
        // Update must leave it alone. Only a file left there fails.
        if (c.left) EXPECT_EQ(testfs::ReadFile(d + "/r"), c.left);
        else EXPECT_FALSE(testfs::Exists(d + "/r") && !std::filesystem::is_directory(d + "/r"));
    }
}

TEST_F(GetInfoTest, RevertReadsTheItemAgain)
{
    testfs::WriteFile(dir / "r", "x");
    auto w = Show(dir / "r");
    w->FName()->Text = std::string("edited");
    w->fcomment()->Text = std::string("edited");
    // Changes the comment through a separate object, so Revert passes only if it reads the disk;
    // restoring remembered values would bring back the older comment.
    fw::FolderItem::FromPath(dir / "r")->SetComment("on disk");
    w->PushButton3()->Push();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->FName()->Text(), "r");
    EXPECT_EQ(w->fcomment()->Text(), "on disk");
    EXPECT_EQ(std::string(w->Title), "r");
    // The popups are filled again by the second load. Their count stays at six rows, so the new
    // rows replace the old ones.
    EXPECT_EQ(w->CPop()->ListCount(), 6);
    EXPECT_EQ(w->MPOP()->ListCount(), 6);
}

// Another user can neither unlock nor rename the item: both failures are named and the
// files stay as they were.
TEST_F(GetInfoTest, AnotherUserUpdatesNothingAndIsToldWhy)
{
    // The child is a new process with a temporary folder of its own, so the path of the parent's
    // file has to travel in the environment. In the parent the value is not used.
    const char* item = std::getenv("GETINFO_ITEM");
    if (!testfs::InChild()) {
        testfs::WriteFile(dir / "mine", "mine");
        ::chmod((dir / "mine").c_str(), 0444);
        ::chmod(dir.path().c_str(), 0755);
        // Runs this test again under an unprivileged user and group. The folder mode 0755 lets
        // that user find the file but not rename it.
        testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                           {{"GETINFO_ITEM", dir / "mine"}});
        // The parent checks the outcome itself, with its own rights, once the child has finished.
        EXPECT_EQ(testfs::ReadFile(dir / "mine"), "mine");
        EXPECT_FALSE(testfs::Exists(dir / "theirs"));
        ::chmod((dir / "mine").c_str(), 0644);
        return;
    }
    // Root passes permission checks that stop other users, so the refusals expected below might
    // not occur.
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    ASSERT_NE(item, nullptr);
    const std::string path = item;
    auto w = Show(path);
    ASSERT_TRUE(w->flocked()->Value());
    w->flocked()->Value = false;
    w->FName()->Text = std::string("theirs");
    w->PushButton1()->Push();
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
    // Both labels must appear in the one box: the failed unlocking must not keep the rename from
    // being tried and reported.
    EXPECT_NE(boxes.texts[0].find("Locked: ("), std::string::npos) << boxes.All();
    EXPECT_NE(boxes.texts[0].find("Name: ("), std::string::npos) << boxes.All();
}

// ramfs keeps no birth time and no extended attributes: the dates read "--" and each
// refused write is named.
TEST_F(GetInfoTest, OnRamfsEveryRefusedWriteIsNamed)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"}, {{"GETINFO_DIR", dir.path()}});
    const std::string mount = dir / "ram";
    testfs::MakeDir(mount);
    if (!testfs::MountVirtual("ramfs", mount)) GTEST_SKIP() << "no ramfs";
    testfs::WriteFile(mount + "/f", "x");
    auto w = Show(mount + "/f");
    EXPECT_EQ(w->fcreated()->Text(), "--");
    EXPECT_EQ(w->CPop()->List(0), "--");
    // With no creation date stored, the as-read row has nothing to show but the dashes, and the
    // label must keep them.
    w->CPop()->ListIndex = GetInfoWND::kRowAsRead;
    EXPECT_EQ(w->fcreated()->Text(), "--");
    // Comment and type are both kept as extended attributes, which this file system lacks, so two
    // separate writes fail and have to share one box.
    w->fcomment()->Text = std::string("no xattrs here");
    w->Fmactype()->Text = std::string("TEXT");
    w->PushButton1()->Push();
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
    EXPECT_NE(boxes.texts[0].find("Comment: ("), std::string::npos) << boxes.All();
    EXPECT_NE(boxes.texts[0].find("Mac Type: ("), std::string::npos) << boxes.All();
}

}   // namespace
