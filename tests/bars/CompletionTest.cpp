/*
 * Checks folder-name matching and listing for path completion at two levels. The first tests call
 * Completion's functions directly, on plain strings and on a temporary folder. The later ones put
 * a path field in a window, set its text and press "/", which sends the same kind of listing
 * through the field into the completion window. That listing finishes while events run, so those
 * tests wait before they look at the rows or at whether the window is open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bars/AutoCompleteList.h"
#include "bars/AutoCompleteWindow.h"
#include "bars/Completion.h"
#include "bars/PathField.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

using fw::Ref;
using Names = std::vector<std::string>;
using testfs::TempDir;

// The accented rows need folding beyond ASCII: "é" is C3 A9 and "É" is C3 89, so the two differ
// only in their second byte.
TEST(CompletionNames, BeginsWithComparesCharactersIgnoringCase)
{
    struct Case {
        std::string name, prefix;
        bool begins;
    } cases[] = {
        {"alpha", "", true},
        {"alpha", "AL", true},
        {"Alpha", "alp", true},
        {"alpha", "alphas", false},
        {"al", "alp", false},
        {"a_b", "A_", true},
        {"a_b", "a\x7f", false},                    // case folding only for letters
        {"[x", "{", false},                         // '[' and '{' differ only in the case bit
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T", true},   // "été" begins with "ÉT"
        {"\xC3\xA9t\xC3\xA9", "e", false},
        {"\xff"
         "odd",
         "\xff", true},   // stray bytes compare as themselves
        {"\xff"
         "odd",
         "\xfe", false},
        {"abc", "ab\xC3\xA9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Completion::BeginsWith(c.name, c.prefix), c.begins) << c.name << " / " << c.prefix;
    // Narrow keeps the order and spelling it was given: "alps" stays ahead of "ALPHA", and "b"
    // drops out as shorter than the prefix.
    EXPECT_EQ(Completion::Narrow({"Beta", "alps", "ALPHA", "b"}, "alp"), (Names{"alps", "ALPHA"}));
}

TEST(CompletionNames, ListsSubfoldersOnlyAndNothingForAFolderThatIsNotThere)
{
    TempDir t;
    for (const char* d : {"one", "pkg.app", "pkg.app/Contents", "Zeta", "beta", "Alpha"}) t.Dir(d);
    t.File("file");
    // A link to a folder is not counted as a subfolder, so "link" is missing from the names
    // expected below.
    t.Link(t / "one", "link");
    t.Fifo("pipe");
    // In name order without regard to case, whatever order the folder keeps them in.
    EXPECT_EQ(Completion::ListSubfolders(t.path(), false), (Names{"Alpha", "beta", "one", "pkg.app", "Zeta"}));
    EXPECT_EQ(Completion::ListSubfolders(t / "nothing", false), Names{});
    EXPECT_EQ(Completion::ListSubfolders(t / "file", false), Names{});
}

// The list has no limit: every subfolder of a large folder comes in.
TEST(CompletionField, AFolderOfThousandsListsEverySubfolder)
{
    TempDir t;
    // Every fourth number makes a folder: 6000 / 4 = 1500 folders among 4500 files, the count
    // expected below.
    for (int i = 0; i < 6000; ++i) {
        if (i % 4 == 0) t.Dir("d" + std::to_string(i));
        else t.File("f" + std::to_string(i));
    }
    CarbonModule::SetAquaVar();
    auto win = fw::New<EmptyWindow>(300, 80);
    auto field = Put<cPathField>(*win, 10, 8, 260, 22);
    field->SetFocus();
    field->Text = t.path();
    fw::test::KeyPress(*win, "/");
    // No open window also ends the wait, so a list that closed itself fails at the check below
    // instead of running into the timeout.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        auto w = WNDAutoComplete::OpenInstance();
        return !field->LookingForList() && (!w || !w->LstDirChildren()->Reading());
    }));
    auto w = WNDAutoComplete::OpenInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->LstDirChildren()->ListCount(), 1500);
    EXPECT_EQ(w->LstDirChildren()->FileNames.size(), 1500u);
    w->Close();
    win->Close();
}

// Root reads every folder, so the unreadable one is met by an ordinary user.
TEST(CompletionField, AnUnreadableFolderListsNothingAndTheListCloses)
{
    // The first pass only starts the test again in a child, as user and group 65534; the checks
    // below run there.
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    TempDir t;
    t.Dir("locked");
    // With a subfolder inside, an empty answer can only come from the refused read, not from an
    // empty folder.
    t.Dir("locked/inside");
    ASSERT_EQ(::chmod((t / "locked").c_str(), 0311), 0);   // can be entered, not read
    EXPECT_EQ(Completion::ListSubfolders(t / "locked", false), Names{});

    CarbonModule::SetAquaVar();
    auto win = fw::New<EmptyWindow>(300, 80);
    auto field = Put<cPathField>(*win, 10, 8, 260, 22);
    field->SetFocus();
    field->Text = t / "locked";
    fw::test::KeyPress(*win, "/");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        auto w = WNDAutoComplete::OpenInstance();
        return !field->LookingForList() && (!w || !w->LstDirChildren()->Reading());
    }));
    // Both must agree: the window is gone and the field's own flag no longer says it is showing.
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    EXPECT_FALSE(field->pAutoCompleteVisible);
    win->Close();
    ::chmod((t / "locked").c_str(), 0755);
}
