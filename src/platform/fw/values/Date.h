#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QDateTime;

namespace fw {

// The framework's Date. Its one true value is TotalSeconds: seconds since
// 1904-01-01 00:00:00 *local wall-clock time* (no time zone inside the count), so the
// fields are plain calendar arithmetic on it and never shift with daylight saving.
//
// In the framework a Date is an object (assignments share it, a missing date is nil).
// Here Date is a copyable value; where sharing or nil matters hold fw::Ref<fw::Date>.
//
// Field setters normalise like the framework did: SetMonth(13) is January of the next
// year, SetDay(0) the last day of the previous month, SetMinute(-1) the minute before.
class Date {
public:
    Date();                               // the current local date and time
    explicit Date(double totalSeconds);   // exactly that TotalSeconds
    Date(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0);

    static Date Now() { return Date(); }
    static Date FromTotalSeconds(double s) { return Date(s); }
    // From/to a Unix time (seconds since 1970 UTC), through the system time zone.
    static Date FromUnixTime(int64_t unixSeconds);
    int64_t UnixTime() const;
    // From/to Qt's date-time (its local wall-clock fields are used).
    static Date FromQDateTime(const QDateTime& dt);
    QDateTime ToQDateTime() const;

    double TotalSeconds() const { return total_; }
    void SetTotalSeconds(double s) { total_ = s; }

    int32_t Year() const;
    int32_t Month() const;   // 1..12
    int32_t Day() const;     // 1..31
    int32_t Hour() const;    // 0..23
    int32_t Minute() const;
    int32_t Second() const;
    int32_t DayOfWeek() const;    // 1 = Sunday .. 7 = Saturday
    int32_t DayOfYear() const;    // 1..366
    int32_t WeekOfYear() const;   // 1..53; week 1 holds January 1st, weeks start on Sunday

    void SetYear(int32_t v);
    void SetMonth(int32_t v);
    void SetDay(int32_t v);
    void SetHour(int32_t v);
    void SetMinute(int32_t v);
    void SetSecond(int32_t v);

    // Offset of this date's local time from GMT in hours (e.g. 1.0 for CET, 2.0 in
    // CEST), from the system time zone at this date. Setting it keeps the instant and
    // moves the wall clock: TotalSeconds changes by (new - old) hours.
    double GMTOffset() const;
    void SetGMTOffset(double hours);

    // The framework's date texts in the system locale (QLocale::system()):
    std::string ShortDate() const;         // locale short date, e.g. "12/13/26"
    std::string LongDate() const;          // locale long date with weekday, e.g. "Sunday, December 13, 2026"
    std::string AbbreviatedDate() const;   // long form with abbreviated names, e.g. "Sun, Dec 13, 2026"
    std::string ShortTime() const;         // hours and minutes, e.g. "3:04 PM"
    std::string LongTime() const;          // with seconds, no time zone, e.g. "3:04:05 PM"
    std::string SQLDate() const;           // "YYYY-MM-DD"
    std::string SQLDateTime() const;       // "YYYY-MM-DD HH:MM:SS"
    // Setting from SQL texts; a text that does not parse raises UnsupportedFormatException.
    void SetSQLDate(const std::string& text);
    void SetSQLDateTime(const std::string& text);

    friend bool operator==(const Date& a, const Date& b) { return a.total_ == b.total_; }
    friend bool operator!=(const Date& a, const Date& b) { return a.total_ != b.total_; }
    friend bool operator<(const Date& a, const Date& b) { return a.total_ < b.total_; }

private:
    struct Fields {
        int64_t year;
        int32_t month, day, hour, minute, second;
        double fraction;
    };
    Fields Split() const;
    void Assemble(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                  double fraction);

    double total_ = 0.0;
    bool hasOffset_ = false;   // set by SetGMTOffset
    double offsetHours_ = 0.0;
};

// The framework's date parser: reads the date texts above (short, long, abbreviated
// date, optionally followed by ", " or " " and a short or long time), SQL dates and
// date-times, and numeric dates in the locale's order. True and `result` set when it
// read a date; False and `result` untouched otherwise.
bool ParseDate(const std::string& text, Date& result);

// A strict numeric date "M/D/Y" as date fields show it, whatever the locale: month and day of
// one or two digits, the year of one to four digits taken as written (0 to 2100), and only
// days the calendar has (no rollover into the next month). True and `result` set to that day
// at midnight; False and `result` untouched otherwise.
bool ParseDateMDY(const std::string& text, Date& result);
// The days of a month of the proleptic Gregorian calendar; 0 for a month outside 1 to 12.
int32_t DaysInMonth(int32_t year, int32_t month);

// Test seam: a new Date() holds the TotalSeconds that `now` answers, until it is reset with
// nullptr.
void SetNowForTesting(std::function<double()> now);

// Seconds from 1904-01-01 to 1970-01-01.
constexpr double kSecondsFrom1904To1970 = 2082844800.0;

}   // namespace fw
