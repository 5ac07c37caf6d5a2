#include "ui/longjob.h"

#include <stdexcept>

namespace tesmo {

void JobFeedback::Progress(int percent, double) {
    // Several threads of one study may report at once; only the one that moves the position
    // posts it.
    if (lastPercent_.exchange(percent, std::memory_order_relaxed) == percent) return;
    Post([job = &job_, percent] { emit job->progressChanged(percent); });
}

void JobFeedback::Message(const std::string& text) {
    Post([job = &job_, text = QString::fromStdString(text)] { emit job->message(text); });
}

void JobFeedback::Status(const std::string& text) {
    Post([job = &job_, text = QString::fromStdString(text)] { emit job->statusChanged(text); });
}

void JobFeedback::Post(std::function<void()> call) {
    // Queued calls to one receiver are delivered in the order in which they were posted, and
    // the end of the job is posted after the work has returned, so it comes after all of them.
    QMetaObject::invokeMethod(&job_, std::move(call), Qt::QueuedConnection);
}

LongJob::LongJob(QObject* parent) : QObject(parent) {}

LongJob::~LongJob() {
    if (thread_.joinable()) {
        Cancel();
        thread_.join();
    }
}

void LongJob::Cancel() {
    if (feedback_) feedback_->Cancel();
}

bool LongJob::CancelRequested() const {
    return feedback_ && feedback_->CancelRequested();
}

void LongJob::StartErased(ErasedWork work, ErasedDone done) {
    if (running_) throw std::logic_error("A job is already running.");
    running_ = true;
    done_ = std::move(done);
    feedback_ = std::make_unique<JobFeedback>(*this);
    JobFeedback* feedback = feedback_.get();
    emit started();
    thread_ = std::thread([this, feedback, work = std::move(work)]() mutable {
        std::exception_ptr failure;
        try {
            work(*feedback);
        } catch (...) {
            failure = std::current_exception();
        }
        // The work's own state goes with it, on its thread.
        work = nullptr;
        QMetaObject::invokeMethod(
            this, [this, failure] { Finish(failure); }, Qt::QueuedConnection);
    });
}

void LongJob::Finish(std::exception_ptr failure) {
    // The thread has posted this as its last act.
    if (thread_.joinable()) thread_.join();
    running_ = false;
    ErasedDone done = std::move(done_);
    done_ = nullptr;
    // finished() also when `done` throws (the application's handler shows what it threw).
    struct EmitFinished {
        LongJob* job;
        ~EmitFinished() { emit job->finished(); }
    } emitFinished{this};
    if (done) done(failure);
}

}  // namespace tesmo
