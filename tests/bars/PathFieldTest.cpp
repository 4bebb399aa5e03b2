#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bars/AutoCompleteList.h"
#include "bars/AutoCompleteWindow.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "fs/FileCommands.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/HeldKeys.h"
#include "support/NullBrowserHost.h"
#include "support/ScopedEnv.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

using fw::Ref;
using Names = std::vector<std::string>;
using testfs::TempDir;
namespace Keys = fw::Keys;

namespace {

const std::string kOdd =
    "\xff"
    "odd";   // a folder name that is not UTF-8

// Plays the browser window: a path field across the top, and what it reported.
class FieldWindow : public fw::Window {
public:
    FieldWindow()
    {
        CarbonModule::SetAquaVar();
        Construct();
    }
    Ref<cPathField> PathField;
    std::vector<Ref<NavLink>> FileLink;
    std::vector<Ref<fw::FolderItem>> gone;   // GoToFolder, in order
    int32_t paints = 0;

    // A shelf link under the rest, as the window lays its shelf out.
    void AddLink(const Ref<fw::FolderItem>& target)
    {
        auto link = fw::New<NavLink>();
        link->Left = 10 + static_cast<int32_t>(FileLink.size()) * 130;
        link->Top = 270;
        link->Width = 126;
        link->Height = 20;
        AddControl(link);
        link->TheFile = FileCommands::CreateAliasRecord(target);
        link->Setup();
        FileLink.push_back(link);
    }

protected:
    void Layout() override
    {
        Width = 540;
        Height = 300;
        Left = 40;
        Top = 60;
    }
    void CreateControls() override
    {
        PathField = fw::New<cPathField>();
        PathField->Name = "PathField";
        PathField->Left = 10;
        PathField->Top = 8;
        PathField->Width = 400;
        PathField->Height = 22;
        AddControl(PathField);
        PathField->AcceptFileDrop("any");   // as the browser window registers it
        PathField->GoToFolder = [this](Ref<fw::FolderItem> item) { gone.push_back(item); };
    }
    void Event_Paint(Ref<fw::Graphics>) override { ++paints; }
};

// A folder with subfolders of every kind the completion meets.
class PathFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MGlobals::ShowInvisibles = false;
        for (const char* d : {"alpha", "alps", "beta", ".dot", "hid", "hiddenness", "www.x", "Amber"}) t.Dir(d);
        t.Dir(kOdd);
        t.Dir("alpha/inner");
        t.Dir("beta/only");
        t.File("file.txt");
        t.File(".hidden", "hid\n");
        t.Link(t / "alpha", "linked");
        win = fw::New<FieldWindow>();
        win->PathField->SetFocus();
        // The platform makes the window active a moment after it shows. A completion window that
        // opens before that finds no active window to hand the activation back to, and the field
        // then loses its offered selection as the window comes and goes at once.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return win->IsActive(); }));
        opener = fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        fw::SetURLOpener(opener);
        fw::ReleaseWorker();
        if (auto w = WNDAutoComplete::OpenInstance()) w->Close();
        win->Close();
        QCoreApplication::processEvents();
    }

    cPathField& field() { return *win->PathField; }
    void Key(char k) { fw::test::KeyPress(*win, std::string(1, k)); }
    void Key(const std::string& k) { fw::test::KeyPress(*win, k); }
    // The text, then "/" typed after it; waits for the listing.
    void TypeSlashAfter(const std::string& text)
    {
        field().Text = text;
        Key("/");
        WaitListed();
    }
    // Waits for the folder a key asked to list to be looked at, then for its names.
    void WaitListed()
    {
        testsupport::WaitUntil([this] {
            if (field().LookingForList()) return false;
            auto w = WNDAutoComplete::OpenInstance();
            return !w || !w->LstDirChildren()->Reading();
        });
    }
    static Ref<cAutoCompleteList> List()
    {
        auto w = WNDAutoComplete::OpenInstance();
        return w ? w->LstDirChildren() : nullptr;
    }
    static Names Rows()
    {
        Names rows;
        if (auto l = List())
            for (int32_t r = 0; r < l->ListCount(); ++r) rows.push_back(l->Cell(r, 0));
        return rows;
    }
    // The field went to `path` alone; "" nowhere.
    void ExpectWentTo(const std::string& path) const
    {
        if (path.empty()) {
            EXPECT_TRUE(win->gone.empty());
            return;
        }
        ASSERT_EQ(win->gone.size(), 1u);
        ASSERT_TRUE(win->gone[0]);
        EXPECT_EQ(win->gone[0]->NativePath(), path);
    }
    static Names Sorted(Names n)
    {
        std::sort(n.begin(), n.end());
        return n;
    }

    TempDir t;
    Ref<FieldWindow> win;
    fw::URLOpener opener;
    std::vector<std::string> opened;
    bool openerAnswer = true;
};

}   // namespace

