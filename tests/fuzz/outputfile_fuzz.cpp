// The output-file readers on any text: the table display's row reader and the annual summary,
// whose JSON must stay JSON (no infinity or NaN) whatever the file holds.
#include <cstdint>
#include <string>

#include "fileio/outputfile.h"
#include "fuzz_support.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "run/annualsummary.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Catalogue& m = TheCatalogue();
    const std::string path = fuzz::WriteScratch(data, size, "input.out");

    DriverTable drive = m.drive;
    statearray stat = m.stat;
    ProcessTable proc = m.proc;
    try {
        OutputFileReader reader(path);
        double time = 0;
        while (reader.ReadRow(time, drive, m.ModelDef.NumStates, stat, m.ModelDef.NumProcesses,
                              proc)) {
        }
        reader.Close();
    } catch (const Exception&) {
    }

    try {
        const AnnualSummary summary = SummariseOutputFile(path);
        const std::string json = FormatSummaryJson(summary);
        for (const char* bad : {"inf", "nan"}) {
            if (json.find(bad) != std::string::npos) fuzz::Violated("JSON with a non-number");
        }
        FormatSummaryTable(summary);
    } catch (const Exception&) {
    }
    return 0;
}
