// What the windows of the desktop program share: the three files of a run, the site's values as
// the editors change them, the run's times and options, the tables of the last run or
// calculation, and the flags that say what is out of date. One per program, held by
// DesktopApp; the windows read and change it (never each other's members) and hand plain copies
// of it to the core.
#pragma once

#include <functional>
#include <string>

#include "fileio/driverseries.h"
#include "model/catalogue.h"
#include "model/messages.h"
#include "model/sitevalues.h"
#include "model/types.h"
#include "run/runmodel.h"
#include "run/runsettings.h"

namespace tesmo {

// The page of the options dialog that its menu item opens.
enum class OptionsPage { TimeSteps, RunOptions, OutputOptions };

class DesktopSession {
  public:
    // The catalogue's tables, every value 0, all times 0.
    DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const TModelDef& ModelDef;
    statearray stat;     // the initial states of the next run, with their marks
    ProcessTable proc;   // the processes of the last run or calculation
    ParameterTable par;  // the parameters
    DriverTable drive;   // the drivers last read
    double StartTime = 0.0;
    double StopTime = 0.0;
    double PresentTime = 0.0;  // the time the last run reached
    double CalcTime = 0.0;     // the time of the parameter editor's calculation
    TRunOptions RunOptions;
    OptionsPage OptionsItem = OptionsPage::OutputOptions;  // what the options dialog opens on

    // The files of a run; empty until named.
    std::string ParamFileName;
    std::string DriverFileName;
    std::string OutFileName;
    statearray SavedStates;  // the state table at the start of the last run (its reset source)
    double Residual = 0.0;   // carried through parameter files, never shown

    // Off when the program runs under a batch title: a run then shows no windows and passes
    // its failure on.
    bool Interactive = true;
    // Set by the editors; cleared when the values are written to or read whole from the file.
    bool ParamsModified = false;
    // All three files are named and the times make a run: "Run" is available (and stays so).
    bool RunReady = false;
    // The output file holds what the inputs give: "Chart" and "Table" are available.
    bool OutputCurrent = false;
    bool NewParamFile = false;   // the parameter file was created from the current values
    bool NewDriverFile = false;  // the driver file was created with one all-zero row
    // The options that differ from the defaults, marked in the main window's options menu.
    bool TimeStepsChanged = false;
    bool OutputOptionsChanged = false;

    RunSettings Settings() const;
    // The parameters and states as a run takes them (the residual is the main window's).
    SiteValues Site() const;

    // Reads a driver file for a run or a calculation. A file that does not exist is announced
    // with kMissingDriverFile first; then its error is raised.
    std::shared_ptr<const DriverSeries> ReadDrivers(const std::string& fileName);

    // Takes what a run left: the states of its last step (the next run starts from them), and
    // where it got that far, its drivers, processes and present time.
    void TakeRunResult(const RunResult& result);

    // All processes at CalcTime from the driver file, as the parameter editor shows them; the
    // yearly reset and the clamp of negative pools are stored in `stat`, as by any evaluation.
    void CalculateProcesses(const std::string& driverFileName);

    // An input of a run changed (a time, a step, a file): the output is out of date and the
    // inputs are checked again. Then the main window is refreshed.
    void InputsChanged();
    // Refreshes the main window from the flags above (its "UpdateMainForm").
    void Refresh() const {
        if (refresh_) refresh_();
    }
    // Sets the marks of the options that differ from the defaults and shows them.
    void SetOptionMarks(bool timeSteps, bool outputOptions) {
        TimeStepsChanged = timeSteps;
        OutputOptionsChanged = outputOptions;
        if (showMarks_) showMarks_();
    }
    // How the main window follows the session; set once, by the main window.
    void SetMainWindowViews(std::function<void()> refresh, std::function<void()> showMarks) {
        refresh_ = std::move(refresh);
        showMarks_ = std::move(showMarks);
    }

    // Where message boxes go. Never null; a fresh session answers silently.
    IMessageService& Messages() { return *messages_; }
    void SetMessages(IMessageService* service) { messages_ = service ? service : &silent_; }

  private:
    std::function<void()> refresh_;
    std::function<void()> showMarks_;
    SilentMessages silent_;
    IMessageService* messages_ = &silent_;
};

}  // namespace tesmo