TEST_F(PathFieldTest, SlashListsTheVisibleSubfoldersByTheHiddenRules)
{
    struct Case {
        bool showInvisibles;
        Names rows;
    } cases[] = {
        // ".hidden" hides whole lines only: "hiddenness" stays; the symlink never shows.
        {false, {"Amber", "alpha", "alps", "beta", "hiddenness", "www.x", kOdd}},
        {true, {".dot", "Amber", "alpha", "alps", "beta", "hid", "hiddenness", "www.x", kOdd}},
    };
    for (const auto& c : cases) {
        MGlobals::ShowInvisibles = c.showInvisibles;
        TypeSlashAfter(t.path());
        EXPECT_TRUE(field().pAutoCompleteVisible);
        EXPECT_EQ(field().Text(), t.path() + "/");
        EXPECT_EQ(Sorted(Rows()), Sorted(c.rows)) << c.showInvisibles;
        EXPECT_EQ(List()->FileNames.size(), c.rows.size());
        Key(Keys::Escape);
        EXPECT_FALSE(field().pAutoCompleteVisible);
        EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    }
}

TEST_F(PathFieldTest, TheListSitsUnderTheFieldWithoutTakingItsFocus)
{
    TypeSlashAfter(t.path());
    auto w = WNDAutoComplete::OpenInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Top(), win->Top() + 8 + 22);
    EXPECT_EQ(w->Left(), win->Left() + 10);
    EXPECT_EQ(w->Width(), 400);
    EXPECT_EQ(w->Height(), 201);
    EXPECT_TRUE(field().HasFocus);
}

TEST_F(PathFieldTest, SlashAfterWhatHasNoSubfoldersOrNamesNothingLeavesTheListClosed)
{
    for (const std::string& text :
         {t / "file.txt", t / "beta/only", t / "nothing", std::string("relative"), std::string("")}) {
        TypeSlashAfter(text);
        EXPECT_FALSE(field().pAutoCompleteVisible) << text;
        EXPECT_FALSE(WNDAutoComplete::OpenInstance()) << text;
        EXPECT_EQ(field().Text(), text + "/");
    }
}

TEST_F(PathFieldTest, TypedLettersNarrowAndOneLeftCompletes)
{
    TypeSlashAfter(t.path());
    Key("A");   // any case
    EXPECT_EQ(Sorted(Rows()), (Names{"Amber", "alpha", "alps"}));
    EXPECT_EQ(field().Text(), t.path() + "/A");
    Key("l");
    EXPECT_EQ(Sorted(Rows()), (Names{"alpha", "alps"}));
    Key("z");   // matches nothing: an empty list stays open
    EXPECT_EQ(Rows(), Names{});
    EXPECT_TRUE(field().pAutoCompleteVisible);
    Key(Keys::Backspace);   // brings back what begins with "Al"
    EXPECT_EQ(Sorted(Rows()), (Names{"alpha", "alps"}));
    EXPECT_EQ(field().Text(), t.path() + "/Al");
    Key("p");
    Key("h");   // only "alpha" goes on: offered, the rest selected after what was typed
    EXPECT_EQ(field().Text(), t.path() + "/Alpha");
    EXPECT_TRUE(field().pAutoCompleteVisible);
    EXPECT_EQ(Rows(), Names{"alpha"});
    EXPECT_EQ(field().SelStart(), static_cast<int32_t>(fw::Len(t.path() + "/Alph")));
    EXPECT_EQ(field().SelLength(), 1);
}

TEST_F(PathFieldTest, TheOfferAndTheListFollowEveryKey)
{
    for (const char* d : {"docs", "docs/images", "docs/icons", "docs/Music"}) t.Dir(d);
    const std::string docs = t / "docs";
    struct Step {
        std::string key;
        std::string text;   // the field's text after the key
        int32_t offered;    // characters offered (selected) after what was typed
        Names rows;
    } steps[] = {
        {"i", docs + "/i", 0, {"icons", "images"}},
        {"m", docs + "/images", 4, {"images"}},
        {"a", docs + "/images", 3, {"images"}},   // the typed key goes on in the offer
        {"x", docs + "/imax", 0, {}},             // one that leaves it drops it; the list stays
        {std::string(1, Keys::Backspace), docs + "/ima", 0, {"images"}},
        {"G", docs + "/imaGes", 2, {"images"}},
        {std::string(1, Keys::Backspace), docs + "/imaG", 0, {"images"}},   // takes back the offer only
    };
    TypeSlashAfter(docs);
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(field().Text(), s.text) << s.key;
        EXPECT_EQ(field().SelLength(), s.offered) << s.key;
        EXPECT_EQ(field().SelStart(), static_cast<int32_t>(fw::Len(s.text)) - s.offered) << s.key;
        EXPECT_TRUE(field().pAutoCompleteVisible) << s.key;
        EXPECT_EQ(Sorted(Rows()), s.rows) << s.key;
    }
    Key(Keys::Tab);
    EXPECT_EQ(field().Text(), docs + "/images");
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
}

