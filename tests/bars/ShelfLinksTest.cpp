/*
 * Drives a NavLink in a small window and checks what it displays and what its press-and-hold menu
 * opens. The fixture builds a folder tree in a temporary directory and aims the link at part of
 * it. Hold then starts a LinksMenuTimer whose pop-up is answered by a callback instead of a
 * person. That callback records the menu's texts and picks one of them, while the link's Action
 * records the path it finds in TheFile. A second Hold in the same test needs popUps set back to
 * zero, since that counter ends the wait.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/LinksMenuTimer.h"
#include "bars/ShelfLink.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::Ref;
using Names = std::vector<std::string>;
using testfs::TempDir;

namespace {

// Plays the browser window: one shelf link, and the targets its Action saw.
class ShelfWindow : public fw::Window {
public:
    ShelfWindow() { Construct(); }
    Ref<NavLink> FileLink;
    Names opened;   // the link's target path at each Action; "-" when it had none

protected:
    void Layout() override
    {
        Width = 300;
        Height = 60;
    }
    void CreateControls() override
    {
        FileLink = fw::New<NavLink>();
        FileLink->Name = "FileLink";
        FileLink->Left = 10;
        FileLink->Top = 10;
        FileLink->Width = 120;
        FileLink->Height = 20;
        AddControl(FileLink);
        // Reads TheFile when the action runs, not when it is bound, so it sees the target the menu
        // choice put there for that moment.
        FileLink->Action = [this] {
            Ref<fw::FolderItem> target = FileCommands::ResolveAlias(FileLink->TheFile);
            opened.push_back(target ? target->NativePath() : "-");
        };
    }
};

class ShelfLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.Dir("shelf");
        for (const char* f : {"b", "c", "a&b", ".dot", "listed"}) t.File(std::string("shelf/") + f);
        t.Dir("shelf/sub");
        // Being named in .hidden keeps "listed" out of the menu just as the leading dot does for
        // .dot, which leaves a&b, b, c and sub.
        t.File("shelf/.hidden", "listed\n");
        t.Link(t / "shelf", "alias");
        win = fw::New<ShelfWindow>();
    }
    void TearDown() override
    {
        // The answer callback captures this fixture, so it is withdrawn before the fixture goes
        // away.
        fw::SetPopUpAnswerForTesting(nullptr);
        win->Close();
        QCoreApplication::processEvents();
    }

    void Point(const std::string& rel) { win->FileLink->TheFile = FileCommands::CreateAliasRecord(t.Item(rel)); }
    // Presses and holds: the timer as the window starts it, with a short period.
    void Hold(std::function<std::string(fw::MenuItem&)> choose)
    {
        // The choice function is captured by value because the callback outlives this call and
        // stays installed until the next Hold or TearDown.
        fw::SetPopUpAnswerForTesting([this, choose](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
            shown.clear();
            for (int32_t i = 0; i < menu.Count(); ++i) shown.push_back(menu.Item(i)->Text());
            ++popUps;
            // Runs after the texts are recorded and before an item is returned, so whatever choose
            // does to the folder happens while the menu is open.
            const std::string pick = choose(menu);
            // A pick that matches no text falls through to null, which stands for closing the menu
            // without choosing.
            for (int32_t i = 0; i < menu.Count(); ++i)
                if (menu.Item(i)->Text() == pick) return menu.Item(i);
            return nullptr;
        });
        timer = std::make_unique<LinksMenuTimer>();
        timer->Link = win->FileLink;
        timer->Period = 30;
        timer->Mode = fw::Timer::ModeSingle;
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
        // expectations.
        ASSERT_TRUE(testsupport::WaitUntil([this] { return popUps > 0; }, 2000));
    }
    // Takes the order of the listing out of the comparison.
    static Names Sorted(Names n)
    {
        std::sort(n.begin(), n.end());
        return n;
    }

    TempDir t;
    Ref<ShelfWindow> win;
    std::unique_ptr<LinksMenuTimer> timer;
    Names shown;
    int32_t popUps = 0;
};

}   // namespace

TEST_F(ShelfLinksTest, SetupShowsTheTargetAndAGoneTargetKeepsItsCaption)
{
    t.Dir("solo");
    Point("solo");
    win->FileLink->Visible = false;
    win->FileLink->Setup();
    EXPECT_EQ(win->FileLink->Caption, "solo");
    EXPECT_EQ(win->FileLink->HelpTag(), t / "solo");
    EXPECT_TRUE(win->FileLink->Visible());

    ASSERT_EQ(::rmdir((t / "solo").c_str()), 0);
    // Hidden again by hand, so that being visible afterwards proves the second Setup showed the
    // link although its folder is gone.
    win->FileLink->Visible = false;
    win->FileLink->Setup();
    EXPECT_EQ(win->FileLink->Caption, "solo");
    EXPECT_EQ(win->FileLink->HelpTag(), t / "solo");
    EXPECT_TRUE(win->FileLink->Visible());
}

TEST_F(ShelfLinksTest, HoldingShowsTheVisibleItemsAndTheChoiceOpensThroughTheLink)
{
    // The alias is a link to shelf, so both targets list the same entries and the choice opens
    // shelf/c, yet the link itself must go back to shelf or alias as it was.
    for (const std::string target : {"shelf", "alias"}) {
        Point(target);
        win->opened.clear();
        popUps = 0;
        Hold([](fw::MenuItem&) { return "c"; });
        // Hidden entries are left out by the program's one rule; "&" shows as itself.
        EXPECT_EQ(Sorted(shown), (Names{"a&b", "b", "c", "sub"})) << target;
        EXPECT_EQ(win->opened, Names{t / "shelf/c"}) << target;
        EXPECT_EQ(FileCommands::ResolveAlias(win->FileLink->TheFile)->NativePath(), t / target)
            << "the link points at its own target again";
    }
}

// A chosen entry is matched by the file itself, not by its place or name. Deleting a&b and b
// shifts the places but c still opens; renaming b onto c keeps the name but puts another file
// behind it, so nothing opens and one beep sounds.
TEST_F(ShelfLinksTest, TheChoiceOpensTheEntryThatWasListedEvenAfterTheFolderChanged)
{
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> change;   // made while the menu is open
        Names opened;
        int32_t beeps;
    } cases[] = {
        {"nothing changes", [](const TempDir&) {}, {"shelf/c"}, 0},
        {"earlier entries go",
         [](const TempDir& d) {
             ::unlink((d / "shelf/a&b").c_str());
             ::unlink((d / "shelf/b").c_str());
         },
         {"shelf/c"},
         0},
        {"a new entry comes", [](const TempDir& d) { d.File("shelf/0new"); }, {"shelf/c"}, 0},
        {"the chosen entry is replaced",
         [](const TempDir& d) { ::rename((d / "shelf/b").c_str(), (d / "shelf/c").c_str()); },
         {},
         1},
        {"the chosen entry goes", [](const TempDir& d) { ::unlink((d / "shelf/c").c_str()); }, {}, 1},
    };
    for (const auto& c : cases) {
        // Earlier cases delete or rename these files, so they are put back before the next menu is
        // built.
        for (const char* f : {"b", "c", "a&b"}) t.File(std::string("shelf/") + f);
        Point("shelf");
        win->opened.clear();
        popUps = 0;
        // The beep counter runs on across cases, so the difference is compared.
        const int32_t beeps = fw::BeepCount();
        Hold([&](fw::MenuItem&) {
            c.change(t);
            return std::string("c");
        });
        Names expected;
        for (const auto& rel : c.opened) expected.push_back(t / rel);
        EXPECT_EQ(win->opened, expected) << c.name;
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps) << c.name;
    }
}

TEST_F(ShelfLinksTest, NoChoiceOpensNothing)
{
    Point("shelf");
    Hold([](fw::MenuItem&) { return std::string(); });
    EXPECT_EQ(popUps, 1);
    EXPECT_TRUE(win->opened.empty());
}
