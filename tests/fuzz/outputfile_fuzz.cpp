// The output-file readers on any text: the table display's row reader and the annual summary,
// whose JSON must stay JSON (no infinity or NaN) whatever the file holds.
#include <cstdint>
#include <string>

#include "fileio/outputfile.h"
#include "fuzz_support.h"
#include "model/exceptions.h"
#include "model/model.h"
#include "run/annualsummary.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Model m;
    const std::string path = fuzz::WriteScratch(data, size, "input.out");

    DriverTable drive = m.drive;
    statearray stat = m.stat;
    ProcessTable proc = m.proc;
    try {
        WriteOutputHeader(m, path, m.ModelDef.NumStates, stat, m.ModelDef.NumProcesses, proc,
                          false);
        double time = 0;
        while (ReadOutputLine(m, time, m.ModelDef.NumDrivers, drive, m.ModelDef.NumStates, stat,
                              m.ModelDef.NumProcesses, proc)) {
        }
        CloseOutputFile(m);
    } catch (const Exception&) {
        m.OutputFile.CloseQuietly();
    }

    try {
        const AnnualSummary summary = SummariseOutputFile(m, path);
        const std::string json = FormatSummaryJson(summary);
        for (const char* bad : {"inf", "nan"}) {
            if (json.find(bad) != std::string::npos) fuzz::Violated("JSON with a non-number");
        }
        FormatSummaryTable(summary);
    } catch (const Exception&) {
    }
    return 0;
}