// Keys that come while a folder is still read end where the same keys typed slowly end: the
// names narrow and offer by all that was typed, and a "/" typed before them takes the one
// name its part begins.
TEST_F(PathFieldTest, KeysTypedWhileTheFolderIsReadEndAsKeysTypedSlowly)
{
    for (const char* d : {"docs", "docs/images", "docs/icons", "docs/Music"}) t.Dir(d);
    struct End {
        std::string text;
        int32_t selStart, selLength;
        Names rows;
        bool operator==(const End&) const = default;
    };
    auto end = [&] { return End{field().Text(), field().SelStart(), field().SelLength(), Sorted(Rows())}; };
    const std::string keys = "do/im";

    // One key at a time, each after the names came.
    field().Text = t.path();
    Key("/");
    WaitListed();
    for (const char ch : keys) {
        Key(std::string(1, ch));
        WaitListed();
    }
    const End slow = end();
    EXPECT_EQ(slow.text, t / "docs/images");
    EXPECT_EQ(slow.selLength, 4);
    EXPECT_EQ(slow.rows, Names{"images"});

    // The same keys queued while the top folder's read is held.
    Key(Keys::Escape);
    field().Text = t.path();
    fw::HoldWorkerAt(1);
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    for (const char ch : keys) fw::test::PostKey(*win, std::string(1, ch));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return field().Text() == t.path() + "/" + keys; }));
    EXPECT_TRUE(fw::WorkerHeld());
    fw::ReleaseWorker();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        auto l = List();
        return l && !l->Reading() && field().pcurrFolder && field().pcurrFolder->NativePath() == t / "docs";
    }));
    const End fast = end();
    EXPECT_EQ(fast.text, slow.text);
    EXPECT_EQ(fast.selStart, slow.selStart);
    EXPECT_EQ(fast.selLength, slow.selLength);
    EXPECT_EQ(fast.rows, slow.rows);
}

// Typing a path letter by letter gives that path, whatever the completion offers on the way;
// the keys that complete take the offer, spelt as the folder is.
TEST_F(PathFieldTest, CompletionNeverChangesWhatIsTyped)
{
    t.Dir("ux");
    t.Dir("ux/home");
    t.Dir("ux/hold");
    const std::string ux = t / "ux";
    struct Case {
        std::string keys;     // typed after the folder's path
        std::string text;     // the field's text after them
        std::string goesTo;   // what Return went to ("" none)
    } cases[] = {
        {"/ux/home\r", ux + "/home", ux + "/home"},
        {"/ux/hold", ux + "/hold", ""},
        {"/u/", ux + "/", ""},   // "/" takes the offer
        {"/U\r", ux, ux},        // Return takes it, spelt as the folder is
        {"/u\t", ux, ""},
        {"/uq", t / "uq", ""},   // a key that differs replaces the offer
        {"/u\b", t / "u", ""},   // Backspace removes the offered part only
        {"/ux/hom/", ux + "/home/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        if (auto w = WNDAutoComplete::OpenInstance()) w->Close();
        field().pAutoCompleteVisible = false;
        win->gone.clear();
        field().Text = t.path();
        field().SelStart = static_cast<int32_t>(fw::Len(t.path()));
        for (const char ch : c.keys) {
            const std::string k(1, ch);
            Key(k);
            if (k == "/") WaitListed();
        }
        EXPECT_EQ(field().Text(), c.text);
        ExpectWentTo(c.goesTo);
    }
}

TEST_F(PathFieldTest, ANameThatIsNotUtf8CompletesWithItsBytesAndReturnReachesIt)
{
    TypeSlashAfter(t.path());
    const Names rows = Rows();
    const auto odd = std::find(rows.begin(), rows.end(), kOdd);
    ASSERT_NE(odd, rows.end());
    List()->ListIndex = static_cast<int32_t>(odd - rows.begin());
    Key(Keys::Return);
    EXPECT_EQ(field().Text(), t.path() + "/" + kOdd);
    EXPECT_TRUE(win->gone.empty());
    Key(Keys::Return);
    ASSERT_EQ(win->gone.size(), 1u);
    ASSERT_TRUE(win->gone[0]);
    EXPECT_EQ(win->gone[0]->NativePath(), t / kOdd);
    EXPECT_TRUE(win->gone[0]->Directory());
}

TEST_F(PathFieldTest, ArrowsMoveTheSelectionWithinTheRows)
{
    TypeSlashAfter(t.path());
    Key("a");
    auto l = List();
    ASSERT_EQ(l->ListCount(), 3);
    struct Step {
        char key;
        int32_t selected;
    } steps[] = {
        {Keys::Up, -1},                                      // nothing selected: Up does nothing
        {Keys::Down, 0},                                     // the first row
        {Keys::Up, 0},                                       // stays on the first
        {Keys::Down, 1}, {Keys::Down, 2}, {Keys::Down, 2},   // stays on the last
        {Keys::Up, 1},
    };
    for (const auto& s : steps) {
        const std::string before = field().Text();
        Key(s.key);
        EXPECT_EQ(l->ListIndex(), s.selected) << int(s.key);
        EXPECT_EQ(field().Text(), before) << "arrows are taken by the list";
    }
}

TEST_F(PathFieldTest, TabAndRightCompleteWithTheFirstRowWhateverIsSelected)
{
    for (char k : {Keys::Tab, Keys::Right}) {
        TypeSlashAfter(t.path());
        Key("a");
        const std::string first = List()->Cell(0, 0);
        List()->ListIndex = 2;
        Key(k);
        EXPECT_EQ(field().Text(), t.path() + "/" + first) << int(k);
        EXPECT_FALSE(field().pAutoCompleteVisible);
    }
}

TEST_F(PathFieldTest, AClickOnARowCompletesWithItsName)
{
    TypeSlashAfter(t.path());
    auto w = WNDAutoComplete::OpenInstance();
    const std::string second = List()->Cell(1, 0);
    const int32_t h = List()->RowHeight();
    fw::test::Click(*w, 40, h + h / 2);
    EXPECT_EQ(field().Text(), t.path() + "/" + second);
    EXPECT_FALSE(field().pAutoCompleteVisible);
    QCoreApplication::processEvents();
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
}

TEST_F(PathFieldTest, ReturnWithTheListOpenCompletesTheSelectionOrGoesToTheTypedItem)
{
    TypeSlashAfter(t / "alpha");
    List()->ListIndex = 0;
    Key(Keys::Return);
    EXPECT_EQ(field().Text(), t / "alpha/inner");
    EXPECT_TRUE(win->gone.empty());
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());

    TypeSlashAfter(t.path());
    Key(Keys::Enter);
    ASSERT_EQ(win->gone.size(), 1u);
    EXPECT_EQ(win->gone[0]->NativePath(), t.path()) << "the text before the key, less the slash";
    EXPECT_FALSE(field().pAutoCompleteVisible);
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
}

