// The exception tree of the core. Every failure of the model, the integrator, the files and the
// run is one of these; the programs show Message() (the system's own text) and, where the error
// came from a file, the place it came from.
#pragma once

#include <exception>
#include <string>

namespace tesmo {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) { compose(); }

    // The system's own text, e.g. "Invalid numeric input".
    const std::string& Message() const noexcept { return message_; }

    // Where in a file the error arose; empty when it did not come from a file.
    const std::string& FileName() const noexcept { return file_; }
    long Line() const noexcept { return line_; }   // 1-based, 0 when unknown
    int Field() const noexcept { return field_; }  // 1-based, 0 when unknown
    std::string Location() const;                  // "site.drr, line 14, field 7"

    void SetLocation(std::string file, long line, int field = 0) {
        file_ = std::move(file);
        line_ = line;
        field_ = field;
        compose();
    }

    // When in a run the error arose, for failures of the equations and the integrator, e.g.
    // "day 605.5, in the discrete daily update; the run stopped after 604 rows"; empty otherwise.
    const std::string& RunContext() const noexcept { return context_; }
    void SetRunContext(std::string context) {
        context_ = std::move(context);
        compose();
    }

    // The message followed by the location and the run context in parentheses, where known.
    const char* what() const noexcept override { return full_.c_str(); }

  private:
    void compose();

    std::string message_;
    std::string file_;
    long line_ = 0;
    int field_ = 0;
    std::string context_;
    std::string full_;
};

#define TESMO_EXCEPTION(Name, Parent) \
    class Name : public Parent {      \
      public:                         \
        using Parent::Parent;         \
    }

// Run-time failures.
TESMO_EXCEPTION(ERunTimeError, Exception);
TESMO_EXCEPTION(EIntegratorError, ERunTimeError);

class ETooManySteps : public EIntegratorError {
  public:
    ETooManySteps() : EIntegratorError("Too many steps in routine ODEIntegrator") {}
};

TESMO_EXCEPTION(EIntStepTooSmall, EIntegratorError);

// Ends a run quietly when it reaches the run.
class EUserCancel : public ERunTimeError {
  public:
    EUserCancel() : ERunTimeError("Run cancelled") {}
};

// Time-step checks of the run options.
TESMO_EXCEPTION(EStepError, Exception);
TESMO_EXCEPTION(EStepTooSmall, EStepError);
TESMO_EXCEPTION(EStepTooLarge, EStepError);
TESMO_EXCEPTION(EStepNotMultiple, EStepError);

TESMO_EXCEPTION(EInvalidParFile, Exception);

// Floating-point faults of the equations, detected through the IEEE flags. The time of the
// evaluation that raised one, where a run knows it, travels with it.
class EMathError : public Exception {
  public:
    using Exception::Exception;
    bool HasEvaluationTime() const noexcept { return hasTime_; }
    double EvaluationTime() const noexcept { return time_; }
    void SetEvaluationTime(double time) noexcept {
        time_ = time;
        hasTime_ = true;
    }

  private:
    double time_ = 0.0;
    bool hasTime_ = false;
};

class EZeroDivide : public EMathError {
  public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EInvalidOp : public EMathError {
  public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EOverflow : public EMathError {
  public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// Input/output errors of the text files, with the run-time library's texts.
TESMO_EXCEPTION(EInOutError, Exception);

inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kFileNotOpen = "File not open";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kInvalidNumericInput = "Invalid numeric input";
inline constexpr const char* kMissingValue = "Missing value";
inline constexpr const char* kExtraValue = "Extra value";
inline constexpr const char* kNoDriverData = "Driver file has no data rows";

// A driver file that does not exist ("File not found"), which the programs announce first.
TESMO_EXCEPTION(EMissingDriverFile, EInOutError);

// A typed text that is not a number ("'abc' is not a valid floating point value").
TESMO_EXCEPTION(EConvertError, Exception);

#undef TESMO_EXCEPTION

}  // namespace tesmo
