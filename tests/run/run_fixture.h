// What the run tests share: a realistic site with a driver file whose CO2 column tells the day
// each row came from, a feedback and a sink that record what a run reports and does, and a
// reader of the output rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/outputfile.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "model/sitevalues.h"
#include "run/feedback.h"
#include "run/runmodel.h"
#include "support/realistic_site.h"
#include "support/test_support.h"

namespace tesmo::testing {

// CO2 in the driver file's row for `day`; read back from an output row it names the drive
// time of the step that row ends.
inline double CaOfDay(double day) {
    return 300 + day;
}

// A driver file with one row per day firstDay..lastDay, every driver as in `drive` except CO2
// (CaOfDay). `badDay` > 0 puts text that is not a number into that day's row.
inline void WriteSiteDrivers(const DriverTable& drive, const std::string& path, int firstDay,
                             int lastDay, int badDay = 0) {
    std::string text = "Time header line\r\ndays units line\r\n";
    for (int day = firstDay; day <= lastDay; ++day) {
        text += std::to_string(day);
        for (int i = 1; i <= TheCatalogue().ModelDef.NumDrivers; ++i) {
            text += ' ';
            if (day == badDay && i == 3) {
                text += "warm";
            } else {
                text += FormatSci13(i == drv::Ca ? CaOfDay(day) : drive[i].value);
            }
        }
        text += "\r\n";
    }
    WriteBytes(path, text);
}

struct OutputContent {
    int headerLines = 0;
    std::vector<std::vector<double>> rows;  // each: time, drivers, states, named processes

    std::vector<double> Times() const {
        std::vector<double> times;
        for (const auto& row : rows)
            times.push_back(row.at(0));
        return times;
    }
};

// Lines whose first field is not a number are header lines.
inline OutputContent ReadOutput(const std::string& path) {
    OutputContent content;
    for (const std::string& line : SplitCrlf(ReadBytes(path))) {
        std::vector<double> values;
        bool header = false;
        std::size_t pos = 0;
        while (pos < line.size()) {
            const auto start = line.find_first_not_of(' ', pos);
            if (start == std::string::npos) break;
            auto end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            const auto value = ParseNumber(std::string_view(line).substr(start, end - start));
            if (!value) {
                header = true;
                break;
            }
            values.push_back(*value);
            pos = end;
        }
        if (header) {
            ++content.headerLines;
        } else {
            content.rows.push_back(std::move(values));
        }
    }
    return content;
}

class RecordingFeedback : public RunFeedback {
  public:
    void RunStarting() override { ++started; }
    void Progress(int percent, double reached) override {
        percents.push_back(percent);
        this->reached.push_back(reached);
    }
    void StepDone() override {
        ++stepsDone;
        if (stepsDone == cancelAfter) {
            if (throwUserCancel) throw EUserCancel();
            Cancel();
        }
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    void RunEnded() override { ++ended; }

    long cancelAfter = -1;  // cancel after this step
    bool throwUserCancel = false;

    int started = 0;
    int ended = 0;
    long stepsDone = 0;
    std::vector<int> percents;
    std::vector<double> reached;
    std::vector<std::string> messages;
};

// The output file, with a count of the calls that begin and end it.
class RecordingSink : public OutputFileSink {
  public:
    using OutputFileSink::OutputFileSink;
    void Begin(std::span<const OutputColumn> columns) override {
        ++begun;
        OutputFileSink::Begin(columns);
    }
    void End() override {
        ++ended;
        OutputFileSink::End();
    }
    int begun = 0;
    int ended = 0;
};

// A realistic site set up for a run from day 1 to day 11 in one-day steps, with a driver file
// covering days 1..400.
class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSite();
        WriteSiteDrivers(drive, drivers, 1, 400);
    }

    // The realistic site with default run options, no marks, from day 1 to day 11.
    void FreshSite() {
        site = SiteValues{};
        FillRealisticStates(site.stat);
        FillRealisticParameters(site.par);
        drive = TheCatalogue().drive;
        FillRealisticDrivers(drive);
        runSettings = RunSettings{};
        runSettings.StartTime = 1;
        runSettings.StopTime = 11;
        feedback = std::make_unique<RecordingFeedback>();
    }

    // Runs the site into the output file (appending as the options say); the sink's counts
    // stay in `sink`.
    RunResult Run() {
        const auto series = ReadDriverSeries(drivers);
        sink = std::make_unique<RecordingSink>(output, runSettings.RunOptions.AppendOutput);
        return RunModel(site, runSettings, *series, *sink, feedback.get());
    }

    // As Run, rethrowing a failure.
    RunResult RunOrThrow() {
        RunResult r = Run();
        r.ThrowIfFailed();
        return r;
    }

    std::vector<double> Range(double first, double last, double step = 1) const {
        std::vector<double> times;
        for (double t = first; t <= last + 1e-9; t += step)
            times.push_back(t);
        return times;
    }

    TempDir dir;
    std::string drivers = dir.File("site.drr");
    std::string output = dir.File("site.out");
    SiteValues site;
    DriverTable drive;
    RunSettings runSettings;
    std::unique_ptr<RecordingFeedback> feedback;
    std::unique_ptr<RecordingSink> sink;
};

}  // namespace tesmo::testing