TEST_F(PathFieldTest, BackspaceOverASlashListsThatFolder)
{
    field().Text = t / "beta/";
    Key(Keys::Backspace);
    WaitListed();
    EXPECT_EQ(field().Text(), t / "beta");
    EXPECT_EQ(Rows(), Names{"only"});
    EXPECT_TRUE(field().pAutoCompleteVisible);
}

TEST_F(PathFieldTest, ReturnWithoutTheList)
{
    struct Case {
        std::string text;
        std::string goesTo;   // "" none; "-" nil
        std::string url;      // handed to the opener
        int32_t beeps;
        bool told = false;   // the user is told the path names nothing
    } cases[] = {
        {t / "alpha", t / "alpha", "", 0},
        {t / "file.txt", t / "file.txt", "", 0},
        {t / "www.x", t / "www.x", "", 0},                       // a path, never a web address
        {t / "nothing/here", t / "nothing/here", "", 0, true},   // names nothing: the window ignores it
        {"alpha", "-", "", 0, true},                             // not absolute: names nothing
        {"", "-", "", 0},
        {"http://example.org/a", "", "http://example.org/a", 0},
        {"HTTPS://example.org", "", "HTTPS://example.org", 0},
        {"www.example.org", "", "http://www.example.org", 0},
        {"go.www.example.org", "", "http://go.www.example.org", 0},
        {"file:///etc/passwd", "", "", 1},
        {"ftp://example.org", "", "", 1},
        {"data://x", "", "", 1},
        {"javascript://x", "-", "", 0, true},   // "://" past the first 10 characters: not an address
        {"~", t.path(), "", 0},                 // "~" is the home folder, here the fixture
        {"~/alpha", t / "alpha", "", 0},
        {"~/www.x", t / "www.x", "", 0},             // under "~" a path too
        {"~/nothing", t / "nothing", "", 0, true},   // said as typed
        {"~nobody", "-", "", 0, true},               // another user's home is not read
        {"trovex", "", "", 0},                       // the puzzle's word opens nothing else
        {"TroVex", "", "", 0},
    };
    testfs::ScopedEnv home("HOME", t.path());
    int32_t puzzles = 0;
    testsupport::NullBrowserHost host;
    testsupport::HostRegistration registered(host);
    host.openers().puzzle = [&] { ++puzzles; };
    for (const auto& c : cases) {
        testfs::DialogRecorder dialogs;
        win->gone.clear();
        opened.clear();
        const int32_t beeps = fw::BeepCount();
        field().Text = c.text;
        Key(Keys::Return);
        EXPECT_EQ(field().Text(), c.text);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps) << c.text;
        EXPECT_EQ(opened, c.url.empty() ? Names{} : Names{c.url}) << c.text;
        if (c.told) {
            ASSERT_EQ(dialogs.texts.size(), 1u) << c.text;
            EXPECT_NE(dialogs.texts[0].find("no file or folder at \"" + c.text + "\""), std::string::npos)
                << dialogs.texts[0];
        } else {
            EXPECT_TRUE(dialogs.texts.empty()) << c.text;
        }
        if (c.goesTo.empty()) {
            EXPECT_TRUE(win->gone.empty()) << c.text;
        } else {
            ASSERT_EQ(win->gone.size(), 1u) << c.text;
            if (c.goesTo == "-") {
                EXPECT_FALSE(win->gone[0]) << c.text;
            } else {
                ASSERT_TRUE(win->gone[0]) << c.text;
                EXPECT_EQ(win->gone[0]->NativePath(), c.goesTo);
            }
        }
    }
    EXPECT_EQ(puzzles, 2);

    openerAnswer = false;   // an opener that refuses beeps too
    const int32_t beeps = fw::BeepCount();
    field().Text = "https://example.org";
    Key(Keys::Return);
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_EQ(field().Text(), "https://example.org");
}

