// What `tesmo-cli calibrate` writes besides the fitted parameter file: the report (JSON), the
// posterior sample (CSV), the before/after picture (through tesmo-plot) and the summary on the
// terminal.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sitedata/civildate.h"
#include "study/calibration.h"

namespace tesmo::cli {

// The files of a calibration, as the user named them; empty: not written.
struct CalibrationFiles {
    std::string parFile;
    std::string driverFile;
    std::vector<std::string> observations;
    std::string outPar;
    std::string report;
    std::string plot;
    std::string posterior;
};

// The report: the run, the options, every free parameter (start value, bounds, best value,
// standard error, posterior summary and R-hat when sampled), the correlations, every stream's
// figures before and after, the objective, the runs and the wall time. A cancelled calibration
// says so ("complete": false) and in which phase.
std::string CalibrationReportJson(const CalibrationProblem& problem,
                                  const CalibrationOptions& options,
                                  const CalibrationResult& result, const CalibrationFiles& files);
void WriteCalibrationReport(const std::string& path, const CalibrationProblem& problem,
                            const CalibrationOptions& options, const CalibrationResult& result,
                            const CalibrationFiles& files);

// chain,generation,log_likelihood,SYMBOL...: one row per kept draw; numbers in the shortest
// text that reads back as the same double.
std::string PosteriorCsv(const McmcResult& posterior);
void WritePosteriorCsv(const std::string& path, const McmcResult& posterior);

// Each stream's pairs before and after the fit, drawn by tesmo-plot. Returns the exit status.
int DrawCalibrationPlot(const std::string& png, const CalibrationResult& result,
                        const std::optional<CivilDate>& origin, std::ostream& err);

// The parameters and the streams as tables, the objective, the runs and the files written.
void PrintCalibrationSummary(std::ostream& out, const CalibrationProblem& problem,
                             const CalibrationOptions& options, const CalibrationResult& result,
                             const CalibrationFiles& files);

}  // namespace tesmo::cli
