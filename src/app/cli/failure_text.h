// The message of a run's failure as the commands print it.
#pragma once

#include <exception>
#include <string>

namespace tesmo::cli {

inline std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace tesmo::cli
