// Ctrl-C during a run: the first one asks the run to stop after the step in progress (files
// closed, rows kept); a second one ends the program at once, as Ctrl-C normally does.
#pragma once

#include <signal.h>

namespace tesmo::cli {

// Installs the SIGINT handler for its lifetime and restores the previous one afterwards.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    struct sigaction previous_ {};
};

// True once SIGINT arrived while a guard was installed.
bool InterruptRequested();

}  // namespace tesmo::cli
