// What the run tests share: a realistic site with a driver file whose CO2 column tells the day
// each row came from, an observer that records what a run reports, and a reader of the output
// rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/model.h"
#include "model/output_columns.h"
#include "run/observer.h"
#include "run/simulation.h"
#include "support/realistic_site.h"
#include "support/test_support.h"

namespace tesmo::testing {

// CO2 in the driver file's row for `day`; read back from an output row it names the drive
// time of the step that row ends.
inline double CaOfDay(double day) {
    return 300 + day;
}

// A driver file with one row per day firstDay..lastDay, every driver as in the realistic site
// except CO2 (CaOfDay). `badDay` > 0 puts text that is not a number into that day's row.
inline void WriteSiteDrivers(const Model& site, const std::string& path, int firstDay, int lastDay,
                             int badDay = 0) {
    std::string text = "Time header line\r\ndays units line\r\n";
    for (int day = firstDay; day <= lastDay; ++day) {
        text += std::to_string(day);
        for (int i = 1; i <= site.ModelDef.NumDrivers; ++i) {
            text += ' ';
            if (day == badDay && i == 3) {
                text += "warm";
            } else {
                text += FormatSci13(i == drv::Ca ? CaOfDay(day) : site.drive[i].value);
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

class RecordingObserver : public IRunObserver {
  public:
    void RunStarting(Model&) override { ++started; }
    void Progress(Model&, int percent, double presentTime) override {
        percents.push_back(percent);
        reached.push_back(presentTime);
    }
    void ProcessMessages(Model& m) override {
        ++messageRounds;
        if (messageRounds == cancelAfter) {
            if (throwUserCancel) throw EUserCancel();
            m.CancelRun = true;
        }
    }
    void RunEnded(Model& m) override {
        ++ended;
        filesOpenAtEnd = m.DriverFile.IsOpen() || m.OutputFile.IsOpen();
        cancelFlagAtEnd = m.CancelRun;
    }

    long cancelAfter = -1;  // cancel in the message round after this step
    bool throwUserCancel = false;

    int started = 0;
    int ended = 0;
    long messageRounds = 0;
    std::vector<int> percents;
    std::vector<double> reached;
    bool filesOpenAtEnd = true;
    bool cancelFlagAtEnd = true;
};

class RecordingMessages : public IMessageService {
  public:
    MsgResult ShowMessage(MsgKind, const std::string& text, MsgButtons) override {
        texts.push_back(text);
        return MsgResult::Ok;
    }
    std::vector<std::string> texts;
};

// A realistic site set up for a run from day 1 to day 11 in one-day steps, with a driver file
// covering days 1..lastDriverDay.
class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSite();
        m.SetMessages(&messages);
        WriteSiteDrivers(m, drivers, 1, 400);
    }

    // The realistic site with default run options, no marks, from day 1 to day 11.
    void FreshSite() {
        m.RunOptions = TRunOptions();
        for (int i = 1; i <= kStateCapacity; ++i) {
            m.stat[i].HoldConstant = false;
            m.stat[i].Reset = false;
        }
        m.YearRollover = false;
        FillRealisticSite(m);
        m.StartTime = 1;
        m.StopTime = 11;
    }

    RunSummary Run() { return RunSimulation(m, drivers, output, saved, observer); }

    std::vector<double> Range(double first, double last, double step = 1) const {
        std::vector<double> times;
        for (double t = first; t <= last + 1e-9; t += step)
            times.push_back(t);
        return times;
    }

    TempDir dir;
    std::string drivers = dir.File("site.drr");
    std::string output = dir.File("site.out");
    Model m;
    statearray saved;
    RecordingObserver observer;
    RecordingMessages messages;
};

}  // namespace tesmo::testing
