// Long work of the desktop program (a run, a spin-up, a fit, a sensitivity study) on a worker
// thread, so that the windows stay drawn and "Cancel" is heard at once. The work is any core
// function; it gets a JobFeedback, which is a RunFeedback for the core's runs and carries the
// cancel flag that the studies take. What the work reports reaches the GUI thread as queued
// calls, in the order in which it was reported, and the end of the work comes after all of it:
//
//   progressChanged(percent)  only when the position changes (at most 101 times a job)
//   statusChanged(text)       a line for the user ("start 2 of 4, best 12.3")
//   message(text)             something the user should be told, which does not stop the work
//   Post(call)                any call on the GUI thread (a message box the work must show)
//   the done callback         with the work's result or its exception
//
// One job at a time per LongJob. Cancel() may be called from any thread; the work decides
// where it stops (a run after the step in progress). Destroying a LongJob cancels its work and
// waits for it.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>

#include "run/feedback.h"

namespace tesmo {

class LongJob;

// The work's side of a job: passed to the work, used on the worker thread (or threads: every
// call may come from any thread of the work).
class JobFeedback final : public RunFeedback {
  public:
    explicit JobFeedback(LongJob& job) : job_(job) {}

    // RunFeedback: the position goes to the GUI thread only when it changed.
    void Progress(int percent, double reached) override;
    void Message(const std::string& text) override;

    // A line that says where the work is, for the job's window.
    void Status(const std::string& text);
    // Runs `call` on the GUI thread after everything reported before it.
    void Post(std::function<void()> call);

  private:
    LongJob& job_;
    std::atomic<int> lastPercent_{-1};
};

class LongJob : public QObject {
    Q_OBJECT

  public:
    explicit LongJob(QObject* parent = nullptr);
    ~LongJob() override;
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // Starts work(feedback) on a worker thread and returns at once. When the work has returned
    // or thrown, done(result, failure) runs on the GUI thread: `result` is a std::optional of
    // what the work returned (empty when it threw; for work returning void, done takes only the
    // failure). Throws std::logic_error while another job of this LongJob goes on.
    template <class Work, class Done>
    void Start(Work work, Done done);

    // Start, then serves the GUI thread's events (as a modal window does) until `done` has run.
    // For actions whose callers go on only once the work has ended.
    template <class Work, class Done>
    void RunAndWait(Work work, Done done);

    bool Running() const { return running_; }
    // Asks the work to stop; any thread.
    void Cancel();
    // True from a Cancel() until the next job starts.
    bool CancelRequested() const;

  signals:
    void started();
    void progressChanged(int percent);
    void statusChanged(const QString& text);
    void message(const QString& text);
    // After the done callback.
    void finished();

  private:
    friend class JobFeedback;
    using ErasedWork = std::function<void(JobFeedback&)>;
    using ErasedDone = std::function<void(std::exception_ptr)>;
    void StartErased(ErasedWork work, ErasedDone done);
    void Finish(std::exception_ptr failure);

    std::unique_ptr<JobFeedback> feedback_;
    std::thread thread_;
    ErasedDone done_;
    bool running_ = false;
};

// ---------------------------------------------------------------------------------------------

template <class Work, class Done>
void LongJob::Start(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, JobFeedback&>;
    if constexpr (std::is_void_v<Result>) {
        StartErased(
            [work = std::move(work)](JobFeedback& f) mutable { work(f); },
            [done = std::move(done)](std::exception_ptr failure) mutable { done(failure); });
    } else {
        // Written by the worker before it posts the end, read on the GUI thread after it.
        auto result = std::make_shared<std::optional<Result>>();
        StartErased(
            [work = std::move(work), result](JobFeedback& f) mutable { result->emplace(work(f)); },
            [done = std::move(done), result](std::exception_ptr failure) mutable {
                done(std::move(*result), failure);
            });
    }
}

template <class Work, class Done>
void LongJob::RunAndWait(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, JobFeedback&>;
    using Outcome = std::conditional_t<std::is_void_v<Result>, std::tuple<std::exception_ptr>,
                                       std::tuple<std::optional<Result>, std::exception_ptr>>;
    QEventLoop loop;
    std::optional<Outcome> outcome;
    Start(std::move(work), [&loop, &outcome](auto&&... parts) {
        outcome.emplace(std::forward<decltype(parts)>(parts)...);
        loop.quit();
    });
    // The end may have come already, through an event loop that a slot of started() served.
    if (!outcome) loop.exec();
    // In the caller's frame, so that what `done` throws goes to the caller.
    std::apply(done, std::move(*outcome));
}

}  // namespace tesmo
