// How a run reports to whoever started it: the desktop program's progress window, the command
// line's progress bar, or a test's recorder. Cancelling is done by setting Model::CancelRun,
// typically from ProcessMessages().
#pragma once

namespace tesmo {

class Model;

class IRunObserver {
  public:
    virtual ~IRunObserver() = default;
    // The run is about to open its files.
    virtual void RunStarting(Model&) {}
    // After each step: the progress bar position (0..100) and the run's present time.
    virtual void Progress(Model&, int /*percent*/, double /*presentTime*/) {}
    // Once per step, after the drivers for the next step are read: serve pending input.
    virtual void ProcessMessages(Model&) {}
    // The files are closed; called on every way out of a run, also after an error.
    virtual void RunEnded(Model&) {}
};

}  // namespace tesmo
