#include "ui/chartdates.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "sitedata/sitedescription.h"

namespace tesmo {

std::optional<ModelCalendar> SiteCalendarOf(const std::string& driverFile) {
    if (driverFile.empty()) return std::nullopt;
    const std::string path = SiteDescriptionPathFor(driverFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    try {
        return ReadSiteDescription(path).Calendar();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

constexpr double kGregorianDaysPerYear = 365.2425;
constexpr double kDaysPerMonth = kGregorianDaysPerYear / 12;
// More ticks than this would be unreadable and slow; a zoom that asks for them gets fewer.
constexpr int kMaxTicks = 400;

// The smallest of `steps` not below `wanted`, else the last.
int StepAtLeast(double wanted, std::initializer_list<int> steps) {
    for (int s : steps)
        if (s >= wanted) return s;
    return *(steps.end() - 1);
}

int YearStep(double wantedYears) {
    if (wantedYears <= 1) return 1;
    // 1, 2, 5, 10, 20, 50, ... years.
    double scale = 1;
    while (true) {
        for (int m : {1, 2, 5})
            if (m * scale >= wantedYears) return static_cast<int>(m * scale);
        scale *= 10;
    }
}

}  // namespace

double DateTicker::getTickStep(const QCPRange& range) {
    // Days per tick for about tickCount() ticks; createTickVector rounds it to calendar units.
    return range.size() / std::max(1, tickCount());
}

QVector<double> DateTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks;
    if (!(range.size() > 0) || !std::isfinite(range.lower) || !std::isfinite(range.upper))
        return ticks;
    // Beyond the years that dates can be written for, the axis has nothing to show.
    const CivilDate first = calendar_.DateOf(range.lower);
    const CivilDate last = calendar_.DateOf(range.upper);
    if (first.year < kFirstYear || last.year > kLastYear) return ticks;

    if (tickStep >= 0.8 * kGregorianDaysPerYear) {
        unit_ = Unit::Year;
        const int step = YearStep(tickStep / kGregorianDaysPerYear);
        int year = first.year + (step - first.year % step) % step;
        for (; year <= last.year && ticks.size() < kMaxTicks; year += step) {
            const double t = calendar_.TimeOf({year, 1, 1});
            if (t >= range.lower && t <= range.upper) ticks.append(t);
        }
    } else if (tickStep >= 0.8 * kDaysPerMonth) {
        unit_ = Unit::Month;
        const int step = StepAtLeast(tickStep / kDaysPerMonth, {1, 2, 3, 6});
        int index = first.year * 12 + (first.month - 1);
        index += (step - index % step) % step;
        for (; ticks.size() < kMaxTicks; index += step) {
            const CivilDate d{index / 12, index % 12 + 1, 1};
            if (d > last) break;
            const double t = calendar_.TimeOf(d);
            if (t >= range.lower && t <= range.upper) ticks.append(t);
        }
    } else {
        unit_ = Unit::Day;
        const int step = StepAtLeast(tickStep, {1, 2, 7, 14});
        // Whole days from time 1, so that ticks fall on the starts of days.
        double t = 1 + std::ceil((range.lower - 1) / step) * step;
        for (; t <= range.upper && ticks.size() < kMaxTicks; t += step)
            ticks.append(t);
    }
    return ticks;
}

QString DateTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const CivilDate d = calendar_.DateOf(tick);
    switch (unit_) {
        case Unit::Year:
            return QString::number(d.year);
        case Unit::Month:
            return QStringLiteral("%1-%2")
                .arg(d.year, 4, 10, QLatin1Char('0'))
                .arg(d.month, 2, 10, QLatin1Char('0'));
        case Unit::Day:
            break;
    }
    return QString::fromStdString(FormatIsoDate(d));
}

}  // namespace tesmo
