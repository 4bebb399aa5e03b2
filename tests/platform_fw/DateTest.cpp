/*
 * Checks the Date value type: its fields, arithmetic, time zones, texts and parsing. A Date is
 * compared either through its fields, with ExpectFields, or through TotalSeconds, a count of
 * wall-clock seconds from the start of 1904. Most tests walk a table of cases and label each
 * failure with the case. The time zone, the default locale and the source of "now" belong to the
 * whole process, so tests that change them must put them back; the two scoped helpers do so when
 * their block ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ctime>
#include <optional>
#include <string>

#include <QLocale>

#include "platform/fw/values/Date.h"
#include "platform/fw/values/Exceptions.h"
#include "support/ScopedEnv.h"

using namespace fw;

namespace {

// Fields in the order of Date's six-argument constructor, so a row of a table can be passed
// straight on.
struct YMDHMS {
    int y, mo, d, h, mi, s;
};

// Uses EXPECT rather than ASSERT, so one run reports every field that differs; `what` names the
// case in each message.
void ExpectFields(const Date& d, const YMDHMS& f, const std::string& what)
{
    EXPECT_EQ(d.Year(), f.y) << what;
    EXPECT_EQ(d.Month(), f.mo) << what;
    EXPECT_EQ(d.Day(), f.d) << what;
    EXPECT_EQ(d.Hour(), f.h) << what;
    EXPECT_EQ(d.Minute(), f.mi) << what;
    EXPECT_EQ(d.Second(), f.s) << what;
}

// Runs with the process time zone set to `tz`, restoring the previous one afterwards.
class ScopedTimeZone {
public:
    // The variable is set in the initialiser, before tzset() in the body makes the C library read
    // it.
    explicit ScopedTimeZone(const char* tz) : zone_(std::make_unique<testfs::ScopedEnv>("TZ", tz)) { tzset(); }
    ~ScopedTimeZone()
    {
        // The old TZ value has to be back before tzset() reads it again. Members are destroyed
        // only after the destructor's body, so the environment guard is held by pointer and
        // released here by hand; otherwise the C library would keep the test's zone.
        zone_.reset();
        tzset();
    }

private:
    std::unique_ptr<testfs::ScopedEnv> zone_;
};

class ScopedLocale {
public:
    // A default-constructed QLocale is the current default, and it is saved in the initialiser
    // before the body replaces it.
    explicit ScopedLocale(const QLocale& l) : old_(QLocale()) { QLocale::setDefault(l); }
    ~ScopedLocale() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

}   // namespace

TEST(Date, EpochAndKnownInstants)
{
    const Date epoch(0.0);
    ExpectFields(epoch, {1904, 1, 1, 0, 0, 0}, "epoch");
    // Days of the week count from 1 for Sunday, so Friday is 6.
    EXPECT_EQ(epoch.DayOfWeek(), 6);   // 1 January 1904 was a Friday
    EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0.0);
    // 1 January 2001, the CoreFoundation reference date, is 3061152000 seconds after the 1904 epoch.
    EXPECT_EQ(Date(2001, 1, 1).TotalSeconds(), 3061152000.0);
    EXPECT_EQ(Date(1970, 1, 1).TotalSeconds(), kSecondsFrom1904To1970);
    // Instants before the epoch are negative, and the fields must borrow all the way up to the
    // year.
    ExpectFields(Date(-1.0), {1903, 12, 31, 23, 59, 59}, "one second before the epoch");
    // Absurd values neither crash nor hang: every field stays answerable.
    for (double absurd : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const Date d(absurd);
        EXPECT_GE(d.Month(), 1);
        EXPECT_LE(d.Month(), 12);
        EXPECT_GE(d.DayOfWeek(), 1);
        // The results are dropped on purpose: with infinity or NaN no particular text or time is
        // expected, only that the calls return.
        d.SQLDateTime();
        d.UnixTime();
    }
}

TEST(Date, FieldsRoundTripThroughTotalSeconds)
{
    // Picked at the edges: a leap day, 1900 which is no leap year, the last second of 1899, one
    // second past the largest signed 32-bit Unix time, and the far ends of years 1 and 9999. The
    // two 2:30 entries of 2026 fall, in Central European time, in the hour skipped in March and
    // the hour repeated in October.
    const YMDHMS cases[] = {
        {2000, 2, 29, 12, 0, 0}, {1900, 3, 1, 0, 0, 0},    {1899, 12, 31, 23, 59, 59}, {2038, 1, 19, 3, 14, 8},
        {2026, 3, 29, 2, 30, 0}, {2026, 10, 25, 2, 30, 0}, {2100, 2, 28, 6, 7, 8},     {9999, 12, 31, 23, 59, 59},
        {1, 1, 1, 0, 0, 0},      {2024, 12, 31, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const Date d(c.y, c.mo, c.d, c.h, c.mi, c.s);
        const std::string what = std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d);
        ExpectFields(Date(d.TotalSeconds()), c, what);
    }
    // Consecutive days are 86400 seconds apart also across daylight-saving changes,
    // because TotalSeconds counts local wall-clock time.
    EXPECT_EQ(Date(2026, 3, 30).TotalSeconds() - Date(2026, 3, 29).TotalSeconds(), 86400.0);
    EXPECT_EQ(Date(2026, 10, 26).TotalSeconds() - Date(2026, 10, 25).TotalSeconds(), 86400.0);
    // Fractions of a second are kept and do not disturb the fields.
    Date frac(100.75);
    // 100.75 seconds is 1 minute 40.75 seconds, shown as second 40. Setting the minute to 2 gives
    // 120 + 40.75 = 160.75, so a setter must carry the fraction along.
    EXPECT_EQ(frac.Second(), 40);
    frac.SetMinute(2);
    EXPECT_DOUBLE_EQ(frac.TotalSeconds(), 160.75);
}

TEST(Date, SettersNormaliseOutOfRangeFields)
{
    // Holds the setter as a member pointer, so one loop can run every field through the same
    // check.
    struct Case {
        const char* what;
        YMDHMS start;
        void (Date::*setter)(int32_t);
        int32_t value;
        YMDHMS expected;
    } cases[] = {
        {"month 13", {2026, 5, 10, 1, 2, 3}, &Date::SetMonth, 13, {2027, 1, 10, 1, 2, 3}},
        {"month 0", {2026, 5, 10, 1, 2, 3}, &Date::SetMonth, 0, {2025, 12, 10, 1, 2, 3}},
        {"month -13", {2026, 5, 10, 0, 0, 0}, &Date::SetMonth, -13, {2024, 11, 10, 0, 0, 0}},
        {"day 0", {2024, 3, 15, 0, 0, 0}, &Date::SetDay, 0, {2024, 2, 29, 0, 0, 0}},
        {"day 32", {2026, 1, 15, 0, 0, 0}, &Date::SetDay, 32, {2026, 2, 1, 0, 0, 0}},
        {"Feb 30", {2026, 2, 1, 0, 0, 0}, &Date::SetDay, 30, {2026, 3, 2, 0, 0, 0}},
        {"year from 29 Feb", {2024, 2, 29, 0, 0, 0}, &Date::SetYear, 2023, {2023, 3, 1, 0, 0, 0}},
        {"hour 25", {2026, 12, 31, 0, 0, 0}, &Date::SetHour, 25, {2027, 1, 1, 1, 0, 0}},
        {"minute -1", {2026, 1, 1, 0, 0, 0}, &Date::SetMinute, -1, {2025, 12, 31, 23, 59, 0}},
        {"second 3600", {2026, 6, 1, 10, 0, 0}, &Date::SetSecond, 3600, {2026, 6, 1, 11, 0, 0}},
        {"month 31 -> day overflow", {2026, 1, 31, 0, 0, 0}, &Date::SetMonth, 4, {2026, 5, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The start is built from valid fields, and only the setter brings in the value out of
        // range. Months roll over first, then days: month 0 of 2026 is December 2025, so -13 is
        // November 2024, and 31 January set to month 4 becomes 31 April, which is 1 May.
        Date d(c.start.y, c.start.mo, c.start.d, c.start.h, c.start.mi, c.start.s);
        (d.*c.setter)(c.value);
        ExpectFields(d, c.expected, c.what);
    }
    ExpectFields(Date(2026, 14, 1), {2027, 2, 1, 0, 0, 0}, "constructor normalises too");
}

TEST(Date, CalendarPositions)
{
    // Week 1 is the one holding 1 January, and a new week starts each Sunday. In 2026 that day is
    // a Thursday, four days after a Sunday, so day 347 is in week (346 + 4) / 7 + 1 = 51.
    struct Case {
        YMDHMS d;
        int dayOfWeek, dayOfYear, weekOfYear;
    } cases[] = {
        {{2026, 12, 13, 0, 0, 0}, 1, 347, 51},   // a Sunday
        {{2024, 12, 31, 0, 0, 0}, 3, 366, 53},   // leap year, Tuesday
        {{2026, 1, 1, 0, 0, 0}, 5, 1, 1},        // Thursday
        {{2026, 1, 4, 0, 0, 0}, 1, 4, 2},        // first Sunday starts week 2
        {{1904, 2, 29, 23, 0, 0}, 2, 60, 10},    // Monday
    };
    for (const auto& c : cases) {
        const Date d(c.d.y, c.d.mo, c.d.d, c.d.h, c.d.mi, c.d.s);
        EXPECT_EQ(d.DayOfWeek(), c.dayOfWeek) << d.SQLDate();
        EXPECT_EQ(d.DayOfYear(), c.dayOfYear) << d.SQLDate();
        EXPECT_EQ(d.WeekOfYear(), c.weekOfYear) << d.SQLDate();
    }
}

TEST(Date, UnixTimeAndGMTOffsetFollowTheSystemZone)
{
    {
        // In this zone the wall clock equals UTC, so Unix time 0 is exactly the distance between
        // the two epochs.
        ScopedTimeZone tz("UTC0");
        EXPECT_EQ(Date::FromUnixTime(0).TotalSeconds(), kSecondsFrom1904To1970);
        EXPECT_EQ(Date(2001, 1, 1).GMTOffset(), 0.0);
    }
    {
        // A POSIX zone rule, which needs no zone database. Its sign runs opposite to GMTOffset:
        // CET-1 is one hour ahead of UTC. Summer time starts on the last Sunday of March and ends
        // on the last Sunday of October at 3:00.
        ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
        const Date winter = Date::FromUnixTime(0);
        ExpectFields(winter, {1970, 1, 1, 1, 0, 0}, "CET");
        EXPECT_EQ(winter.GMTOffset(), 1.0);
        // 2026-07-01 12:00 UTC is 14:00 summer time.
        const int64_t july = 1782907200;
        const Date summer = Date::FromUnixTime(july);
        ExpectFields(summer, {2026, 7, 1, 14, 0, 0}, "CEST");
        EXPECT_EQ(summer.GMTOffset(), 2.0);
        // Besides a time before 1970, the list has both moments at which the clocks change in
        // 2026, 01:00 UTC on 29 March and on 25 October. The October one reads 2:00 on the wall
        // for the second time that night, so the way back must choose the later of the two.
        for (int64_t t : {int64_t(0), july, int64_t(-86400 * 365), int64_t(1774746000), int64_t(1792890000)})
            EXPECT_EQ(Date::FromUnixTime(t).UnixTime(), t) << t;
        // Setting the offset keeps the instant and moves the wall clock.
        Date d = summer;
        d.SetGMTOffset(0.0);
        ExpectFields(d, {2026, 7, 1, 12, 0, 0}, "moved to GMT");
        // Read in the system zone, 12:00 would be two hours earlier. The result stays the same
        // only because the date uses the offset it was given.
        EXPECT_EQ(d.UnixTime(), july);
    }
}

TEST(Date, SQLTexts)
{
    const Date d(2026, 3, 7, 9, 5, 1);
    EXPECT_EQ(d.SQLDate(), "2026-03-07");
    EXPECT_EQ(d.SQLDateTime(), "2026-03-07 09:05:01");
    Date e(0.0);
    e.SetSQLDateTime("1999-12-31 23:59:58");
    ExpectFields(e, {1999, 12, 31, 23, 59, 58}, "SQL date-time");
    // Setting only the date also clears the time: 23:59:58 from the step before becomes midnight.
    e.SetSQLDate("2004-02-29");
    ExpectFields(e, {2004, 2, 29, 0, 0, 0}, "SQL date");
    EXPECT_THROW(e.SetSQLDate("yesterday"), UnsupportedFormatException);
    // Month 13 is refused here, not rolled into the next year as SetMonth does.
    EXPECT_THROW(e.SetSQLDate("2004-13-01"), UnsupportedFormatException);
}

TEST(Date, LocaleTextsInEnglish)
{
    ScopedLocale l(QLocale(QLocale::English, QLocale::UnitedStates));
    const Date d(2026, 12, 13, 15, 4, 5);
    EXPECT_EQ(d.LongTime(), "3:04:05 PM");   // seconds, no time zone
    EXPECT_EQ(d.ShortTime(), "3:04 PM");
    EXPECT_EQ(d.LongDate(), "Sunday, December 13, 2026");
    EXPECT_EQ(d.AbbreviatedDate(), "Sun, Dec 13, 2026");
    EXPECT_EQ(d.ShortDate(), "12/13/26");
}

TEST(Date, ParseDateReadsTheTextsItWrites)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                               QLocale::c()};
    // Besides an ordinary afternoon, these cover the first minute after midnight and the last
    // minute of a day, where 12-hour texts are easily misread. The years 1999 and 2030 need
    // different centuries when a short date shows only two digits.
    const Date dates[] = {Date(2026, 12, 13, 15, 4, 5), Date(1999, 1, 2, 0, 0, 59), Date(2030, 7, 31, 23, 59, 0)};
    for (const QLocale& loc : locales) {
        ScopedLocale scoped(loc);
        for (const Date& d : dates) {
            const std::string label = d.AbbreviatedDate() + ", " + d.LongTime();
            Date out(0.0);
            // ASSERT, because comparing `out` after a failed parse would say nothing useful.
            ASSERT_TRUE(ParseDate(label, out)) << loc.name().toStdString() << " " << label;
            EXPECT_EQ(out.TotalSeconds(), d.TotalSeconds()) << loc.name().toStdString() << " " << label;

            // The date-only texts carry no time, so they must read back as midnight of the same
            // day.
            const Date dayOnly(d.Year(), d.Month(), d.Day());
            for (const std::string& text : {d.ShortDate(), d.LongDate(), d.AbbreviatedDate(), d.SQLDate()}) {
                Date o(0.0);
                ASSERT_TRUE(ParseDate(text, o)) << loc.name().toStdString() << " " << text;
                EXPECT_EQ(o.TotalSeconds(), dayOnly.TotalSeconds()) << loc.name().toStdString() << " " << text;
            }
        }
    }
    // A start value no parse would produce by accident: a failed reading, the empty text included,
    // must leave the caller's date as it was.
    Date untouched(123.0);
    EXPECT_FALSE(ParseDate("not a date", untouched));
    EXPECT_FALSE(ParseDate("", untouched));
    EXPECT_EQ(untouched.TotalSeconds(), 123.0);
}

// ---- the strict month/day/year reading and the seam for "now" ----------------------------

namespace {

// When ok is false the three numbers are not looked at.
struct MDYCase {
    const char* text;
    bool ok;
    int y, mo, d;
};

// The whole text must be month/day/year: no leading space, no sign, no fourth part, and no
// three-digit month. Years are taken as written, so 85 is the year 85 and not 1985, and 2100 is
// accepted while 2101 is not. Days are checked against the month, so 29 February passes in 2000
// and 2024 but fails in 1900 and 2023.
const MDYCase kMDYCases[] = {
    {"07/01/85", true, 85, 7, 1},
    {"7/1/85", true, 85, 7, 1},
    {"07/01/1985", true, 1985, 7, 1},
    {"9/30/2024", true, 2024, 9, 30},
    {"02/29/2024", true, 2024, 2, 29},
    {"2/29/2000", true, 2000, 2, 29},
    {"12/31/2100", true, 2100, 12, 31},
    {"1/1/0", true, 0, 1, 1},
    {"02/29/2023", false, 0, 0, 0},
    {"02/29/1900", false, 0, 0, 0},
    {"02/30/2024", false, 0, 0, 0},
    {"04/31/2024", false, 0, 0, 0},
    {"13/01/2000", false, 0, 0, 0},
    {"00/10/2000", false, 0, 0, 0},
    {"10/00/2000", false, 0, 0, 0},
    {"1/1/2101", false, 0, 0, 0},
    {"1/1/02150", false, 0, 0, 0},
    {"007/1/85", false, 0, 0, 0},
    {"7/1", false, 0, 0, 0},
    {"7/1/85/3", false, 0, 0, 0},
    {" 7/1/85", false, 0, 0, 0},
    {"7/1/-5", false, 0, 0, 0},
    {"July 1, 1985", false, 0, 0, 0},
    {"", false, 0, 0, 0},
};

}   // namespace

TEST(DateMDYTest, ReadsMonthDayYearWhateverTheLocale)
{
    for (const QLocale& loc : {QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        ScopedLocale scoped(loc);
        for (const MDYCase& c : kMDYCases) {
            // Its time is not midnight, so a failed parse that changed either the date or the time
            // would show.
            Date sentinel(1999, 9, 9, 9, 9, 9);
            Date d = sentinel;
            const std::string what = std::string(c.text) + " in " + loc.name().toStdString();
            ASSERT_EQ(ParseDateMDY(c.text, d), c.ok) << what;
            if (c.ok) {
                ExpectFields(d, {c.y, c.mo, c.d, 0, 0, 0}, what);
            } else {
                EXPECT_EQ(d, sentinel) << what;
            }
        }
    }
}

TEST(DateMDYTest, MonthLengthsFollowTheYear)
{
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    // A century year is a leap year only if 400 divides it: 2000 is, 1900 is not.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    // A month outside 1 to 12 has 0 days; it is not rolled into a neighbouring year.
    EXPECT_EQ(DaysInMonth(2023, 0), 0);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST(DateNowSeamTest, NewDatesHoldTheSeamsTimeUntilItIsReset)
{
    const double fixed = Date(2024, 2, 3, 4, 5, 6).TotalSeconds();
    // Both the default constructor and Now() must take their time from this function. It captures
    // `fixed` by value, so it does not depend on the local variable.
    SetNowForTesting([fixed] { return fixed; });
    EXPECT_EQ(Date().TotalSeconds(), fixed);
    EXPECT_EQ(Date::Now().TotalSeconds(), fixed);
    SetNowForTesting(nullptr);
    // Passing null brings the real clock back. The check needs a machine whose clock reads 2025 or
    // later.
    EXPECT_GT(Date().Year(), 2024);
}
