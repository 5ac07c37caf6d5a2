// The application's error handling: every exception that a window's handler lets go is shown
// with its own message in an error box, and never crosses the event loop.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "ui/uimessages.h"

namespace tesmo {

// The text a user sees for an exception: for the core's exceptions the message followed by the
// file and line it came from, when known.
std::string ExceptionText(std::exception_ptr error);

// Shows the exception's text as an error message. Never throws.
void ShowException(IMessageService& messages, std::exception_ptr error) noexcept;

// Runs a handler; an exception that leaves it is shown as the global handler would show it.
// Used where Qt calls into the windows (slots, event filters), since Qt itself is not built to
// let exceptions pass through its frames.
template <typename F>
void Guarded(IMessageService& messages, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ShowException(messages, std::current_exception());
    }
}

}  // namespace tesmo
