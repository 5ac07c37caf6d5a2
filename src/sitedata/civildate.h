// Calendar dates without a time of day, a time zone or a locale: the proleptic Gregorian
// calendar by day-count arithmetic, and the model's calendar, in which time t is the date
// origin + (t - 1) days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmo {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..DaysInMonth(year, month)

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
int DayOfYear(const CivilDate& date);  // 1..366

// Days since 1970-01-01 (negative before it), and back.
int64_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(int64_t days);
CivilDate AddDays(const CivilDate& date, int64_t days);
int64_t DaysBetween(const CivilDate& from, const CivilDate& to);  // to - from

// Years 1 to 9999 only: the written forms have four year digits.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// "YYYY-MM-DD" exactly; nullopt for anything else, including dates that do not exist.
std::optional<CivilDate> ParseIsoDate(std::string_view text);
// "YYYYMMDD", as the TIMESTAMP of FLUXNET's daily files.
std::optional<CivilDate> ParseCompactDate(std::string_view text);
std::string FormatIsoDate(const CivilDate& date);

// The calendar of a run: time t (in days) is the date origin + (t - 1) days.
class ModelCalendar {
  public:
    explicit ModelCalendar(CivilDate origin) : origin_(origin) {}

    const CivilDate& Origin() const { return origin_; }
    // The model time at the start of `date`.
    double TimeOf(const CivilDate& date) const;
    // The date that time t falls on; fractional times fall on the date whose day they are in.
    CivilDate DateOf(double time) const;
    // "YYYY-MM-DD" for a whole day, "YYYY-MM-DDThh:mm:ss" (rounded to the second) otherwise.
    std::string Format(double time) const;

  private:
    CivilDate origin_;
};

}  // namespace tesmo
