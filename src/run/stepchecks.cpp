/*
 * Checks an output or discrete step against the run's integrator time step and run length, and the
 * output offset against the stop time. Both step checks share one routine and differ only in their
 * message texts. A failed step check first writes the corrected value into the caller's variable
 * and then throws, so a caller that catches the exception still holds the value to use.
 */
#include "run/stepchecks.h"

#include <cmath>

#include "model/exceptions.h"
#include "model/numerics.h"

namespace tesmo {

namespace {

struct StepMessages {
    const char* tooSmall;
    const char* tooLarge;
    const char* notMultiple;
};

constexpr StepMessages kOutputMessages{
    "Output time step is less than integrator time step. Output time step increased to time "
    "step. ",
    "Output time step is greater than run length. Output time step decreased to run length. ",
    "Output time step must be a multiple of integrator time step. Output time step changed to "
    "current integrator time_step. "};

constexpr StepMessages kDiscreteMessages{
    "Discrete time step is less than integrator time step. Discrete time step increased to time "
    "step. ",
    "Discrete time step is greater than run length. Discrete time step decreased to run "
    "length. ",
    "Discrete time step must be a multiple of integrator time step. Discrete time step changed "
    "to current integrator time step. "};

// The corrected value is stored before each throw. For example, with TimeStep 1 and a run length
// of 10, a step of 0.5 becomes 1, a step of 12 becomes 10, and a step of 2.5 becomes 1.
void CheckStep(const RunSettings& runSettings, double& step, const StepMessages& text) {
    const double timeStep = runSettings.RunOptions.TimeStep;
    const double runLength = runSettings.StopTime - runSettings.StartTime;
    if (step < timeStep) {
        step = timeStep;
        throw EStepTooSmall(text.tooSmall);
    }
    if (step > runLength) {
        step = runLength;
        throw EStepTooLarge(text.tooLarge);
    }
    ClearFaults();
    const double ratio = step / timeStep;
    RaiseOnFaultAfter(ratio);
    // A ratio within 1e-8 of a whole number counts as a multiple. This lets steps such as 0.3 over
    // 0.1, which are inexact in binary, pass.
    if (std::fabs(ratio - static_cast<double>(Round(ratio))) > 1e-8) {
        step = timeStep;
        throw EStepNotMultiple(text.notMultiple);
    }
}

}  // namespace

void CheckOutputStep(const RunSettings& runSettings, double& step) {
    CheckStep(runSettings, step, kOutputMessages);
}

void CheckDiscreteStep(const RunSettings& runSettings, double& step) {
    CheckStep(runSettings, step, kDiscreteMessages);
}

void CheckOutputOffset(const RunSettings& runSettings, double offset) {
    // The offset is compared with StopTime itself, not with the run length. An offset equal to
    // StopTime passes.
    if (offset > runSettings.StopTime)
        throw Exception("Output offset is greater than simulation length. ");
}

}  // namespace tesmo
