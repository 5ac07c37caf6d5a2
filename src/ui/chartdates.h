// Dates on the chart's time axis. With the site's calendar known (NAME.site.json beside the
// driver file gives the date of time 1), the axis shows years, months or days, whichever gives
// a readable number of ticks at the present zoom; without it the axis stays in days.
#pragma once

#include <qcustomplot.h>
#include <optional>
#include <string>

#include "sitedata/civildate.h"

namespace tesmo {

// The calendar of the site whose drivers are in `driverFile`: from its site description, or
// none when there is no description, it has no origin or it cannot be read (the chart then
// shows days, which is never wrong).
std::optional<ModelCalendar> SiteCalendarOf(const std::string& driverFile);

// Ticks at the starts of years (every 1, 2, 5, 10, ... years), of months (every 1, 2, 3 or 6)
// or of days (every 1, 2, 7 or 14), labelled "2012", "2012-03" or "2012-03-15".
class DateTicker : public QCPAxisTicker {
  public:
    explicit DateTicker(ModelCalendar calendar) : calendar_(calendar) {}

    enum class Unit { Year, Month, Day };
    Unit LastUnit() const { return unit_; }

  protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double) override { return 0; }
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

  private:
    ModelCalendar calendar_;
    Unit unit_ = Unit::Day;
};

}  // namespace tesmo
