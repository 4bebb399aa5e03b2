/*
 * Converts one double, the seconds since 1904 on the local wall clock, to calendar fields and
 * back, and reads and writes date texts. Split takes the count apart through CivilFromDays and
 * Assemble builds it through DaysFromCivil; a field setter runs one after the other with a single
 * field replaced. The system time zone matters for Unix times, the GMT offset and the current
 * time. ParseDate asks a cache first, then tries SQL forms and locale formats, while ParseDateMDY
 * depends on neither cache nor locale.
 */
#include "platform/fw/values/Date.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <ctime>
#include <vector>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"

namespace fw {

namespace {

// Rounds towards negative infinity, where C++ division rounds towards zero: FloorDiv(-1, 86400) is
// -1, not 0. Dates before 1904 and months below 1 depend on it.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March here: January and February belong to the year before, and a
    // leap day comes last, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0; 153 days in five months give the pattern of 31 and 30.
    // 1 January is (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
    // 1904-01-01, era 4 and doe 110973 give -24107.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year; the two must change together.
void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365, so the last day of the era still gives year
    // 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, undoing the first step of DaysFromCivil.
    if (m <= 2) ++y;
}

const int64_t kEpochDays = DaysFromCivil(1904, 1, 1);

std::string ToStd(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Rewrites runs of one pattern letter outside quoted literals: `from` letters in a
// run of exactly `runLength` become `replacement` (may be empty to drop the run).
QString RewriteRuns(const QString& format, QChar letter, int runLength, const QString& replacement)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == letter) {
            qsizetype j = i;
            while (j < format.size() && format.at(j) == letter) ++j;
            const qsizetype run = j - i;
            // A negative runLength matches a run of whatever length. Other runs are copied whole,
            // so a single "d" survives when "dddd" is replaced.
            out += (runLength < 0 || run == runLength) ? replacement : format.mid(i, run);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Qt writes full names for four letters and short ones for three: "dddd, MMMM d" becomes "ddd, MMM
// d".
QString AbbreviatedFormat(const QLocale& loc)
{
    QString f = loc.dateFormat(QLocale::LongFormat);
    f = RewriteRuns(f, QLatin1Char('d'), 4, QStringLiteral("ddd"));
    f = RewriteRuns(f, QLatin1Char('M'), 4, QStringLiteral("MMM"));
    return f;
}

QString LongTimeFormat(const QLocale& loc)
{
    // The framework's long time has seconds but no time zone.
    QString f = RewriteRuns(loc.timeFormat(QLocale::LongFormat), QLatin1Char('t'), -1, QString());
    // Removes the space left behind where the zone letters stood at the end.
    return f.trimmed();
}

QDate ToQDate(int64_t y, int32_t m, int32_t d) { return QDate(static_cast<int>(y), m, d); }

}   // namespace

namespace {
std::function<double()> gTestNow;
}   // namespace

void SetNowForTesting(std::function<double()> now) { gTestNow = std::move(now); }

Date::Date()
{
    if (gTestNow) {
        total_ = gTestNow();
        return;
    }
    const std::time_t now = std::time(nullptr);
    *this = FromUnixTime(static_cast<int64_t>(now));
}

Date::Date(double totalSeconds) : total_(totalSeconds) {}

Date::Date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    Assemble(year, month, day, hour, minute, second, 0.0);
}

Date Date::FromUnixTime(int64_t unixSeconds)
{
    // Qt gives the offset in force at that instant, daylight saving included. One hour ahead of
    // UTC, Unix time 0 becomes 3600 + 2082844800 = 2082848400.
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::LocalTime);
    return Date(static_cast<double>(unixSeconds + dt.offsetFromUtc()) + kSecondsFrom1904To1970);
}

int64_t Date::UnixTime() const
{
    // Takes the offset off again. GMTOffset prefers an offset set by hand, so the instant survives
    // SetGMTOffset. floor puts -0.5 in second -1, not 0.
    return TruncTo<int64_t>(std::floor(total_ - kSecondsFrom1904To1970 - GMTOffset() * 3600.0));
}

Date Date::FromQDateTime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    Date r(0.0);
    r.Assemble(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec() / 1000.0);
    return r;
}

QDateTime Date::ToQDateTime() const
{
    const Fields f = Split();
    // The fraction is cut, not rounded, to milliseconds: 0.9996 rounded up would be 1000, which
    // QTime does not accept.
    return QDateTime(ToQDate(f.year, f.month, f.day),
                     QTime(f.hour, f.minute, f.second, static_cast<int>(f.fraction * 1000.0)), Qt::LocalTime);
}

