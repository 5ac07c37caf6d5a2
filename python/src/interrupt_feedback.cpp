#include "interrupt_feedback.h"

#include <pythread.h>

namespace py = pybind11;

namespace tesmo::python {

SignalWatch::SignalWatch() : owner_(std::this_thread::get_id()) {
    const py::object main = py::module_::import("threading").attr("main_thread")();
    watching_ = main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
    next_ = std::chrono::steady_clock::now() + kInterval;
}

SignalWatch::~SignalWatch() {
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
}

bool SignalWatch::Poll() {
    if (stop_.load(std::memory_order_relaxed)) return true;
    if (!watching_ || std::this_thread::get_id() != owner_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + kInterval;
    const py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type_, &value_, &traceback_);
        stop_.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void SignalWatch::RaisePending() {
    if (!type_) return;
    PyErr_Restore(type_, value_, traceback_);
    type_ = value_ = traceback_ = nullptr;
    throw py::error_already_set();
}

}  // namespace tesmo::python