// Typed at the start, "~" is the home folder for the completion too: "~/" lists it, and what the
// completion writes stays under "~" as the user typed it.
TEST_F(PathFieldTest, ATildeCompletesInTheHomeFolder)
{
    testfs::ScopedEnv home("HOME", t.path());
    testfs::DialogRecorder dialogs;
    field().Text = "";
    Key("~");
    Key("/");
    WaitListed();
    EXPECT_TRUE(field().pAutoCompleteVisible);
    EXPECT_EQ(Sorted(Rows()), Sorted({"Amber", "alpha", "alps", "beta", "hiddenness", "www.x", kOdd}));
    for (const char* k : {"a", "l", "p", "h"}) Key(k);
    EXPECT_EQ(field().Text(), "~/alpha");
    EXPECT_EQ(field().SelLength(), 1);
    Key("/");   // takes the offer and lists that folder, whose one name is offered
    WaitListed();
    EXPECT_EQ(field().Text(), "~/alpha/inner");
    EXPECT_EQ(field().SelLength(), 5);
    EXPECT_EQ(Rows(), Names{"inner"});
    Key(Keys::Tab);
    EXPECT_EQ(field().Text(), "~/alpha/inner");
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    Key(Keys::Return);
    ASSERT_EQ(win->gone.size(), 1u);
    ASSERT_TRUE(win->gone[0]);
    EXPECT_EQ(win->gone[0]->NativePath(), t / "alpha/inner");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST_F(PathFieldTest, WithoutAquaTheKeysOnlyEdit)
{
    CarbonModule::IsOSX = false;
    field().Text = t.path();
    Key("/");
    Key(Keys::Return);
    CarbonModule::IsOSX = true;
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    EXPECT_TRUE(win->gone.empty());
    EXPECT_EQ(field().Text(), t.path() + "/");
}

TEST_F(PathFieldTest, ADroppedFolderSetsTheTextAndAFileDoesNot)
{
    TypeSlashAfter(t.path());
    auto drag = fw::New<fw::DragItem>(0, 0, 16, 16);
    drag->FolderItem = t.Item("file.txt");
    fw::test::DropAt(*win, 50, 15, drag);
    EXPECT_EQ(field().Text(), t.path() + "/");
    EXPECT_FALSE(WNDAutoComplete::OpenInstance()) << "the list lacked the focus";

    drag->FolderItem = t.Item("beta");
    fw::test::DropAt(*win, 50, 15, drag);
    EXPECT_EQ(field().Text(), t / "beta");
    EXPECT_TRUE(win->gone.empty()) << "a drop never navigates";
}

TEST_F(PathFieldTest, SnapBackKeepsTheLastFolderThatExists)
{
    EXPECT_FALSE(field().GetSnapBack());
    field().SetSnapBack(t.Item("alpha"));
    field().SetSnapBack(t.Item("nothing"));
    field().SetSnapBack(nullptr);
    ASSERT_TRUE(field().GetSnapBack());
    EXPECT_EQ(field().GetSnapBack()->NativePath(), t / "alpha");
    ASSERT_EQ(::rename((t / "alpha").c_str(), (t / "renamed").c_str()), 0);
    ASSERT_TRUE(field().GetSnapBack());
    EXPECT_EQ(field().GetSnapBack()->NativePath(), t / "renamed") << "the record follows the folder";
}

TEST_F(PathFieldTest, KeysAndPaintsGoOnWhileTheListingIsHeld)
{
    fw::HoldWorkerAt(1);
    field().Text = t.path();
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    ASSERT_TRUE(List());
    EXPECT_TRUE(List()->Reading());

    // Typed while the folder is read: reaches the field and narrows the answer later.
    fw::test::PostKey(*win, "a");
    fw::test::PostKey(*win, "l");
    const int32_t paints = win->paints;
    win->Refresh();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return field().Text() == t.path() + "/al" && win->paints > paints; }));
    EXPECT_TRUE(fw::WorkerHeld());

    fw::ReleaseWorker();
    WaitListed();
    EXPECT_EQ(Sorted(Rows()), (Names{"alpha", "alps"}));
    EXPECT_EQ(List()->FileNames.size(), 7u);
}

