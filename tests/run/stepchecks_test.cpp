/*
 * Runs each case through CheckOutputStep or CheckDiscreteStep and catches any EStepError. It
 * classifies the error by its dynamic type, then compares the class, the corrected step and, where
 * given, the message with the case. Each run goes from time 1 to 11, so the run length is 10. A
 * second test checks an output offset against the stop time.
 */
#include "run/stepchecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/exceptions.h"

namespace tesmo {
namespace {

// None also stands for an EStepError of a type Classify does not know.
enum class Failure { None, TooSmall, TooLarge, NotMultiple };

struct StepCase {
    bool output;  // CheckOutputStep, else CheckDiscreteStep
    double timeStep;
    double step;
    double corrected;
    Failure failure;
    const char* message;
};

// Tries each derived error type in turn; any other EStepError gives None, which then fails the
// case unless None was expected.
Failure Classify(const EStepError& e) {
    if (dynamic_cast<const EStepTooSmall*>(&e)) return Failure::TooSmall;
    if (dynamic_cast<const EStepTooLarge*>(&e)) return Failure::TooLarge;
    if (dynamic_cast<const EStepNotMultiple*>(&e)) return Failure::NotMultiple;
    return Failure::None;
}

TEST(StepChecks, CorrectTheStepAndRaiseTheMatchingError) {
    const StepCase cases[] = {
        {true, 1, 0.5, 1, Failure::TooSmall,
         "Output time step is less than integrator time step. Output time step increased to "
         "time step. "},
        {true, 1, 12, 10, Failure::TooLarge,
         "Output time step is greater than run length. Output time step decreased to run "
         "length. "},
        {true, 1, 2.5, 1, Failure::NotMultiple,
         "Output time step must be a multiple of integrator time step. Output time step changed "
         "to current integrator time_step. "},
        {true, 2, 3, 2, Failure::NotMultiple, nullptr},
        {true, 1, 5, 5, Failure::None, nullptr},
        {true, 1, 10, 10, Failure::None, nullptr},
        {true, 0.1, 0.3, 0.3, Failure::None, nullptr},  // 0.3 / 0.1 is 2.9999999999999996
        {false, 1, 0.5, 1, Failure::TooSmall,
         "Discrete time step is less than integrator time step. Discrete time step increased to "
         "time step. "},
        {false, 1, 12, 10, Failure::TooLarge,
         "Discrete time step is greater than run length. Discrete time step decreased to run "
         "length. "},
        {false, 1, 2.5, 1, Failure::NotMultiple,
         "Discrete time step must be a multiple of integrator time step. Discrete time step "
         "changed to current integrator time step. "},
        {false, 2, 4, 4, Failure::None, nullptr},
    };
    // Start 1 and stop 11 give a run length of 10: step 12 is cut to 10, while step 10 is accepted
    // as it is.
    RunSettings m;
    m.StartTime = 1;
    m.StopTime = 11;
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.output ? "output " : "discrete ") + std::to_string(c.step) +
                     " with time step " + std::to_string(c.timeStep));
        m.RunOptions.TimeStep = c.timeStep;
        // A copy, because the check corrects the step in place and the case must stay unchanged
        // for the comparison below.
        double step = c.step;
        Failure failure = Failure::None;
        std::string message;
        try {
            c.output ? CheckOutputStep(m, step) : CheckDiscreteStep(m, step);
        } catch (const EStepError& e) {
            failure = Classify(e);
            message = e.Message();
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(step, c.corrected);
        // A null message leaves the text unchecked, as in step 3 with time step 2, where only the
        // class and the correction to 2 are compared.
        if (c.message) {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(StepChecks, OutputOffsetMayNotPassTheStopTime) {
    RunSettings m;
    m.StartTime = 1;
    m.StopTime = 11;
    // An offset equal to the stop time is allowed; only an offset past it is refused.
    EXPECT_NO_THROW(CheckOutputOffset(m, 11));
    try {
        CheckOutputOffset(m, 12);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Output offset is greater than simulation length. ");
    }
}

}  // namespace
}  // namespace tesmo
