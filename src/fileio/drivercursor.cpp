#include "fileio/drivercursor.h"

#include <cmath>

namespace tesmo {

bool DriverCursor::ReadRow(double& time, const double*& values) {
    if (next_ >= series_.Rows()) return false;
    time = series_.Time(next_);
    values = series_.Values(next_);
    ++next_;
    return true;
}

void DriverCursor::Get(DriverTable& table, double time, double stopTime) {
    const int n = series_.NumDrivers();
    auto takeValues = [&](const double* row) {
        for (int i = 1; i <= n; ++i)
            table[i].value = row[i - 1];
    };

    if (prevTime_ == 0.0 && nextTime_ == 0.0) {
        next_ = 0;
        ReadRow(nextTime_, nextRow_);
        prevTime_ = nextTime_;
        prevRow_ = nextRow_;
        takeValues(nextRow_);
    }

    while (std::fabs(nextTime_) <= time) {
        prevTime_ = nextTime_;
        takeValues(nextRow_);
        prevRow_ = nextRow_;
        if (!ReadRow(nextTime_, nextRow_)) {
            // The last row holds from here on. The time put in its place may itself lie at or
            // before the requested time (a stop time of 0, a drive time running ahead), so the
            // search ends here rather than on the time test.
            nextTime_ = 2 * stopTime;
            break;
        }
    }

    const double prev = std::fabs(prevTime_);
    const double next = std::fabs(nextTime_);
    if (nextTime_ < 0 && next != prev) {
        const double f = (time - prev) / (next - prev);
        for (int i = 1; i <= n; ++i) {
            const double a = prevRow_[i - 1];
            table[i].value = a + (nextRow_[i - 1] - a) * f;
        }
    }
}

}  // namespace tesmo