TEST_F(PathFieldTest, EscapeWhileTheListingIsHeldDropsItsAnswer)
{
    fw::HoldWorkerAt(1);
    field().Text = t.path();
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    fw::test::PostKey(*win, std::string(1, Keys::Escape));
    ASSERT_TRUE(testsupport::WaitUntil([] { return !WNDAutoComplete::OpenInstance(); }));
    EXPECT_FALSE(field().pAutoCompleteVisible);
    fw::ReleaseWorker();
    testsupport::RunEventsFor(50);
    EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    EXPECT_FALSE(field().pAutoCompleteVisible);
}

TEST_F(PathFieldTest, AnAnswerForAClosedListLeavesTheNewListOpen)
{
    fw::HoldWorkerAt(1);
    field().Text = t / "alpha/inner";   // no subfolders: its answer would close a list
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    Key(Keys::Escape);
    TypeSlashAfter(t / "beta");
    ASSERT_EQ(Rows(), Names{"only"});
    fw::ReleaseWorker();
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(field().pAutoCompleteVisible);
    EXPECT_EQ(Rows(), Names{"only"});
}

TEST_F(PathFieldTest, ANewerSlashDropsTheOlderAnswer)
{
    fw::HoldWorkerAt(1);
    field().Text = t.path();
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    // While the top folder is held, "beta" is typed and listed.
    field().Text = t / "beta";
    Key("/");
    fw::ReleaseWorker();
    WaitListed();
    testsupport::RunEventsFor(50);
    EXPECT_EQ(Rows(), Names{"only"});
    EXPECT_EQ(field().pcurrFolder->NativePath(), t / "beta");
}

TEST_F(PathFieldTest, AFolderGoneWhileReadLeavesTheListEmptyAndOpen)
{
    fw::HoldWorkerAt(1);
    field().Text = t / "beta";
    Key("/");
    ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    ASSERT_EQ(::rmdir((t / "beta/only").c_str()), 0);
    ASSERT_EQ(::rmdir((t / "beta").c_str()), 0);
    fw::ReleaseWorker();
    WaitListed();
    ASSERT_TRUE(List());
    EXPECT_EQ(Rows(), Names{});
    EXPECT_TRUE(field().pAutoCompleteVisible);
}

// A typed path on a disk that does not answer holds up neither the keys nor the window: each key
// that looks at what was typed reads its status on a worker, and what follows (the names, the
// offer, Tab, Return, a drop) reads nothing of it on the window's thread.
TEST_F(PathFieldTest, TheKeysReadTheTypedPathOnAWorker)
{
    testfs::ScopedEnv home("HOME", t.path());
    struct Case {
        std::string text;   // the field's text before the keys
        std::string keys;   // typed one by one; the names are awaited after each "/" and Backspace
        std::string held;   // the path whose status read waits until the window sees it held
        std::string after;
        Names rows;           // the completion list's rows after ({} closed)
        std::string goesTo;   // what Return went to ("" none)
        bool told = false;    // the user is told the path names nothing
    } cases[] = {
        {t / "alpha", "/", t / "alpha", t / "alpha/inner", {"inner"}, ""},   // its one name offered
        {t / "beta/", "\b", t / "beta", t / "beta", {"only"}, ""},
        {"~", "/", t.path(), "~/", {"Amber", "alpha", "alps", "beta", "hiddenness", "www.x", kOdd}, ""},
        {t.path(), "/be\t", t.path(), t / "beta", {}, ""},
        {t.path(), "/be/", t / "beta", t / "beta/only", {"only"}, ""},
        {t / "alpha", "\r", t / "alpha", t / "alpha", {}, t / "alpha"},
        {t / "nothing", "\r", t / "nothing", t / "nothing", {}, t / "nothing", true},
        {t.path(), "/al\r", t / "al", t / "al", {}, t / "al", true},   // the list open, nothing chosen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " then " + c.keys);
        if (auto w = WNDAutoComplete::OpenInstance()) w->Close();
        field().pAutoCompleteVisible = false;
        win->gone.clear();
        testfs::DialogRecorder dialogs;
        field().Text = c.text;
        field().SelStart = static_cast<int32_t>(fw::Len(c.text));
        testsupport::StatWatch watch(c.held);
        EXPECT_TRUE(watch.ActWhileHeld([&] {
            for (const char ch : c.keys) {
                Key(std::string(1, ch));
                if (ch == '/' || ch == Keys::Backspace) WaitListed();
            }
        })) << "no worker read the status of "
            << c.held;
        for (const std::string& path : watch.OnWindowThread())
            EXPECT_NE(path.compare(0, c.held.size(), c.held), 0) << "the window's thread read " << path;
        EXPECT_EQ(field().Text(), c.after);
        EXPECT_EQ(Sorted(Rows()), Sorted(c.rows));
        EXPECT_EQ(field().pAutoCompleteVisible, !c.rows.empty());
        ExpectWentTo(c.goesTo);
        EXPECT_EQ(dialogs.texts.size(), c.told ? 1u : 0u) << dialogs.All();
    }
}

