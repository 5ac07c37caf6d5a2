// The one object that owns the model's tables, the global times, the driver reader's
// remembered rows and times, the two open data files, the run options and the flags that the
// core shares with the programs. The desktop program and the command line each hold one; tests
// make a fresh one per test.
#pragma once

#include <memory>

#include "fileio/driverrowmemo.h"
#include "fileio/textfile.h"
#include "model/messages.h"
#include "model/types.h"
#include "run/runoptions.h"

namespace tesmo {

class Model {
  public:
    // Fills the catalogue (DefineModel) and copies the driver table into the two row buffers,
    // as start-up does. All values are 0 and all times 0 until the caller sets them.
    Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    TModelDef ModelDef;
    statearray stat;
    ProcessTable proc;
    ParameterTable par;
    DriverTable drive;

    // Driver file reader: the rows at or before and after the last requested time, and their
    // times. Both times 0 means that reading has not started and the next request rewinds.
    DriverTable PrevDriverRow;
    DriverTable NextDriverRow;
    double PrevDriverTime = 0.0;
    double NextDriverTime = 0.0;

    double StartTime = 0.0;
    double StopTime = 0.0;
    double PresentTime = 0.0;
    double CalcTime = 0.0;

    // Set by the discrete update when the day number wraps; read at the start of every
    // evaluation of the equations.
    bool YearRollover = false;

    TRunOptions RunOptions;
    bool CancelRun = false;

    // Cleared by reading and writing a parameter file; set by the editors.
    bool ParamsModified = false;

    // The one driver file and the one output file that may be open at a time.
    TextFile DriverFile;
    TextFile OutputFile;
    // The rows read from the open driver file, for reading its text again.
    DriverRowMemo DriverRows;

    // Where message boxes go. Never null; a fresh model answers silently.
    IMessageService& Messages() { return *messages_; }
    void SetMessages(IMessageService* service) { messages_ = service ? service : &silent_; }

  private:
    SilentMessages silent_;
    IMessageService* messages_ = &silent_;
};

}  // namespace tesmo