Date::Fields Date::Split() const
{
    Fields f{};
    // Beyond about +-3 billion years the calendar means nothing; clamping keeps the
    // arithmetic below free of overflow.
    constexpr double kLimit = 1e17;
    // floor keeps the fraction from going negative before 1904: -0.5 is second -1 plus 0.5, which
    // reads as 1903-12-31 23:59:59.
    double whole = std::floor(total_);
    // NaN and infinities read as 1904-01-01 00:00:00; casting them to an integer would be
    // undefined.
    if (!std::isfinite(whole)) whole = 0.0;
    whole = std::clamp(whole, -kLimit, kLimit);
    f.fraction = std::isfinite(total_) && std::fabs(total_) < kLimit ? total_ - whole : 0.0;
    const int64_t s = static_cast<int64_t>(whole);
    const int64_t days = FloorDiv(s, 86400);
    int64_t rest = s - days * 86400;
    CivilFromDays(days + kEpochDays, f.year, f.month, f.day);
    f.hour = static_cast<int32_t>(rest / 3600);
    rest %= 3600;
    f.minute = static_cast<int32_t>(rest / 60);
    f.second = static_cast<int32_t>(rest % 60);
    return f;
}

void Date::Assemble(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                    double fraction)
{
    // Months carry into the year first, because DaysFromCivil needs 1 to 12: month 13 adds a year
    // and becomes 1, month 0 takes a year off and becomes 12.
    year += FloorDiv(month - 1, 12);
    month = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;
    // The other fields are added as plain counts, so they may lie outside their usual range. 31
    // February 2026 is 1 February plus 30 days, which is 3 March.
    const int64_t days = DaysFromCivil(year, month, 1) + (day - 1) - kEpochDays;
    total_ = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
}

int32_t Date::Year() const { return static_cast<int32_t>(Split().year); }
int32_t Date::Month() const { return Split().month; }
int32_t Date::Day() const { return Split().day; }
int32_t Date::Hour() const { return Split().hour; }
int32_t Date::Minute() const { return Split().minute; }
int32_t Date::Second() const { return Split().second; }

int32_t Date::DayOfWeek() const
{
    // The same limits as in Split keep the integer cast defined.
    const double whole = std::isfinite(total_) ? std::clamp(std::floor(total_), -1e17, 1e17) : 0.0;
    const int64_t days = FloorDiv(static_cast<int64_t>(whole), 86400);
    // 1904-01-01 was a Friday (6 when Sunday is 1).
    return static_cast<int32_t>(((days + 5) % 7 + 7) % 7 + 1);
}

int32_t Date::DayOfYear() const
{
    const Fields f = Split();
    return static_cast<int32_t>(DaysFromCivil(f.year, f.month, f.day) - DaysFromCivil(f.year, 1, 1) + 1);
}

int32_t Date::WeekOfYear() const
{
    const Fields f = Split();
    const int64_t jan1 = DaysFromCivil(f.year, 1, 1);
    const int32_t jan1Weekday = static_cast<int32_t>(((jan1 + 4) % 7 + 7) % 7);   // 0 = Sunday (1970-01-01 a Thursday)
    // Shifting by the weekday of 1 January makes weeks change on Sundays. 2026 begins on a
    // Thursday (4): Saturday the 3rd gives (2 + 4) / 7 + 1 = 1, Sunday the 4th (3 + 4) / 7 + 1 =
    // 2.
    return (DayOfYear() - 1 + jan1Weekday) / 7 + 1;
}

// As in the other field setters, a day the month lacks rolls over: 29 February moved to 2025
// becomes 1 March. The fraction and an offset set by hand are kept.
void Date::SetYear(int32_t v)
{
    const Fields f = Split();
    Assemble(v, f.month, f.day, f.hour, f.minute, f.second, f.fraction);
}
void Date::SetMonth(int32_t v)
{
    const Fields f = Split();
    Assemble(f.year, v, f.day, f.hour, f.minute, f.second, f.fraction);
}
void Date::SetDay(int32_t v)
{
    const Fields f = Split();
    Assemble(f.year, f.month, v, f.hour, f.minute, f.second, f.fraction);
}
void Date::SetHour(int32_t v)
{
    const Fields f = Split();
    Assemble(f.year, f.month, f.day, v, f.minute, f.second, f.fraction);
}
void Date::SetMinute(int32_t v)
{
    const Fields f = Split();
    Assemble(f.year, f.month, f.day, f.hour, v, f.second, f.fraction);
}
void Date::SetSecond(int32_t v)
{
    const Fields f = Split();
    Assemble(f.year, f.month, f.day, f.hour, f.minute, v, f.fraction);
}

