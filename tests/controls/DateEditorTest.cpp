/*
 * Works the date editor as a user would, by clicks and keys, and checks both what its fields show
 * and which date it answers. The tests go through Ask, which installs a handler for the modal
 * window, calls AskDate and hands the open editor to the test's lambda. That lambda reads the
 * fields and must close the editor with OK, Cancel or a key; the answer then comes back from Ask,
 * null when the editor was cancelled or refused the date. Fields are addressed by index: month,
 * day, year, hour, minute, second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/EDateWND.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/files/Localization.h"
#include "platform/fw/values/Date.h"
#include "strings/Localization.h"
#include "support/FileFixture.h"
#include "support/LayoutInvariants.h"
#include "support/TestHarness.h"

namespace {

using fw::Date;
using fw::Ref;

// The arrows a user clicks, by their number: each steps one field.
using Arrows = int32_t;
// The arrows are numbered against the order of the fields: month, day and year are fields 0, 1, 2
// but arrows 3, 2, 1, and hour, minute and second are fields 3, 4, 5 but arrows 6, 5, 4. A table
// row therefore needs both numbers.
const Arrows kMonthArrows = 3, kDayArrows = 2, kYearArrows = 1;
const Arrows kHourArrows = 6, kMinuteArrows = 5, kSecondArrows = 4;

// Clicks the upper half of the arrows, 4 pixels below their top; Down uses 18 pixels for the lower
// half. With times = 0 nothing is clicked, which the tables rely on for one-way cases.
void Up(EDateWND& w, Arrows a, int times = 1)
{
    const auto c = w.LittleArrows(a);
    for (int i = 0; i < times; ++i) fw::test::Click(w, c->Left() + 6, c->Top() + 4);
}
void Down(EDateWND& w, Arrows a, int times = 1)
{
    const auto c = w.LittleArrows(a);
    for (int i = 0; i < times; ++i) fw::test::Click(w, c->Left() + 6, c->Top() + 18);
}
void ClickIn(EDateWND& w, const fw::Ref<fw::RectControl>& c)
{
    fw::test::Click(w, c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
}
void PressOK(EDateWND& w) { ClickIn(w, w.PushButton1()); }
void PressCancel(EDateWND& w) { ClickIn(w, w.PushButton2()); }

// Gives seven texts: the six fields in index order, then the half of the day. Any pop-up row other
// than 0 reads as "PM".
std::vector<std::string> Fields(EDateWND& w)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < 6; ++i) out.push_back(w.e1(i)->Text());
    out.push_back(w.p1()->ListIndex() == 0 ? "AM" : "PM");
    return out;
}

class DateEditorTest : public controlstest::ControlsTest {
protected:
    // The modal handler and the clock are set for the whole process, so they are taken back here
    // even when a test ends early on a failed assertion.
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        fw::SetNowForTesting(nullptr);
        controlstest::ControlsTest::TearDown();
    }

    // Asks the shared editor for `d`; `user` works the editor while it shows (and must close it).
    Ref<Date> Ask(const Ref<Date>& d, const std::function<void(EDateWND&)>& user)
    {
        // Has to be installed before AskDate, because the editor is worked while that call is
        // still running.
        fw::test::OnModal([&](fw::Window& w) {
            auto* editor = dynamic_cast<EDateWND*>(&w);
            ASSERT_NE(editor, nullptr);
            user(*editor);
            // Also reached when an ASSERT inside the lambda fails, as that leaves only the lambda.
            // Closing the window lets AskDate return, so the failure is reported and the test does
            // not hang.
            if (w.IsOpen()) {
                ADD_FAILURE() << "the editor stayed open";
                w.Close();
            }
        });
        Ref<Date> r = EDateWND::Instance()->AskDate(d);
        // The handler refers to this call's parameters and must not outlive it.
        fw::test::OnModal(nullptr);
        return r;
    }
};

TEST_F(DateEditorTest, AnUntouchedTimeComesBackOnTheUsualTwelveHourClock)
{
    struct Case {
        int hour;
        std::string shown, half;
    };
    // Hour 0 shows as 12 AM and hour 12 as 12 PM; from 13 on, 12 is taken off, so 13 shows as "01"
    // PM. Values filled in from a date have two digits.
    const Case cases[] = {{0, "12", "AM"}, {11, "11", "AM"}, {12, "12", "PM"}, {13, "01", "PM"}, {23, "11", "PM"}};
    for (const Case& c : cases) {
        auto d = fw::New<Date>(2026, 7, 4, c.hour, 5, 9);
        const double before = d->TotalSeconds();
        std::vector<std::string> shown;
        Ref<Date> r = Ask(d, [&](EDateWND& w) {
            shown = Fields(w);
            PressOK(w);
        });
        EXPECT_EQ(shown, (std::vector<std::string>{"07", "04", "2026", c.shown, "05", "09", c.half})) << c.hour;
        ASSERT_TRUE(r) << c.hour;
        // The answer is a new object, so a caller may keep it without sharing the date it asked
        // with.
        EXPECT_NE(r.get(), d.get());
        EXPECT_EQ(r->TotalSeconds(), before) << c.hour;
        EXPECT_EQ(d->TotalSeconds(), before) << "the date handed in changed";
    }
}

TEST_F(DateEditorTest, TwelveMapsToMidnightWithAMAndToNoonWithPM)
{
    // 05 AM stepped up to 12 AM is midnight; 05 PM stepped up to 12 PM is noon.
    Ref<Date> midnight = Ask(fw::New<Date>(2026, 1, 2, 5, 0, 0), [](EDateWND& w) {
        // Seven clicks take 5 to 12. Reaching 12 does not flip the pop-up, so the half of the day
        // stays as the start date set it.
        Up(w, kHourArrows, 7);
        EXPECT_EQ(w.e1(3)->Text(), "12");
        PressOK(w);
    });
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->Hour(), 0);
    // Midnight is the start of the same day, so the date must not move on to the 3rd.
    EXPECT_EQ(midnight->Day(), 2);

    Ref<Date> noon = Ask(fw::New<Date>(2026, 1, 2, 17, 0, 0), [](EDateWND& w) {
        Up(w, kHourArrows, 7);
        PressOK(w);
    });
    ASSERT_TRUE(noon);
    EXPECT_EQ(noon->Hour(), 12);
}

TEST_F(DateEditorTest, ArrowsStopAtTheirBoundsAndWritePlainNumbers)
{
    struct Case {
        const char* what;
        Date start;
        Arrows arrows;
        int up, down;   // clicks, up first
        int32_t field;
        std::string expected;
    };
    // Up clicks run first, then down clicks. For 2150 the two up clicks change nothing and the one
    // down click gives 2149, so the limit of 2100 blocks stepping up without pulling the year
    // back. A stepped value loses its leading zero: day 10 goes to "9", not "09".
    const Case cases[] = {
        {"month stops at 12", Date(2026, 11, 5, 8, 0, 0), kMonthArrows, 3, 0, 0, "12"},
        {"month stops at 1", Date(2026, 2, 5, 8, 0, 0), kMonthArrows, 0, 3, 0, "1"},
        {"day down from 10 shows 9", Date(2026, 3, 10, 8, 0, 0), kDayArrows, 0, 1, 1, "9"},
        {"day stops at 1", Date(2026, 3, 2, 8, 0, 0), kDayArrows, 0, 4, 1, "1"},
        {"day stops at the month's end", Date(2026, 4, 28, 8, 0, 0), kDayArrows, 5, 0, 1, "30"},
        {"year stops at 2100", Date(2099, 1, 1, 8, 0, 0), kYearArrows, 3, 0, 2, "2100"},
        {"year stops at 0", Date(1, 1, 1, 8, 0, 0), kYearArrows, 0, 3, 2, "0"},
        {"a year above 2100 only steps down", Date(2150, 1, 1, 8, 0, 0), kYearArrows, 2, 1, 2, "2149"},
        {"hour stops at 12", Date(2026, 1, 1, 10, 0, 0), kHourArrows, 4, 0, 3, "12"},
        {"hour stops at 1", Date(2026, 1, 1, 2, 0, 0), kHourArrows, 0, 4, 3, "1"},
        {"minute stops at 59", Date(2026, 1, 1, 2, 58, 0), kMinuteArrows, 3, 0, 4, "59"},
        {"minute stops at 0", Date(2026, 1, 1, 2, 1, 0), kMinuteArrows, 0, 3, 4, "0"},
        {"second stops at 59", Date(2026, 1, 1, 2, 0, 57), kSecondArrows, 4, 0, 5, "59"},
        {"second stops at 0", Date(2026, 1, 1, 2, 0, 1), kSecondArrows, 0, 2, 5, "0"},
    };
    for (const Case& c : cases) {
        std::string shown;
        Ask(fw::New<Date>(c.start), [&](EDateWND& w) {
            Up(w, c.arrows, c.up);
            Down(w, c.arrows, c.down);
            shown = w.e1(c.field)->Text();
            // Cancel is enough here, as only the shown text is compared and the answer is dropped.
            PressCancel(w);
        });
        EXPECT_EQ(shown, c.expected) << c.what;
    }
}

TEST_F(DateEditorTest, FebruaryFollowsTheYearAndTheDayIsClampedToTheMonth)
{
    struct Case {
        const char* what;
        Date start;
        std::function<void(EDateWND&)> steps;
        int y, mo, d;
    };
    // The day is fitted to the month length after each kind of step. Going down a year from 29
    // February 2024 gives the 28th, and going up a month from 31 March gives 30 April. In the
    // first case four clicks from the 27th stop at the 29th.
    const Case cases[] = {
        {"February 2024 has a 29th", Date(2024, 2, 27, 9, 0, 0), [](EDateWND& w) { Up(w, kDayArrows, 4); }, 2024, 2,
         29},
        {"February 2023 has none", Date(2023, 2, 27, 9, 0, 0), [](EDateWND& w) { Up(w, kDayArrows, 4); }, 2023, 2, 28},
        {"the 29th follows the year to 2023", Date(2024, 2, 29, 9, 0, 0), [](EDateWND& w) { Down(w, kYearArrows); },
         2023, 2, 28},
        {"the 31st with the month stepped to April", Date(2026, 3, 31, 9, 0, 0),
         [](EDateWND& w) { Up(w, kMonthArrows); }, 2026, 4, 30},
        {"the 31st with the month stepped to February", Date(2024, 3, 31, 9, 0, 0),
         [](EDateWND& w) { Down(w, kMonthArrows); }, 2024, 2, 29},
    };
    for (const Case& c : cases) {
        Ref<Date> r = Ask(fw::New<Date>(c.start), [&](EDateWND& w) {
            c.steps(w);
            PressOK(w);
        });
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->Year(), c.y) << c.what;
        EXPECT_EQ(r->Month(), c.mo) << c.what;
        EXPECT_EQ(r->Day(), c.d) << c.what;
        EXPECT_EQ(r->Hour(), 9) << c.what;
    }
}

TEST_F(DateEditorTest, AMonthOutsideTheCalendarLeavesTheDayAlone)
{
    std::string day;
    Ask(fw::New<Date>(2026, 5, 10), [&](EDateWND& w) {
        // Written straight into the field, because typed digits would not get there: typing "13"
        // leaves "3". Month 13 has no length to bound the day with, so the arrow leaves the 10 as
        // it is.
        w.e1(0)->Text = "13";
        Up(w, kDayArrows);
        day = w.e1(1)->Text();
        PressCancel(w);
    });
    EXPECT_EQ(day, "10");
}

TEST_F(DateEditorTest, ARefusedDateIsToldClosesTheEditorAndAnswersNothing)
{
    testfs::DialogRecorder dialogs;
    auto d = fw::New<Date>(2150, 6, 1, 10, 0, 0);
    // The lambda only presses OK. That the editor closes although the date is refused is checked
    // by Ask, which fails the test if the window is still open.
    Ref<Date> r = Ask(d, [](EDateWND& w) { PressOK(w); });
    EXPECT_FALSE(r);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    // Only the beginning is compared, since the dialog's text may go on after the message.
    EXPECT_EQ(dialogs.texts[0].substr(0, Localization::kInvalidDate().size()), Localization::kInvalidDate());
    EXPECT_EQ(d->Year(), 2150);
}

TEST_F(DateEditorTest, CancelEscapeAndReturnAnswerAsTheirButtons)
{
    const double now = Date(2025, 12, 24, 18, 30, 15).TotalSeconds();
    // A null date makes the editor start from the present moment, so the clock is held at
    // 18:30:15, which the fields show as 06:30:15 PM.
    fw::SetNowForTesting([now] { return now; });
    std::vector<std::string> shown;
    EXPECT_FALSE(Ask(nullptr, [&](EDateWND& w) {
        shown = Fields(w);
        PressCancel(w);
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"12", "24", "2025", "06", "30", "15", "PM"}));

    EXPECT_FALSE(Ask(nullptr, [](EDateWND& w) { fw::test::KeyPress(w, std::string(1, fw::Keys::Escape)); }));

    Ref<Date> r = Ask(nullptr, [](EDateWND& w) {
        Up(w, kDayArrows);
        fw::test::KeyPress(w, std::string(1, fw::Keys::Return));
    });
    ASSERT_TRUE(r);
    // One click on the day arrow moves the 24th to the 25th, which is 86400 seconds, and Return
    // answers it as OK does.
    EXPECT_EQ(r->TotalSeconds(), now + 86400);
}

TEST_F(DateEditorTest, DigitsTypedIntoAFieldMakeItsNumberWithinItsRange)
{
    struct Case {
        const char* what;
        int32_t field;
        std::string keys;
        std::string shown;
    };
    // Starting from 02/29/2024 01:05:09 PM; each field is clicked, then typed into.
    const Case cases[] = {
        {"a year", 2, "2020", "2020"},
        {"a year past 2100 starts over", 2, "2200", "0"},
        {"a month", 0, "12", "12"},
        {"month 13 starts over at 3", 0, "13", "3"},
        {"a leading zero", 0, "07", "07"},
        {"month 00 is no month", 0, "00", "0"},
        {"the 31st is past February", 1, "31", "1"},
        {"the 29th of February 2024", 1, "29", "29"},
        {"hour 13 is past the clock", 3, "13", "3"},
        {"minute 59", 4, "59", "59"},
        {"minute 60 starts over", 4, "60", "0"},
        {"second 7 then 5", 5, "75", "5"},
        {"letters change nothing", 2, "ab", "2024"},
    };
    for (const Case& c : cases) {
        std::string shown;
        Ask(fw::New<Date>(2024, 2, 29, 13, 5, 9), [&](EDateWND& w) {
            ClickIn(w, w.e1(c.field));
            fw::test::TypeText(w, c.keys);
            shown = w.e1(c.field)->Text();
            PressCancel(w);
        });
        EXPECT_EQ(shown, c.shown) << c.what;
    }

    // What was typed is what OK answers; a month typed last still keeps the day in it.
    Ref<Date> r = Ask(fw::New<Date>(2024, 3, 31, 9, 30, 0), [](EDateWND& w) {
        ClickIn(w, w.e1(2));
        fw::test::TypeText(w, "2023");
        ClickIn(w, w.e1(4));
        fw::test::TypeText(w, "45");
        // The month comes last on purpose: 31 March becomes April only after the other fields are
        // done, and the day still has to drop to 30 before Return answers.
        ClickIn(w, w.e1(0));
        fw::test::TypeText(w, "4");
        fw::test::KeyPress(w, std::string(1, fw::Keys::Return));
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Year(), 2023);
    EXPECT_EQ(r->Month(), 4);
    EXPECT_EQ(r->Day(), 30);
    EXPECT_EQ(r->Minute(), 45);
}

TEST_F(DateEditorTest, UpAndDownStepTheFocusedFieldAndTabMovesOn)
{
    std::vector<std::string> steps;
    std::vector<int32_t> tabbed;
    Ask(fw::New<Date>(2026, 11, 30, 10, 0, 59), [&](EDateWND& w) {
        const std::string up(1, fw::Keys::Up), down(1, fw::Keys::Down);
        ClickIn(w, w.e1(0));
        fw::test::KeyPress(w, up);   // 12
        fw::test::KeyPress(w, up);   // stays at 12: the month ends the year
        steps.push_back(w.e1(0)->Text());
        fw::test::KeyPress(w, down);   // 11
        fw::test::TypeText(w, "9");    // after a step a digit starts a new number
        steps.push_back(w.e1(0)->Text());
        ClickIn(w, w.e1(5));
        fw::test::KeyPress(w, up);   // stays at 59
        fw::test::KeyPress(w, down);
        steps.push_back(w.e1(5)->Text());
        // Tab goes through the fields in their order.
        ClickIn(w, w.e1(0));
        // Notes the focused field before each Tab. Twelve presses for six fields leave room for
        // other controls in the tab order, yet end the loop if the focus never gets to a field.
        for (int i = 0; i < 12 && tabbed.size() < 6; ++i) {
            for (int32_t f = 0; f < 6; ++f)
                if (w.e1(f)->HasFocus() && (tabbed.empty() || tabbed.back() != f)) tabbed.push_back(f);
            fw::test::KeyPress(w, std::string(1, fw::Keys::Tab));
        }
        PressCancel(w);
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"12", "9", "58"}));
    EXPECT_EQ(tabbed, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DateEditorTest, EveryControlShowsWholeInsideItsGroup)
{
    Ask(fw::New<Date>(2026, 8, 9), [&](EDateWND& w) {
        // The pop-up is as wide and high as its style asks, to show "AM" or "PM" whole.
        EXPECT_GE(w.p1()->Width(), w.p1()->IdealWidth());
        EXPECT_GE(w.p1()->Height(), w.p1()->IdealHeight());
        // An empty fault list means the check passed; a failure prints the faults themselves.
        EXPECT_EQ(layoutcheck::Placement(w), layoutcheck::Faults{});
        EXPECT_EQ(layoutcheck::TextFits(w, layoutcheck::Captioned(w)), layoutcheck::Faults{});
        // The group holds the fields and their labels; the buttons stand below it.
        std::vector<std::string> held = {"St2", "st3", "MonthName", "DayName", "YearName", "p1"};
        // The names count differently: the fields run from e1(0) to e1(5), the arrows from
        // LittleArrows1 to LittleArrows6.
        for (int32_t i = 0; i < 6; ++i) {
            held.push_back("e1(" + std::to_string(i) + ")");
            held.push_back("LittleArrows" + std::to_string(i + 1));
        }
        for (const std::string& name : held) {
            const fw::RectControl* c = layoutcheck::Find(w, name);
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(c->Parent(), w.gb().get()) << name;
        }
        EXPECT_EQ(layoutcheck::InOrder(w, layoutcheck::Order::TopToBottom, {"gb", "PushButton1"}),
                  layoutcheck::Faults{});
        PressCancel(w);
    });
}

TEST_F(DateEditorTest, EveryRequestStartsAfresh)
{
    Ref<Date> r = Ask(fw::New<Date>(2026, 8, 9, 10, 11, 12), [](EDateWND& w) {
        EXPECT_FALSE(w.CloseButton());
        PressOK(w);
    });
    ASSERT_TRUE(r);
    // The editor that answered is gone; a new one starts with ok False.
    bool fresh = false;
    // fresh starts false and is set only inside the editor, so the test also fails if no second
    // editor is shown. The first request ended with OK, so a kept state would show here.
    Ask(fw::New<Date>(2026, 8, 9), [&](EDateWND& w) {
        fresh = !w.ok;
        PressCancel(w);
    });
    EXPECT_TRUE(fresh);
}

// The names under the date's fields come from the language files like every other text.
TEST_F(DateEditorTest, TheFieldNamesAreTranslated)
{
    testfs::TempDir resources;
    resources.Dir("xx.lproj");
    resources.File("xx.lproj/Localizable.strings",
                   "\"Localization.kMonth\" = \"Monat\";\n\"Localization.kDay\" = \"Tag\";\n"
                   "\"Localization.kYear\" = \"Jahr\";\n");
    // Set before Ask, since the labels take their texts when the editor is built.
    fw::SetLocalizationResourcesPathForTesting(resources.path());
    fw::SetLocalizationLanguagesForTesting({"xx"});
    std::vector<std::string> names;
    Ask(fw::New<Date>(2026, 8, 9), [&](EDateWND& w) {
        // A label that is not found is skipped; the comparison at the end then fails because a
        // name is missing.
        for (const char* name : {"MonthName", "DayName", "YearName"})
            if (auto label = w.ControlAs<fw::StaticText>(name)) names.push_back(label->Text());
        PressCancel(w);
    });
    // TearDown does not undo these two settings, so later tests would go on looking for the
    // made-up language.
    fw::SetLocalizationResourcesPathForTesting("");
    fw::SetLocalizationLanguagesForTesting({});
    EXPECT_EQ(names, (std::vector<std::string>{"Monat", "Tag", "Jahr"}));
}

TEST_F(DateEditorTest, PictureForAPerson)
{
    // Nothing about the look is asserted, only that the picture could be saved.
    const std::string path = fw::test::BuildFolderPNG("date-editor");
    Ask(fw::New<Date>(2024, 2, 29, 13, 5, 9), [&](EDateWND& w) {
        EXPECT_TRUE(fw::test::SavePNG(w, path)) << path;
        PressCancel(w);
    });
}

}   // namespace