// A "/" whose folder's status the disk holds leaves the keys going: each is in the field at once,
// and the folder's list opens when the disk answers, narrowed and offering by what was typed
// since. Return, Escape, or the window showing another folder meanwhile, leave it closed.
TEST_F(PathFieldTest, KeysGoOnWhileTheTypedFolderIsLookedAt)
{
    testfs::DialogRecorder dialogs;
    struct Case {
        const char* name;
        std::string keys;                  // typed after alpha's path, each while alpha is held
        std::function<void()> meanwhile;   // then, still held
        std::string text;                  // the field's text once alpha answered
        int32_t offered;                   // characters offered (selected) at its end
        Names rows;                        // {} closed
        std::string goesTo;                // what Return went to ("" none)
    } cases[] = {
        {"letters", "/i", nullptr, t / "alpha/inner", 4, {"inner"}, ""},
        {"Escape", std::string("/i") + Keys::Escape, nullptr, t / "alpha/i", 0, {}, ""},
        {"Return", "/i", [&] { Key(Keys::Return); }, t / "alpha/i", 0, {}, t / "alpha/i"},
        {"another folder shown", "/i", [&] { field().Text = t / "beta"; }, t / "beta", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (auto w = WNDAutoComplete::OpenInstance()) w->Close();
        field().pAutoCompleteVisible = false;
        win->gone.clear();
        field().Text = t / "alpha";
        testsupport::StatWatch watch(t / "alpha");
        testsupport::HeldKeys keys(watch);
        std::string typed = t / "alpha";
        for (const char ch : c.keys) {
            ASSERT_TRUE(keys.Press(*win, std::string(1, ch))) << "the key " << int(ch) << " waited";
            if (ch != Keys::Escape) typed += ch;
            EXPECT_EQ(field().Text(), typed);
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); })) << "alpha is looked at";
        EXPECT_FALSE(WNDAutoComplete::OpenInstance()) << "no list before the disk answers";
        if (c.meanwhile) c.meanwhile();
        ExpectWentTo(c.goesTo);
        watch.LetGo();
        WaitListed();
        testsupport::RunEventsFor(20);
        EXPECT_EQ(field().Text(), c.text);
        EXPECT_EQ(field().SelLength(), c.offered);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(field().pAutoCompleteVisible, !c.rows.empty());
        ExpectWentTo(c.goesTo);
    }
}

// A key typed over a selection replaces it: a "/" lists the folder that the text before the
// selection names, when nothing follows it.
TEST_F(PathFieldTest, ASlashOverASelectionListsWhatTheTextBeforeItNames)
{
    const auto len = [](const std::string& s) { return static_cast<int32_t>(fw::Len(s)); };
    struct Case {
        std::string text;
        int32_t selStart, selLength;
        std::string after;   // once the names came
        Names rows;
    } cases[] = {
        {t / "alpha", 0, len(t / "alpha"), "/", {}},                           // all of it replaced
        {t / "alphaXYZ", len(t / "alpha"), 3, t / "alpha/inner", {"inner"}},   // the end replaced: its one name offered
        {t / "alphaXYZ", len(t / "alpha"), 0, t / "alpha/XYZ", {}},            // the caret within
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.selStart));
        if (auto w = WNDAutoComplete::OpenInstance()) w->Close();
        field().pAutoCompleteVisible = false;
        field().Text = c.text;
        field().SelStart = c.selStart;
        field().SelLength = c.selLength;
        Key("/");
        WaitListed();
        EXPECT_EQ(field().Text(), c.after);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(field().pAutoCompleteVisible, !c.rows.empty());
    }
}

TEST_F(PathFieldTest, ADroppedItemIsLookedAtOnAWorker)
{
    struct Case {
        std::string name;
        std::string after;
    } cases[] = {{"beta", t / "beta"}, {"file.txt", "kept"}};
    for (const auto& c : cases) {
        field().Text = "kept";
        auto drag = fw::New<fw::DragItem>(0, 0, 16, 16);
        drag->FolderItem = t.Item(c.name);
        testsupport::StatWatch watch(t / c.name);
        EXPECT_TRUE(watch.ActWhileHeld([&] { fw::test::DropAt(*win, 50, 15, drag); })) << c.name;
        EXPECT_EQ(field().Text(), c.after);
    }
}