double Date::GMTOffset() const
{
    // An offset set by hand wins over the time zone and stays in force when the date changes.
    if (hasOffset_) return offsetHours_;
    const Fields f = Split();
    const QDate d = ToQDate(f.year, f.month, f.day);
    // QDate has no year 0 and a limited range; such dates get offset 0.
    if (!d.isValid()) return 0.0;
    const QDateTime local(d, QTime(f.hour, f.minute, f.second), Qt::LocalTime);
    return local.offsetFromUtc() / 3600.0;
}

void Date::SetGMTOffset(double hours)
{
    // Must be read before hasOffset_ is set, or GMTOffset would no longer give the old value.
    // Going from 1.0 to 3.0 adds 7200 seconds, and UnixTime stays the same.
    const double old = GMTOffset();
    total_ += (hours - old) * 3600.0;
    offsetHours_ = hours;
    hasOffset_ = true;
}

std::string Date::ShortDate() const
{
    const Fields f = Split();
    return ToStd(QLocale().toString(ToQDate(f.year, f.month, f.day), QLocale::ShortFormat));
}

std::string Date::LongDate() const
{
    const Fields f = Split();
    return ToStd(QLocale().toString(ToQDate(f.year, f.month, f.day), QLocale::LongFormat));
}

std::string Date::AbbreviatedDate() const
{
    const Fields f = Split();
    const QLocale loc;
    return ToStd(loc.toString(ToQDate(f.year, f.month, f.day), AbbreviatedFormat(loc)));
}

std::string Date::ShortTime() const
{
    const Fields f = Split();
    return ToStd(QLocale().toString(QTime(f.hour, f.minute, f.second), QLocale::ShortFormat));
}

std::string Date::LongTime() const
{
    const Fields f = Split();
    const QLocale loc;
    return ToStd(loc.toString(QTime(f.hour, f.minute, f.second), LongTimeFormat(loc)));
}

std::string Date::SQLDate() const
{
    const Fields f = Split();
    char buf[32];
    // The limit in Split keeps the year to ten digits and a sign, so the text fits.
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(f.year), f.month, f.day);
    return buf;
}

std::string Date::SQLDateTime() const
{
    const Fields f = Split();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(f.year), f.month, f.day,
                  f.hour, f.minute, f.second);
    return buf;
}

namespace {

// Fills out with year, month, day, hour, minute and second. A failed range check leaves it already
// written, so callers use it only after true.
bool ParseSQL(const std::string& text, bool needTime, int64_t out[6])
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!m.hasMatch()) return false;
    if (needTime && m.captured(4).isEmpty()) return false;
    // A missing time gives empty captures, which toLongLong turns into 0: a date alone means
    // midnight.
    for (int i = 0; i < 6; ++i) out[i] = m.captured(i + 1).toLongLong();
    if (out[1] < 1 || out[1] > 12 || out[2] < 1 || out[2] > 31 || out[3] > 23 || out[4] > 59 || out[5] > 59)
        return false;
    return true;
}

}   // namespace

void Date::SetSQLDate(const std::string& text)
{
    int64_t v[6];
    // Thrown before Assemble, so a bad text leaves the date unchanged.
    if (!ParseSQL(text, false, v)) throw UnsupportedFormatException("Not an SQL date: " + text);
    Assemble(v[0], v[1], v[2], 0, 0, 0, 0.0);
}

void Date::SetSQLDateTime(const std::string& text)
{
    int64_t v[6];
    if (!ParseSQL(text, false, v)) throw UnsupportedFormatException("Not an SQL date and time: " + text);
    Assemble(v[0], v[1], v[2], v[3], v[4], v[5], 0.0);
}

namespace {

bool HasTwoDigitYear(const QString& format)
{
    // Puts a marker in place of each unquoted run of exactly two y and looks for it; "yyyy" is a
    // run of four and stays.
    return RewriteRuns(format, QLatin1Char('y'), 2, QStringLiteral("\x01")).contains(QChar(1));
}

// Qt reads a two-digit year as 19yy; take the century that puts it at most 20 years ahead.
int FixTwoDigitYear(int parsedYear)
{
    // If this year is 2026, 1946 becomes 2046, while 1947 stays because 2047 is more than 20 years
    // ahead.
    const int current = QDate::currentDate().year();
    int y = parsedYear;
    while (y + 100 <= current + 20) y += 100;
    return y;
}

}   // namespace

