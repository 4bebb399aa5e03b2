/*
 * Drives the preferences window's theme list and its five colour wells, then checks what a Save
 * leaves in the preferences and in the open browser windows. A theme is stored as a pair, a name
 * string and a binary record of four bytes a colour. Selecting a row fills the wells from its
 * record, while colours changed in the wells reach a record only at a commit. A typical test
 * stores themes, opens the window, works its controls, saves, and compares Stored() after a
 * restart. List rows count from 0, theme numbers from 1, and -1 means the built-in colours.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/Appearance.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"

namespace {

using fw::Ref;
using prefswindowtest::OpenBrowser;
using prefswindowtest::PrefsTest;
namespace K = PreferenceKeys;

fw::Color C(uint32_t rgb) { return fw::Color::FromValue(rgb); }

// The colours go in the order of WellColours(): text, even rows, odd rows, highlight, selected
// text. Each takes four bytes, a zero and then red, green and blue, so 0x010203 becomes 00 01 02
// 03 and a whole record is 20 bytes.
std::string Record(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    return ThemeRecord::Encode({C(a), C(b), C(c), C(d), C(e)});
}

fw::Ref<TransportableArray> Theme(const std::string& name, const std::string& record)
{
    auto t = fw::New<TransportableArray>();
    t->Append(fw::New<TransportableString>(name));
    t->Append(fw::New<TransportableBinary>(record));
    return t;
}

// The stored theme set as (name, record) pairs.
std::vector<std::pair<std::string, std::string>> Stored()
{
    std::vector<std::pair<std::string, std::string>> out;
    auto set = K::ThemeSet();
    // An absent set and an empty one both give an empty list, so a test that cares about the
    // difference must also look at K::ThemeSet() itself.
    if (!set) return out;
    // Each entry is taken to be a string followed by a binary, so the set has to be well formed,
    // as it is after a Save.
    for (int64_t i = 0; i < set->MyThemes.Count(); ++i)
        out.emplace_back(set->MyThemes[i]->Item(0).As<TransportableString>()->Value,
                         set->MyThemes[i]->Item(1).As<TransportableBinary>()->Value);
    return out;
}

// Column 0 of the list holds the name, column 1 the bytes of the record.
std::vector<std::string> Names(PrefsWND& w)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < w.LstThemes()->ListCount(); ++i) names.push_back(w.LstThemes()->Cell(i, 0));
    return names;
}

// The order is that of the colours in a record, which lets a test compare the result with a
// decoded record directly.
std::vector<fw::Color> WellColours(PrefsWND& w)
{
    return {w.ColorText()->GetColor(), w.ColorEvenRows()->GetColor(), w.ColorOddRows()->GetColor(),
            w.ColorHighlight()->GetColor(), w.ColorSelectedText()->GetColor()};
}

bool WellsEnabled(PrefsWND& w)
{
    return w.ColorText()->Enabled() && w.ColorEvenRows()->Enabled() && w.ColorOddRows()->Enabled() &&
           w.ColorHighlight()->Enabled() && w.ColorSelectedText()->Enabled();
}

// Touches the wells alone. The selected row keeps its old record until something commits it, and
// the cases below turn on that gap.
void PaintWells(PrefsWND& w, uint32_t rgb)
{
    for (const auto& well :
         {w.ColorText(), w.ColorEvenRows(), w.ColorOddRows(), w.ColorHighlight(), w.ColorSelectedText()})
        well->SetColor(C(rgb));
}

// The five colours differ within each record, so a commit that mixed up two wells would show.
const std::string kA = Record(0x010203, 0x111111, 0x222222, 0x333333, 0x444444);
const std::string kB = Record(0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE);
const std::string kC = Record(0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00, 0x00FFFF);

class ThemeEditorTest : public PrefsTest {
protected:
    // Entries keep the order given: themes[0] becomes list row 0 and theme number 1.
    void StoreThemes(const std::vector<std::pair<std::string, std::string>>& themes)
    {
        StartWith([&] {
            auto set = fw::New<TransportableThemes>();
            for (const auto& [name, record] : themes) set->MyThemes.Append(Theme(name, record));
            K::ThemeSet.Set(set);
        });
    }
    // Themes A, B and C stored, C the selected one; a browser window "back" on B, and in
    // front of it "front" on C.
    void ThreeThemesAndTwoWindows(testsupport::RecordingHost& host)
    {
        StoreThemes({{"A", kA}, {"B", kB}, {"C", kC}});
        // 3 is C, since the stored selection counts from 1, as do the theme numbers passed to
        // OpenBrowser().
        K::SelectedTheme.Set(3);
        OpenBrowser(host, "back", 2);
        OpenBrowser(host, "front", 3);
    }
};

TEST_F(ThemeEditorTest, WithNoThemesTheWellsShowTheDefaultsAndAddMakesTheFirstTheme)
{
    Ref<PrefsWND> w = PrefsWND::Instance();
    // The highlight is asked for at run time because Appearance supplies it; the other four
    // defaults are fixed.
    const std::vector<fw::Color> defaults = {C(0x000000), C(0xFFFFFF), C(0xFFFFFF), Appearance::GetHighlightColor(),
                                             C(0xFFFFFF)};
    EXPECT_EQ(w->LstThemes()->ListCount(), 0);
    EXPECT_EQ(w->LstThemes()->ListIndex(), -1);
    EXPECT_FALSE(WellsEnabled(*w));
    EXPECT_EQ(WellColours(*w), defaults);

    w->BtnAddRemove_Add();
    // The number is the count of rows before the add plus one: 0 + 1 here, 2 + 1 in the cases of
    // the next test.
    EXPECT_EQ(Names(*w), std::vector<std::string>{"New Flavor 1"});
    EXPECT_EQ(w->LstThemes()->ListIndex(), 0);
    EXPECT_TRUE(WellsEnabled(*w));
    // Add leaves the name of the new row open for editing, which is why the cases below call
    // EndEditing() before they go on.
    EXPECT_TRUE(w->LstThemes()->IsEditing());
    EXPECT_EQ(w->LstThemes()->EditRow(), 0);
    EXPECT_EQ(w->LstThemes()->EditColumn(), 0);
    ThemeRecord::Colours c;
    // An ASSERT, since the colours in c mean nothing to compare when the decode fails.
    ASSERT_TRUE(ThemeRecord::Decode(w->LstThemes()->Cell(0, 1), c));
    EXPECT_EQ(std::vector<fw::Color>(c.begin(), c.end()), defaults);
}

TEST_F(ThemeEditorTest, TheEditorsCasesCommitOnlyWhereTheyShould)
{
    // act works on the open window and must end by closing it, through Save or Cancel; saved is
    // what Stored() must give after the restart.
    struct Case {
        std::string name;
        std::function<void(PrefsWND&)> act;
        std::vector<std::pair<std::string, std::string>> saved;
    };
    const std::string n1 = "New Flavor 3";
    const std::string painted = Record(0x123456, 0x123456, 0x123456, 0x123456, 0x123456);
    // What the wells hold while no row is selected, and so what Add puts in a new record then.
    const std::string defaults =
        ThemeRecord::Encode({C(0x000000), C(0xFFFFFF), C(0xFFFFFF), Appearance::GetHighlightColor(), C(0xFFFFFF)});
    const std::vector<Case> cases = {
        {"another selection commits the one left",
         [&](PrefsWND& w) {
             w.LstThemes()->ListIndex = 0;
             PaintWells(w, 0x123456);
             w.LstThemes()->ListIndex = 1;
             // The change of selection alone has rewritten row 0, before any Save, and the wells
             // have moved on to B.
             EXPECT_EQ(w.LstThemes()->Cell(0, 1), painted);
             EXPECT_EQ(w.ColorText()->GetColor(), C(0xAAAAAA));
             w.PushButton5()->Push();
         },
         {{"A", kA}, {"B", kB}}},   // Cancel drops it all
        {"Save commits the selected theme",
         [](PrefsWND& w) {
             w.LstThemes()->ListIndex = 1;
             PaintWells(w, 0x123456);
             w.p4()->Push();
         },
         {{"A", kA}, {"B", painted}}},
        {"selection change then Save",
         [](PrefsWND& w) {
             w.LstThemes()->ListIndex = 0;
             PaintWells(w, 0x123456);
             // The wells show B by the time of the Save, so the painted colours can reach A only
             // through the commit made here.
             w.LstThemes()->ListIndex = 1;
             w.p4()->Push();
         },
         {{"A", painted}, {"B", kB}}},
        {"Add takes the wells' colours and commits nothing",
         [&](PrefsWND& w) {
             w.LstThemes()->ListIndex = 0;
             PaintWells(w, 0x123456);
             // The new row is selected without a commit of row 0: A keeps kA, and the painted
             // colours end up in the new theme alone.
             w.BtnAddRemove_Add();
             w.LstThemes()->EndEditing();
             w.p4()->Push();
         },
         {{"A", kA}, {"B", kB}, {n1, painted}}},
        {"the end of a name edit commits",
         [&](PrefsWND& w) {
             w.LstThemes()->ListIndex = 0;
             PaintWells(w, 0x123456);
             // The name is not changed; closing the edit is enough to commit the colours.
             w.LstThemes()->EditCell(0, 0);
             w.LstThemes()->EndEditing();
             EXPECT_EQ(w.LstThemes()->Cell(0, 1), painted);
             w.p4()->Push();
         },
         {{"A", painted}, {"B", kB}}},
        {"remove with nothing selected does nothing",
         [](PrefsWND& w) {
             // No row is selected when the window opens, so nothing has to be cleared first.
             w.BtnAddRemove_Remove();
             w.p4()->Push();
         },
         {{"A", kA}, {"B", kB}}},
        {"remove drops the theme with its uncommitted colours",
         [](PrefsWND& w) {
             w.LstThemes()->ListIndex = 0;
             PaintWells(w, 0x123456);
             // The painted colours must go with the row. Were they committed to the row that moves
             // up, B would be saved with 0x123456.
             w.BtnAddRemove_Remove();
             w.p4()->Push();
         },
         {{"B", kB}}},
        {"names repeat after a removal",
         [&](PrefsWND& w) {
             // With nothing selected the wells hold the defaults, and the third row takes them.
             w.BtnAddRemove_Add();
             w.LstThemes()->EndEditing();
             // Fills the wells with kA, and they still hold it after the removal.
             w.LstThemes()->ListIndex = 0;
             w.BtnAddRemove_Remove();
             // Two rows are left, B and the earlier addition, so the name is again built from 2 +
             // 1. The record is kA, taken from the wells.
             w.BtnAddRemove_Add();
             w.LstThemes()->EndEditing();
             EXPECT_EQ(Names(w), (std::vector<std::string>{"B", n1, n1}));
             w.p4()->Push();
         },
         {{"B", kB}, {n1, defaults}, {n1, kA}}},
        {"removing every theme stores an empty set",
         [](PrefsWND& w) {
             // Row 0 both times: once A is gone, B has moved up into its place.
             for (int i = 0; i < 2; ++i) {
                 w.LstThemes()->ListIndex = 0;
                 w.BtnAddRemove_Remove();
             }
             w.p4()->Push();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored afresh for each case, because the case before may have changed the set.
        StoreThemes({{"A", kA}, {"B", kB}});
        Ref<PrefsWND> w = PrefsWND::Instance();
        c.act(*w);
        EXPECT_FALSE(w->IsOpen());
        Restart();
        EXPECT_EQ(Stored(), c.saved);
        // Stored() is empty for an absent set too, so the last case needs this to show that a set
        // with no entries was saved.
        ASSERT_TRUE(K::ThemeSet());
    }
}

TEST_F(ThemeEditorTest, NamesAndRecordsOfAnyBytesComeBackAfterARestart)
{
    // Rows 0 and 4 go through the wells, which keep each colour's first byte 0; the others
    // are never selected and keep every byte.
    const std::string record =
        std::string("\0\xff\0\xff", 4) + std::string(12, '\0') + std::string("\0\xff\xff\xff", 4);
    // The length is given because a plain C string would end at its first zero byte. Each colour
    // of raw starts with 0xFF, which a pass through the wells would turn into 0, so raw must stay
    // in a row that is never selected.
    std::string raw;
    for (int i = 0; i < 5; ++i) raw += std::string("\xff\0\xff\0", 4);
    // The names include an empty one, a repeat, bytes that are not UTF-8, and markup. The length
    // 12 takes in the closing zero of the literal (4 + 2 + 5 characters, then the zero), so that
    // name ends in a NUL byte.
    const std::vector<std::pair<std::string, std::string>> themes = {{"", record},
                                                                     {"Dup", raw},
                                                                     {"Dup", kB},
                                                                     {std::string("bad \xff\xfe utf8", 12), kC},
                                                                     {std::string(255, 'n'), record},
                                                                     {"<b>&amp;</b>", kA}};
    StoreThemes(themes);
    Ref<PrefsWND> w = PrefsWND::Instance();
    ASSERT_EQ(w->LstThemes()->ListCount(), static_cast<int32_t>(themes.size()));
    for (size_t i = 0; i < themes.size(); ++i) {
        EXPECT_EQ(w->LstThemes()->Cell(static_cast<int32_t>(i), 0), themes[i].first);
        EXPECT_EQ(w->LstThemes()->Cell(static_cast<int32_t>(i), 1), themes[i].second);
    }
    // Through the selection and back: a record is rewritten from the wells it filled.
    w->LstThemes()->ListIndex = 0;
    // Commits row 0 and loads row 4, which the Save then commits in turn.
    w->LstThemes()->ListIndex = 4;
    w->p4()->Push();
    Restart();
    EXPECT_EQ(Stored(), themes);
}

TEST_F(ThemeEditorTest, AMalformedThemeSetSkipsBadEntriesAndPadsAShortRecordOnlyWhenCommitted)
{
    // Held in memory: a nil entry has no form in the document.
    {
        auto set = fw::New<TransportableThemes>();
        set->MyThemes.Append(nullptr);
        // Has the right number of items but the two kinds swapped, so a check of the count alone
        // would let it through.
        auto wrongKinds = fw::New<TransportableArray>();
        wrongKinds->Append(fw::New<TransportableBinary>("name as bytes"));
        wrongKinds->Append(fw::New<TransportableString>(kA));
        set->MyThemes.Append(wrongKinds);
        auto nameOnly = fw::New<TransportableArray>();
        nameOnly->Append(fw::New<TransportableString>("no record"));
        set->MyThemes.Append(nameOnly);
        // Six bytes: one whole colour (1, 2, 3), then a second that stops after its red, 5.
        set->MyThemes.Append(Theme("short", std::string("\0\x01\x02\x03\0\x05", 6)));
        set->MyThemes.Append(Theme("long", kB + "tail"));
        K::ThemeSet.Set(set);
    }
    Ref<PrefsWND> w = PrefsWND::Instance();
    // The three bad entries get no row, so row 0 is the fourth entry of the set.
    EXPECT_EQ(Names(*w), (std::vector<std::string>{"short", "long"}));
    EXPECT_EQ(w->LstThemes()->Cell(1, 1), kB + "tail");
    // Selected, the short record shows its colours with zeros after them.
    w->LstThemes()->ListIndex = 0;
    EXPECT_EQ(w->ColorText()->GetColor(), fw::Color(1, 2, 3));
    EXPECT_EQ(w->ColorEvenRows()->GetColor(), fw::Color(5, 0, 0));
    // Selecting only reads the record: the zeros are in the wells, and the six bytes stay until a
    // commit.
    EXPECT_EQ(w->LstThemes()->Cell(0, 1).size(), 6u);
    w->LstThemes()->ListIndex = 1;   // commits row 0
    w->p4()->Push();
    Restart();
    const auto saved = Stored();
    ASSERT_EQ(saved.size(), 2u);
    // A commit encodes all five wells, so six bytes become 20; in the same way the 24 bytes of
    // "long" lose their tail.
    EXPECT_EQ(saved[0].second, Record(0x010203, 0x050000, 0, 0, 0));
    EXPECT_EQ(saved[1].second, kB);   // committed when the selection was cleared
}

TEST_F(ThemeEditorTest, SaveRefreshesEachBrowserWindowOnceFrontMostLastAndKeepsTheirThemes)
{
    testsupport::RecordingHost host;
    ThreeThemesAndTwoWindows(host);
    // Opened last, so it starts first in host.browsers, which runs from front to back. The
    // rotation turns builtin, front, back into front, back, builtin.
    OpenBrowser(host, "builtin", -1);
    // Behind the other two.
    std::rotate(host.browsers.begin(), host.browsers.begin() + 1, host.browsers.end());

    Ref<PrefsWND> w = PrefsWND::Instance();
    w->LstThemes()->ListIndex = 2;
    PaintWells(*w, 0x123456);
    // Commits the painted colours to C before the rows move.
    w->LstThemes()->ListIndex = 0;
    w->BtnAddRemove_Remove();   // theme 1 goes: 2 and 3 move up
    w->p4()->Push();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(host.refreshed, (std::vector<std::string>{"builtin", "back", "front"}));
    // Numbers above the removed theme drop by one: 2 becomes 1 and 3 becomes 2, while -1 stays as
    // it is.
    EXPECT_EQ(host.themesSet, (std::vector<std::string>{"builtin=-1", "back=1", "front=2"}));
    EXPECT_EQ(K::SelectedTheme(), 2);
    // The theme the front window shows now holds the edited colours.
    EXPECT_EQ(Stored()[1].second, Record(0x123456, 0x123456, 0x123456, 0x123456, 0x123456));

    // Removing the theme a window shows gives it the built-in colours.
    host.refreshed.clear();
    // The host adds to its lists at every Save, so the second round needs them empty.
    host.themesSet.clear();
    w = PrefsWND::Instance();
    // Row 1 is now C, theme 2. Theme 1 lies below it, so "back" keeps its number and only "front"
    // falls to -1.
    w->LstThemes()->ListIndex = 1;
    w->BtnAddRemove_Remove();
    w->p4()->Push();
    EXPECT_EQ(host.themesSet, (std::vector<std::string>{"builtin=-1", "back=1", "front=-1"}));
    EXPECT_EQ(K::SelectedTheme(), -1);
}

// A Save tried again after the document could not be written maps the windows' themes and the
// stored selection no further: they keep what the first Save gave them.
TEST_F(ThemeEditorTest, ASaveTriedAgainAfterAFailedWriteKeepsEachWindowsTheme)
{
    testsupport::RecordingHost host;
    ThreeThemesAndTwoWindows(host);

    Ref<PrefsWND> w = PrefsWND::Instance();
    w->LstThemes()->ListIndex = 0;
    w->BtnAddRemove_Remove();   // theme 1 goes: 2 and 3 move up
    // A folder where the document goes: it cannot be written.
    ASSERT_EQ(::unlink(DocPath().c_str()), 0);
    // Possible only after the unlink above, as a folder cannot be made where a file of that name
    // exists.
    testfs::MakeDir(DocPath());
    w->p4()->Push();
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(w->IsOpen());
    // Front window first: 3 became 2 and 2 became 1 although the write failed, and neither is put
    // back.
    EXPECT_EQ(prefswindowtest::Themes(host), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(K::SelectedTheme(), 2);

    // Frees the path for the second Save; rmdir succeeds only on an empty folder.
    ASSERT_EQ(::rmdir(DocPath().c_str()), 0);
    w->p4()->Push();
    EXPECT_FALSE(w->IsOpen());
    // Mapping a second time past theme 1 would have given the front window 1 and the back one -1.
    EXPECT_EQ(prefswindowtest::Themes(host), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(K::SelectedTheme(), 2);
    Restart();
    EXPECT_EQ(K::SelectedTheme(), 2);
    ASSERT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Stored()[0].first, "B");
    EXPECT_EQ(Stored()[1].first, "C");
}

TEST_F(ThemeEditorTest, AWindowClosedDuringTheRefreshIsPassedOver)
{
    testsupport::RecordingHost host;
    auto back = OpenBrowser(host, "back", -1);
    auto front = OpenBrowser(host, "front", -1);
    // The back window is refreshed first, so closing the front one from within that refresh
    // removes it while its turn is still to come.
    host.duringRefresh = [&](fw::Window& w) {
        if (&w == back.get()) front->Close();
    };
    Ref<PrefsWND> w = PrefsWND::Instance();
    w->p4()->Push();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(host.refreshed, std::vector<std::string>{"back"});
    EXPECT_EQ(host.themesSet, std::vector<std::string>{"back=-1"});
}

TEST_F(ThemeEditorTest, AHundredThemesOpenAndSaveInOrder)
{
    std::vector<std::pair<std::string, std::string>> themes;
    // The records alternate, kB for even numbers and kA for odd, so a shift by one row shows in
    // the records as well as in the names.
    for (int i = 0; i < 100; ++i) themes.emplace_back("Theme " + std::to_string(i), i % 2 ? kA : kB);
    StoreThemes(themes);
    Ref<PrefsWND> w = PrefsWND::Instance();
    ASSERT_EQ(w->LstThemes()->ListCount(), 100);
    EXPECT_EQ(w->LstThemes()->Cell(99, 0), "Theme 99");
    // No row was ever selected, so the Save has to write every record just as it was loaded.
    w->p4()->Push();
    Restart();
    EXPECT_EQ(Stored(), themes);
}

}   // namespace