// The snap-back folder is looked at on a worker; asking for it waits for that answer, and of two
// folders marked the newer one that exists is kept whichever answered first.
TEST_F(PathFieldTest, SnapBackLooksAtItsFolderOnAWorker)
{
    testsupport::StatWatch watch(t / "alpha");
    field().SetSnapBack(t.Item("alpha"));
    Ref<fw::FolderItem> kept;
    EXPECT_TRUE(watch.ActWhileHeld([&] { kept = field().GetSnapBack(); }));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->NativePath(), t / "alpha");

    testsupport::StatWatch again(t / "alpha");
    field().SetSnapBack(t.Item("beta"));
    field().SetSnapBack(t.Item("alpha"));   // held until the window asks
    field().SetSnapBack(t.Item("nothing"));
    EXPECT_TRUE(again.ActWhileHeld([&] { kept = field().GetSnapBack(); }));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->NativePath(), t / "alpha");
    for (const std::string& path : again.OnWindowThread()) EXPECT_EQ(path.find(t.path()), std::string::npos) << path;
}

TEST(PathFieldDemo, CompletionListUnderTheFieldAndShelfLinks)
{
    MGlobals::ShowInvisibles = false;
    TempDir t;
    for (const char* d : {"Applications", "Archive & Old", "Documents", "Downloads", ".config", "Music", "Pictures",
                          "\xff"
                          "raw name",
                          "Projects"})
        t.Dir(d);
    t.File("notes.txt");
    t.Dir("A folder with a name far too long for a link");
    t.Dir("Gone soon");

    auto win = fw::New<FieldWindow>();
    win->AddLink(t.Item("Documents"));
    win->AddLink(t.Item("A folder with a name far too long for a link"));
    win->AddLink(t.Item("Gone soon"));
    ASSERT_EQ(::rmdir((t / "Gone soon").c_str()), 0);
    win->FileLink[2]->Setup();
    for (auto& l : win->FileLink) l->Render();

    win->PathField->SetFocus();
    win->PathField->Text = t.path();
    fw::test::KeyPress(*win, "/");
    fw::test::KeyPress(*win, "D");
    ASSERT_TRUE(testsupport::WaitUntil([] {
        auto w = WNDAutoComplete::OpenInstance();
        return w && !w->LstDirChildren()->Reading();
    }));
    auto list = WNDAutoComplete::OpenInstance();
    ASSERT_EQ(list->LstDirChildren()->ListCount(), 2) << "Documents and Downloads";
    fw::test::KeyPress(*win, std::string(1, Keys::Backspace));   // all of them again
    ASSERT_EQ(list->LstDirChildren()->ListCount(), 9);
    list->LstDirChildren()->ListIndex = 2;

    // The completion window is a window of its own: drawn onto the shot where it stands.
    QImage shot = fw::test::Render(*win);
    const QImage popup = fw::test::Render(*list);
    {
        QPainter p(&shot);
        p.drawImage(list->Left() - win->Left(), list->Top() - win->Top() + (shot.height() - win->Height()), popup);
    }
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/../pathfield_demo.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    EXPECT_EQ(win->FileLink[2]->Caption, "Gone soon");
    // The link whose folder went keeps its caption on screen.
    const int32_t top = shot.height() - win->Height();
    bool ink = false;
    for (int x = 270 + 24; x < 270 + 126; ++x)
        for (int y = top + 270; y < top + 290; ++y) ink |= qGray(shot.pixel(x, y)) < 110;
    EXPECT_TRUE(ink);

    // Mid-completion: what was typed, and the rest of the one name left, selected.
    list->Close();
    win->PathField->pAutoCompleteVisible = false;
    win->PathField->Text = t.path();
    win->PathField->SelStart = static_cast<int32_t>(fw::Len(t.path()));
    fw::test::KeyPress(*win, "/");
    ASSERT_TRUE(testsupport::WaitUntil([] {
        auto w = WNDAutoComplete::OpenInstance();
        return w && !w->LstDirChildren()->Reading();
    }));
    fw::test::KeyPress(*win, "P");
    fw::test::KeyPress(*win, "r");
    EXPECT_EQ(win->PathField->Text(), t / "Projects");
    EXPECT_EQ(win->PathField->SelLength(), 6);
    const std::string offerPath = QCoreApplication::applicationDirPath().toStdString() + "/../pathfield_offer.png";
    ASSERT_TRUE(fw::test::Render(*win).save(QString::fromStdString(offerPath)));
    ASSERT_TRUE(WNDAutoComplete::OpenInstance()) << "the list stays on the offered name";
    WNDAutoComplete::OpenInstance()->Close();
    win->Close();
}

// The worker that reads a snap-back folder lets go of its ask before the answer it posted is
// taken in: the field then holds the last reference to the ask it settles.
TEST_F(PathFieldTest, SnapBackIsSettledAfterItsWorkerLetGo)
{
    // Workers that earlier work left waiting go first: the one waiting next is the reader.
    fw::AwaitWorkerThreads(std::chrono::seconds(5));
    field().SetSnapBack(t.Item("alpha"));
    // No events meanwhile, so the answer stays queued until the worker has let go.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fw::WorkersWaitingForWork() == 0 && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
    ASSERT_GT(fw::WorkersWaitingForWork(), 0);
    QCoreApplication::sendPostedEvents();
    const Ref<fw::FolderItem> back = field().GetSnapBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NativePath(), t / "alpha");
}