namespace {

// The first form that fits wins, so the order of the attempts decides how an ambiguous text is
// read.
bool ParseDateUncached(const std::string& text, Date& result)
{
    const QString input = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // Every form read here has digits (at least the day or the year).
    if (std::none_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); })) return false;

    int64_t sql[6];
    if (ParseSQL(text, false, sql)) {
        result = Date(static_cast<int32_t>(sql[0]), static_cast<int32_t>(sql[1]), static_cast<int32_t>(sql[2]),
                      static_cast<int32_t>(sql[3]), static_cast<int32_t>(sql[4]), static_cast<int32_t>(sql[5]));
        return true;
    }

    // The default locale goes first, so its order of day and month decides a text such as
    // 3/4/2026. The C locale then adds English names.
    std::vector<QLocale> locales{QLocale()};
    if (QLocale().name() != QLocale::c().name()) locales.push_back(QLocale::c());

    for (const QLocale& loc : locales) {
        QStringList dateFormats{loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat),
                                AbbreviatedFormat(loc), loc.dateFormat(QLocale::NarrowFormat)};
        // Numeric dates typed with the full year.
        const QString shortFull =
            RewriteRuns(loc.dateFormat(QLocale::ShortFormat), QLatin1Char('y'), 2, QStringLiteral("yyyy"));
        if (!dateFormats.contains(shortFull)) dateFormats << shortFull;
        const QStringList timeFormats{LongTimeFormat(loc), loc.timeFormat(QLocale::ShortFormat),
                                      loc.timeFormat(QLocale::LongFormat)};
        const QStringList separators{QStringLiteral(", "), QStringLiteral(" ")};

        for (const QString& df : dateFormats) {
            // The format must match the whole input, so a text with a time fails here and goes on
            // to the pairs below. Five date formats make 5 * (1 + 3 * 2) = 35 tries for one
            // locale.
            const QDate d = loc.toDate(input, df);
            if (d.isValid()) {
                const int y = HasTwoDigitYear(df) ? FixTwoDigitYear(d.year()) : d.year();
                result = Date(y, d.month(), d.day());
                return true;
            }
            for (const QString& tf : timeFormats) {
                for (const QString& sep : separators) {
                    const QDateTime dt = loc.toDateTime(input, df + sep + tf);
                    if (dt.isValid()) {
                        const int y = HasTwoDigitYear(df) ? FixTwoDigitYear(dt.date().year()) : dt.date().year();
                        result = Date(y, dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                                      dt.time().second());
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

}   // namespace

// Sorting by a date column parses the same cell texts over and over, and a failed
// parse tries every format, so results are remembered per locale and text.
bool ParseDate(const std::string& text, Date& result)
{
    struct Entry {
        bool ok;
        double seconds;
    };
    // One cache for each thread, so no lock is needed.
    thread_local std::unordered_map<std::string, Entry> cache;
    thread_local QString cacheLocale;
    const QString localeName = QLocale().name() + QLatin1Char('/') + QLocale().bcp47Name();
    // Results depend on the locale, so a change of it empties the cache. The size is checked
    // before the insert, which allows at most 4097 entries.
    if (localeName != cacheLocale || cache.size() > 4096) {
        cache.clear();
        cacheLocale = localeName;
    }
    const auto it = cache.find(text);
    if (it != cache.end()) {
        if (it->second.ok) result = Date(it->second.seconds);
        return it->second.ok;
    }
    // Parsing into a local date keeps result untouched on failure.
    Date parsed(0.0);
    const bool ok = ParseDateUncached(text, parsed);
    cache.emplace(text, Entry{ok, parsed.TotalSeconds()});
    if (ok) result = parsed;
    return ok;
}

namespace {

// The digits of one field, at most `maxDigits` of them and at least one; -1 otherwise.
int32_t StrictField(const std::string& text, size_t maxDigits)
{
    // The length limit also keeps v from overflowing, as callers pass 4 at most.
    if (text.empty() || text.size() > maxDigits) return -1;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}   // namespace

bool ParseDateMDY(const std::string& text, Date& result)
{
    const size_t a = text.find('/');
    if (a == std::string::npos) return false;
    const size_t b = text.find('/', a + 1);
    if (b == std::string::npos) return false;
    const int32_t month = StrictField(text.substr(0, a), 2);
    const int32_t day = StrictField(text.substr(a + 1, b - a - 1), 2);
    // Takes everything after the second slash, so a third slash makes StrictField fail.
    const int32_t year = StrictField(text.substr(b + 1), 4);
    if (month < 1 || month > 12 || day < 1 || year < 0 || year > 2100) return false;
    // 2/29/2024 passes and 2/29/2023 is refused; without this check the constructor would roll it
    // over to 1 March.
    if (day > DaysInMonth(year, month)) return false;
    result = Date(year, month, day);
    return true;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // A century is a leap year only when 400 divides it: February has 28 days in 1900 and 29 in
    // 2000.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}   // namespace fw
