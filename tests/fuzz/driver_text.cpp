/*
 * Writes fuzz input to a scratch file, reads it as a driver series and returns its rows as plain
 * times and value vectors. It then asks a DriverCursor for a time far past the data and checks
 * that the table holds the last row. Otherwise it throws std::logic_error, which the fuzz target
 * does not catch.
 */
#include "driver_text.h"

#include <cmath>
#include <stdexcept>

#include "fileio/drivercursor.h"
#include "fileio/driverseries.h"
#include "fuzz_support.h"
#include "model/catalogue.h"

namespace tesmo::fuzz {

std::vector<DriverTextRow> ParseDriverText(std::string_view text) {
    const std::string path =
        WriteScratch(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "input.drr");
    const auto series = ReadDriverSeries(path);
    const int n = series->NumDrivers();

    std::vector<DriverTextRow> rows;
    for (std::size_t k = 0; k < series->Rows(); ++k) {
        DriverTextRow r{series->Time(k), {}};
        r.values.assign(series->Values(k), series->Values(k) + n);
        rows.push_back(std::move(r));
    }

    // As a run reads them: past the end the last row must hold.
    DriverCursor cursor(*series);
    DriverTable table = TheCatalogue().drive;
    cursor.Get(table, HUGE_VAL, 1);
    if (!rows.empty()) {
        for (int i = 1; i <= n; ++i) {
            // Driver table entries are indexed from 1, row values from 0.
            if (table[i].value != rows.back().values[static_cast<std::size_t>(i - 1)])
                throw std::logic_error("the last row does not hold past the end of the data");
        }
    }
    return rows;
}

}  // namespace tesmo::fuzz
