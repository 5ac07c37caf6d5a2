// One reader's place in a driver series: the drivers at a requested time, for one run.
//
// The cursor remembers the row at or before the last requested time and the row after it. Both
// remembered times 0 means that reading has not started, and the next request starts again
// from the first row (Restart() sets them so). Requests are expected in increasing time; an
// earlier one does not go back: the values held stay, or a ramp's straight line is extended to
// that time. Past the last row its values hold.
#pragma once

#include <cstddef>

#include "fileio/driverseries.h"
#include "model/types.h"

namespace tesmo {

class DriverCursor {
  public:
    // The series must outlive the cursor.
    explicit DriverCursor(const DriverSeries& series) : series_(series) {}

    // The next request reads from the first row.
    void Restart() {
        prevTime_ = 0.0;
        nextTime_ = 0.0;
    }

    // Sets the values of the first NumDrivers() entries of `table` to the drivers at `time`.
    // When the data end during the search, the time after the last row becomes 2 x stopTime;
    // the search ends there in any case, so the last row holds however far beyond it the time
    // lies.
    void Get(DriverTable& table, double time, double stopTime);

  private:
    // The next row in order; false at the end of the data, leaving both arguments as they were.
    bool ReadRow(double& time, const double*& values);

    const DriverSeries& series_;
    std::size_t next_ = 0;  // the row that ReadRow gives next
    double prevTime_ = 0.0;
    double nextTime_ = 0.0;
    // The rows at the two remembered times; before the first row is read, values of 0.
    const double* prevRow_ = kNoRow;
    const double* nextRow_ = kNoRow;

    static constexpr double kNoRow[kDriverCapacity] = {};
};

}  // namespace tesmo
