#include "driver_text.h"

#include <cmath>
#include <stdexcept>

#include "fileio/driverfile.h"
#include "fuzz_support.h"
#include "model/model.h"

namespace tesmo::fuzz {

std::vector<DriverTextRow> ParseDriverText(std::string_view text) {
    const std::string path =
        WriteScratch(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "input.drr");
    static Model m;
    const int n = m.ModelDef.NumDrivers;
    struct Closer {
        Model& m;
        ~Closer() { m.DriverFile.CloseQuietly(); }
    } closer{m};

    // Row by row, as the driver editor lists them.
    std::vector<DriverTextRow> rows;
    OpenDriverFile(m, path, n, m.drive, false);
    DriverTable row = m.drive;
    for (double time = 0; ReadDriverLine(m, time, n, row);) {
        DriverTextRow r{time, {}};
        for (int i = 1; i <= n; ++i)
            r.values.push_back(row[i].value);
        rows.push_back(std::move(r));
    }

    // Again from the top, as a run that repeats its drivers reads them (then from the rows it
    // remembers): past the end the last row must hold.
    m.StopTime = 1;
    m.PrevDriverTime = 0;
    m.NextDriverTime = 0;
    DriverTable table = m.drive;
    GetCurrentDrivers(m, table, HUGE_VAL);
    if (!rows.empty()) {
        for (int i = 1; i <= n; ++i) {
            if (table[i].value != rows.back().values[static_cast<std::size_t>(i - 1)])
                throw std::logic_error("a second reading gives another last row");
        }
    }
    CloseDriverFile(m);
    return rows;
}

}  // namespace tesmo::fuzz
