// "Run": one simulation run of the session's values into its output file, with the windows
// around it. The main window's "Run" button and the calibration panel's "Run" both trigger
// this one action.
//
// The run goes on a worker thread (LongJob); meanwhile the progress window follows it, the main
// window and the output display are disabled, and the GUI thread serves its events, so the
// windows stay drawn and a confirmed "Cancel" ends the run after the step in progress. Trigger
// returns once the run has ended and its end is shown: the output marked current, the present
// time shown, the run's notes said, the chart opened when AutoChart asks for it, and a failure
// in the error window.
#pragma once

#include <QObject>
#include <exception>

namespace tesmo {

class DesktopApp;
class LongJob;

class RunAction : public QObject {
    Q_OBJECT

  public:
    explicit RunAction(DesktopApp& app);
    ~RunAction() override;

    // The run (see above). Without the interactive mode it runs on the calling thread, shows
    // nothing and throws its failure.
    void Trigger();
    bool Running() const;
    // The job of the run in progress, for whoever wants to follow it.
    LongJob& Job() { return *job_; }

  signals:
    // The output file has been written by a run that has just ended (however it ended).
    void runEnded();

  private:
    bool TimesAllowARun();
    void RunHere();
    void RunOnWorker();

    DesktopApp& app_;
    LongJob* job_;
};

}  // namespace tesmo
