/*
 * Lets long C++ work see Ctrl-C and progress callbacks from Python. RunHere runs the work on the
 * calling thread with the GIL released, and the work must call Poll, which checks signals at most
 * once per interval. RunWatched runs the work on a thread of its own while the caller waits,
 * checks signals and calls tick. In both cases the first Python error is kept and a stop is
 * requested. RaisePending re-raises that error once the work has returned.
 */
#include "interrupt_feedback.h"

#include <pythread.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace tesmo::python {

SignalWatch::SignalWatch() : owner_(std::this_thread::get_id()) {
    const py::object main = py::module_::import("threading").attr("main_thread")();
    // Signal handlers run only on Python's main thread, so Poll checks signals only when the owner
    // is that thread.
    mainThread_ = main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

SignalWatch::~SignalWatch() {
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
}

void SignalWatch::Keep() {
    if (!type_) {
        // Takes the current error, normalises it and attaches the traceback to the value, so the
        // kept exception stays complete.
        PyErr_Fetch(&type_, &value_, &traceback_);
        PyErr_NormalizeException(&type_, &value_, &traceback_);
        if (traceback_) PyException_SetTraceback(value_, traceback_);
    } else {
        PyErr_Clear();  // the first error is the one raised
    }
    RequestStop();
}

void SignalWatch::RunHere(const std::function<void()>& work) {
    // The first signal check in Poll happens one interval after the start, not at once.
    next_ = std::chrono::steady_clock::now() + kInterval;
    const py::gil_scoped_release release;
    work();
}

bool SignalWatch::Poll() {
    // Once a stop is requested, every caller on any thread sees true.
    if (stop_.load(std::memory_order_relaxed)) return true;
    // Other threads, or an owner that is not the main thread, rely only on the stop flag.
    if (!mainThread_ || std::this_thread::get_id() != owner_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + kInterval;
    // The GIL is taken only when an interval has passed, so most calls to Poll stay cheap.
    const py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    Keep();
    return true;
}

void SignalWatch::RunWatched(const std::function<void()>& work, const std::function<void()>& tick,
                             std::chrono::milliseconds interval) {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::exception_ptr failure;
    std::exception_ptr tickFailure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // done is set under the lock, so the waiting predicate cannot miss the wake-up.
        const std::lock_guard lock(mutex);
        done = true;
        wake.notify_all();
    });
    {
        const py::gil_scoped_release release;
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, interval, [&] { return done; })) {
            // The mutex is dropped before the GIL is taken, so the worker can finish while the
            // caller waits for the GIL.
            lock.unlock();
            {
                const py::gil_scoped_acquire gil;
                if (PyErr_CheckSignals() != 0) {
                    Keep();
                } else if (tick && !Pending() && !tickFailure) {
                    try {
                        tick();
                    } catch (py::error_already_set& e) {
                        // Puts the Python error back so that Keep can fetch it.
                        e.restore();
                        Keep();
                    } catch (...) {
                        // Not out of this loop: the work's thread must be joined first.
                        tickFailure = std::current_exception();
                        RequestStop();
                    }
                }
            }
            lock.lock();
        }
    }
    worker.join();
    // The work's own failure takes precedence over a tick failure.
    if (failure) std::rethrow_exception(failure);
    if (tickFailure) std::rethrow_exception(tickFailure);
}

py::object SignalWatch::PendingException() const {
    // A borrowed reference; the watch keeps its own until RaisePending or destruction.
    return value_ ? py::reinterpret_borrow<py::object>(value_) : py::object(py::none());
}

void SignalWatch::RaisePending() {
    if (!type_) return;
    PyErr_Restore(type_, value_, traceback_);
    // Ownership passed to the error indicator, so the destructor must not release these
    // references.
    type_ = value_ = traceback_ = nullptr;
    throw py::error_already_set();
}

}  // namespace tesmo::python
