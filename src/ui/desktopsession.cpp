/*
 * Carries out the session's own work: the constructor binds ModelDef to the catalogue's definition
 * and initialises the tables, and SavedStates, from the catalogue's. InputsChanged marks the
 * inputs unchecked and refreshes the main window. Settings and Site gather values into plain
 * structs for the core. TakeRunResult and CalculateProcesses write results back into the session's
 * tables.
 */
#include "ui/desktopsession.h"

#include "model/exceptions.h"
#include "run/calculateprocesses.h"

namespace tesmo {

DesktopSession::DesktopSession()
    : ModelDef(TheCatalogue().ModelDef),
      stat(TheCatalogue().stat),
      proc(TheCatalogue().proc),
      par(TheCatalogue().par),
      drive(TheCatalogue().drive),
      SavedStates(TheCatalogue().stat) {}

void DesktopSession::InputsChanged() {
    // Both flags drop before Refresh, so the refreshed main window disables "Run", "Chart" and
    // "Table" until the inputs are checked again.
    RunReady = false;
    OutputCurrent = false;
    Refresh();
}

RunSettings DesktopSession::Settings() const {
    RunSettings runSettings;
    runSettings.StartTime = StartTime;
    runSettings.StopTime = StopTime;
    runSettings.RunOptions = RunOptions;
    return runSettings;
}

SiteValues DesktopSession::Site() const {
    SiteValues site;
    site.par = par;
    site.stat = stat;
    return site;
}

std::shared_ptr<const DriverSeries> DesktopSession::ReadDrivers(const std::string& fileName) {
    try {
        return ReadDriverSeries(fileName);
    } catch (const EMissingDriverFile&) {
        Messages().ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
        throw;
    }
}

void DesktopSession::TakeRunResult(const RunResult& result) {
    // The states are always taken, even from a run that never started.
    stat = result.states;
    if (result.started) {
        drive = result.drivers;
        PresentTime = result.presentTime;
    }
    if (result.evaluated) proc = result.processes;
}

void DesktopSession::CalculateProcesses(const std::string& driverFileName) {
    const auto drivers = ReadDrivers(driverFileName);
    tesmo::CalculateProcesses(*drivers, Settings(), CalcTime, par, stat, drive, proc);
}

}  // namespace tesmo
