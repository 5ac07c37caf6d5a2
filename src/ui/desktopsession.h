// What the windows of the desktop program share: the site's values as the editors change them,
// the run's times and options, the tables of the last run or calculation, and the mark that
// says the values differ from the parameter file. One per program, held by DesktopApp; the
// windows read and change it, and hand plain copies of it to the core.
#pragma once

#include <string>

#include "fileio/driverseries.h"
#include "model/catalogue.h"
#include "model/messages.h"
#include "model/sitevalues.h"
#include "model/types.h"
#include "run/runmodel.h"
#include "run/runspec.h"

namespace tesmo {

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
    // Set by the editors; cleared when the values are written to or read whole from the file.
    bool ParamsModified = false;

    RunSpec Spec() const;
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

    // Where message boxes go. Never null; a fresh session answers silently.
    IMessageService& Messages() { return *messages_; }
    void SetMessages(IMessageService* service) { messages_ = service ? service : &silent_; }

  private:
    SilentMessages silent_;
    IMessageService* messages_ = &silent_;
};

}  // namespace tesmo
