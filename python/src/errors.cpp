/*
 * Classifies core failures and packs their parts into a dict that tesmo.errors._from_core turns
 * into a Python exception. KindOf decides the kind from the exception type and message.
 * DescribeFailure fills the dict, with None for any part the failure lacks. The translator routes
 * core Exceptions and OptionErrors through this path.
 */
#include "errors.h"

#include <new>
#include <string>

#include "model/exceptions.h"
#include "sitedata/sitedataerror.h"
#include "study/studyerror.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// Any of these types counts as a file failure, and so does any exception that carries a file name.
bool IsFileError(const Exception& e) {
    return dynamic_cast<const EInOutError*>(&e) || dynamic_cast<const EInvalidParFile*>(&e) ||
           dynamic_cast<const EConvertError*>(&e) || dynamic_cast<const ESiteDataError*>(&e) ||
           !e.FileName().empty();
}

// Missing means either a missing driver file or an I/O error whose message is one of the not-found
// messages.
bool IsMissingFile(const Exception& e) {
    return dynamic_cast<const EMissingDriverFile*>(&e) ||
           (dynamic_cast<const EInOutError*>(&e) &&
            (e.Message() == kFileNotFound || e.Message() == kPathNotFound));
}

const char* KindOf(const Exception& e) {
    // The order of the tests matters. Run faults come first, then EStepError. Missing is tested
    // before file because missing I/O errors also pass IsFileError. A study error that names a
    // file is caught by the file test first.
    if (dynamic_cast<const EMathError*>(&e) || dynamic_cast<const ERunTimeError*>(&e)) {
        return "model";
    }
    if (dynamic_cast<const EStepError*>(&e)) return "option";
    if (IsMissingFile(e)) return "missing";
    if (IsFileError(e)) return "file";
    // Free parameters, streams or study options that do not fit together: the caller's input.
    if (dynamic_cast<const EStudyError*>(&e)) return "option";
    // No dedicated type exists for an unknown symbol, so it is recognised by the message prefix.
    if (e.Message().starts_with("Could not find symbol")) return "symbol";
    return "error";
}

}  // namespace

py::dict DescribeFailure(std::exception_ptr failure) {
    py::dict d;
    // Every key is set up front, so the Python side can read each one; "text" is set in every
    // branch below.
    d["kind"] = "error";
    d["message"] = py::none();
    d["file"] = py::none();
    d["line"] = py::none();
    d["field"] = py::none();
    d["context"] = py::none();
    d["time"] = py::none();
    try {
        // Rethrowing lets the catch clauses dispatch on the failure's type.
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        d["kind"] = KindOf(e);
        d["text"] = e.what();
        d["message"] = e.Message();
        if (!e.FileName().empty()) d["file"] = e.FileName();
        // Line and field are reported only when positive; zero means there is none.
        if (e.Line() > 0) d["line"] = e.Line();
        if (e.Field() > 0) d["field"] = e.Field();
        if (!e.RunContext().empty()) d["context"] = e.RunContext();
        if (const auto* math = dynamic_cast<const EMathError*>(&e);
            math && math->HasEvaluationTime()) {
            d["time"] = math->EvaluationTime();
        }
    } catch (const OptionError& e) {
        d["kind"] = "option";
        d["text"] = e.what();
        d["message"] = e.what();
    } catch (const std::bad_alloc&) {
        d["kind"] = "memory";
        d["text"] = "Out of memory";
    } catch (const std::exception& e) {
        d["text"] = e.what();
    } catch (...) {
        d["text"] = "Unknown error";
    }
    return d;
}

py::object MakeException(std::exception_ptr failure) {
    // Needs the GIL, because it imports the module and calls into Python.
    return py::module_::import("tesmo.errors").attr("_from_core")(DescribeFailure(failure));
}

void RegisterErrorTranslation(py::module_&) {
    py::register_exception_translator([](std::exception_ptr p) {
        if (!p) return;
        // Any type other than these two escapes the lambda, so pybind11's other translators handle
        // it.
        try {
            std::rethrow_exception(p);
        } catch (const Exception&) {
        } catch (const OptionError&) {
        }
        // Only the core's own failures get here; pybind11 translates the rest.
        const py::object exception = MakeException(p);
        // Raised with the exception object's own type, so the class chosen by tesmo.errors is
        // preserved.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    });
}

}  // namespace tesmo::python
