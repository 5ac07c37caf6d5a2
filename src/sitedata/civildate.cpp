/*
 * Provides proleptic Gregorian date arithmetic, fixed-width date text, and the model calendar that
 * maps run times to dates. Parsing checks the exact layout and digits first, then checks through
 * IsValidDate that the date exists. Calendar times go to dates through a day count from the origin
 * and AddDays, which runs through DaysFromCivil and CivilFromDays. Format builds on DateOf and
 * adds a time of day for fractional times.
 */
#include "sitedata/civildate.h"

#include <cmath>

#include "fileio/numtext.h"
#include "model/exceptions.h"

namespace tesmo {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 has 0 days, so IsValidDate rejects every day in it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

int DayOfYear(const CivilDate& date) {
    // January 1 is 0 days after itself, so it gives day 1.
    return static_cast<int>(DaysBetween(CivilDate{date.year, 1, 1}, date)) + 1;
}

// The era arithmetic of H. Hinnant's "chrono-compatible low-level date algorithms": a 400-year
// era has exactly 146097 days, and counting years from 1 March puts the leap day last.
int64_t DaysFromCivil(const CivilDate& date) {
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the counted year.
    const int64_t y = static_cast<int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
    // This shifts negative years down so the division floors instead of truncating toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (date.month + 9) % 12;  // March = 0
    const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked example for 1970-01-01: y=1969, era=4, yoe=369, mp=10, doy=306, doe=135080. Then
    // 4*146097+135080 is 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Shifted months 10 and 11 are January and February, which belong to the next calendar year.
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

CivilDate AddDays(const CivilDate& date, int64_t days) {
    return CivilFromDays(DaysFromCivil(date) + days);
}

int64_t DaysBetween(const CivilDate& from, const CivilDate& to) {
    return DaysFromCivil(to) - DaysFromCivil(from);
}

namespace {

bool Digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    // The callers check the text length before calling, so from+count never passes the end.
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::optional<CivilDate> Checked(int y, int m, int d) {
    if (!IsValidDate(y, m, d)) return std::nullopt;
    return CivilDate{y, m, d};
}

}  // namespace

std::optional<CivilDate> ParseIsoDate(std::string_view text) {
    int y = 0;
    int m = 0;
    int d = 0;
    // The size test comes first, so the separator and digit reads stay inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, y) ||
        !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d)) {
        return std::nullopt;
    }
    return Checked(y, m, d);
}

std::optional<CivilDate> ParseCompactDate(std::string_view text) {
    int y = 0;
    int m = 0;
    int d = 0;
    if (text.size() != 8 || !Digits(text, 0, 4, y) || !Digits(text, 4, 2, m) ||
        !Digits(text, 6, 2, d)) {
        return std::nullopt;
    }
    return Checked(y, m, d);
}

namespace {

void AppendDigits(std::string& text, long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    // This pads with leading zeros up to the width; at least one digit is always written.
    for (int i = n; i < width; ++i)
        text += '0';
    while (n > 0)
        text += digits[--n];
}

}  // namespace

std::string FormatIsoDate(const CivilDate& date) {
    std::string text;
    AppendDigits(text, date.year, 4);
    text += '-';
    AppendDigits(text, date.month, 2);
    text += '-';
    AppendDigits(text, date.day, 2);
    return text;
}

double ModelCalendar::TimeOf(const CivilDate& date) const {
    // The origin itself maps to time 1.0.
    return static_cast<double>(DaysBetween(origin_, date)) + 1.0;
}

CivilDate ModelCalendar::DateOf(double time) const {
    // Floor puts fractional times on their own day. For example, 1.5 is the origin's date and 0.5
    // is the day before.
    const double days = std::floor(time - 1.0);
    // Beyond some 11 000 years either way no date has four year digits.
    if (!(std::fabs(days) < 4.0e6)) throw Exception("Time " + FormatGeneral(time) + " has no date");
    const CivilDate date = AddDays(origin_, static_cast<int64_t>(days));
    if (date.year < kFirstYear || date.year > kLastYear) {
        throw Exception("Time " + FormatGeneral(time) + " has no date");
    }
    return date;
}

std::string ModelCalendar::Format(double time) const {
    const double whole = std::floor(time);
    std::string text = FormatIsoDate(DateOf(time));
    if (whole == time) return text;
    // Seconds into the day, rounded; a fraction that rounds up to midnight stays 23:59:59 of
    // its own day rather than naming the next date without its own day's number.
    long seconds = std::lround((time - whole) * 86400.0);
    // For example, time 1.9999999 rounds to 86400 seconds and is clamped to 86399, which prints as
    // 23:59:59.
    if (seconds >= 86400) seconds = 86399;
    text += 'T';
    AppendDigits(text, seconds / 3600, 2);
    text += ':';
    AppendDigits(text, seconds / 60 % 60, 2);
    text += ':';
    AppendDigits(text, seconds % 60, 2);
    return text;
}

}  // namespace tesmo
