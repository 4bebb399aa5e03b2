#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QImage>

#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "core/Appearance.h"
#include "fileview/listers/cFileLister.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"

namespace {

const ThemeRecord::Colours kOcean = {fw::Color(1, 2, 3), fw::Color(10, 20, 30), fw::Color(40, 50, 60),
                                     fw::Color(70, 80, 90), fw::Color(200, 210, 220)};

fw::Ref<TransportableArray> Theme(const std::string& name, const std::string& record)
{
    auto t = fw::New<TransportableArray>();
    t->Append(fw::New<TransportableString>(name));
    t->Append(fw::New<TransportableBinary>(record));
    return t;
}

class Themes : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        auto set = fw::New<TransportableThemes>();
        const std::string ocean = ThemeRecord::Encode(kOcean);
        set->MyThemes.Append(Theme("Ocean", ocean));                 // 1
        set->MyThemes.Append(Theme("", ocean));                      // 2: no name
        set->MyThemes.Append(Theme("Short", ocean.substr(0, 19)));   // 3: a byte short
        set->MyThemes.Append(Theme("Long", ocean + "xyz"));          // 4: extra bytes ignored
        PreferenceKeys::ThemeSet.Set(set);
    }
};

ThemeRecord::Colours Current()
{
    return {Appearance::cTextColor, Appearance::EvenRowsColor, Appearance::OddRowsColor, Appearance::cHighlightColor,
            Appearance::cTextColorSelected};
}

ThemeRecord::Colours BuiltIn()
{
    return {fw::Color::FromValue(0), fw::Color::FromValue(0xEDF3FE), fw::Color::FromValue(0xFFFFFF),
            Appearance::GetHighlightColor(), fw::Color::FromValue(0xFFFFFF)};
}

}   // namespace

// Which theme an index gives and what is recorded: only a usable theme is kept, anything
// else falls back to the built-in colours and -1.
TEST_F(Themes, IndexTable)
{
    struct Case {
        int32_t index;
        bool ocean;
        int32_t recorded;
    } cases[] = {
        {-1, false, -1}, {0, false, -1}, {1, true, 1},    {2, false, -1},          {3, false, -1},
        {4, true, 4},    {5, false, -1}, {-7, false, -1}, {2147483647, false, -1},
    };
    auto w = fw::New<TrovexWND>(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Appearance::cTextColor = fw::Color(9, 9, 9);   // anything but either answer
        PreferenceKeys::SelectedTheme.Set(12345);
        w->SetTheme(c.index, false);
        EXPECT_EQ(Current(), c.ocean ? kOcean : BuiltIn());
        EXPECT_EQ(PreferenceKeys::SelectedTheme(), c.recorded);
        EXPECT_EQ(w->cFlavor, c.recorded);
    }
    w->Close();
}

// No theme set stored at all: every index is the built-in theme.
TEST_F(Themes, NoThemeSet)
{
    PreferenceKeys::ThemeSet.Set(nullptr);
    auto w = fw::New<TrovexWND>(false);
    w->SetTheme(1, true);
    EXPECT_EQ(Current(), BuiltIn());
    EXPECT_EQ(PreferenceKeys::SelectedTheme(), -1);
    w->Close();
}

// One window takes the odd-rows colour behind its path field; all windows take the even-rows
// colour, also after a fallback that first refreshed the one window.
TEST_F(Themes, OneWindowOrAll)
{
    struct Case {
        int32_t index;
        bool all;
        fw::Color firstBack;
        fw::Color secondBack;
    } cases[] = {
        {1, false, kOcean[2], fw::Color(1, 1, 1)},
        {1, true, kOcean[1], kOcean[1]},
        {2, true, BuiltIn()[1], BuiltIn()[1]},
        {2, false, BuiltIn()[2], fw::Color(1, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.all ? " all" : " one"));
        auto first = fw::New<TrovexWND>(false);
        auto second = fw::New<TrovexWND>(false);
        first->PathField()->BackColor = fw::Color(1, 1, 1);
        second->PathField()->BackColor = fw::Color(1, 1, 1);
        first->SetTheme(c.index, c.all);
        EXPECT_EQ(first->PathField()->BackColor(), c.firstBack);
        EXPECT_EQ(second->PathField()->BackColor(), c.secondBack);
        EXPECT_EQ(first->PathField()->TextColor(), Appearance::cTextColor);
        first->Close();
        second->Close();
    }
}

// The record codec: five colours, a short record refused, extra bytes ignored.
TEST(ThemeRecordCodec, RoundTripAndShortRecords)
{
    const std::string bytes = ThemeRecord::Encode(kOcean);
    ASSERT_EQ(bytes.size(), ThemeRecord::kSize);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\2\3", 4));
    ThemeRecord::Colours back{};
    EXPECT_TRUE(ThemeRecord::Decode(bytes, back));
    EXPECT_EQ(back, kOcean);
    ThemeRecord::Colours untouched{};
    EXPECT_FALSE(ThemeRecord::Decode(bytes.substr(0, 19), untouched));
    EXPECT_FALSE(ThemeRecord::Decode("", untouched));
    EXPECT_EQ(untouched, ThemeRecord::Colours{});
}

// A theme applied to every window redraws the views drawn in other colours and leaves the
// ones already showing its colours as they are; each view ends in the theme's colours.
TEST_F(Themes, AllWindowsRedrawOnlyViewsInOtherColours)
{
    testfs::WriteFile(HomePath() + "/a.txt", "a");
    auto first = fw::New<TrovexWND>(false);
    auto second = fw::New<TrovexWND>(false);
    first->SetTheme(-1, true);
    QCoreApplication::processEvents();
    auto pane = [](TrovexWND& w) { return w.CanvFileList(); };
    for (auto* w : {first.get(), second.get()}) ASSERT_TRUE(pane(*w)->ShowsCurrentColours());

    struct Case {
        int32_t theme;
        bool redrawn;
    } const cases[] = {{-1, false}, {1, true}, {4, false}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        const int64_t before = pane(*second)->UpdateCalls();
        first->SetTheme(c.theme, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane(*second)->UpdateCalls() > before, c.redrawn);
        for (auto* w : {first.get(), second.get()}) {
            EXPECT_TRUE(pane(*w)->ShowsCurrentColours());
            // Drawn afresh, the view looks as it did: it already showed the theme's colours.
            const QImage shown = pane(*w)->BackingImage().copy();
            pane(*w)->PaintNow();
            EXPECT_EQ(pane(*w)->BackingImage(), shown);
        }
    }
}
