/*
 * Turns any exception into text by its type and shows it. A failure to show it is logged rather
 * than rethrown, since ShowException is noexcept.
 */
#include "ui/errorhandler.h"

#include <QDebug>

#include "model/exceptions.h"

namespace tesmo {

std::string ExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

void ShowException(IMessageService& messages, std::exception_ptr error) noexcept {
    std::string text;
    try {
        text = ExceptionText(error);
        messages.ShowMessage(MsgKind::Error, text, MsgButtons::Ok);
    } catch (...) {
        // Showing the message failed as well; the error must not get lost silently.
        qCritical("%s", text.empty() ? "Unknown error" : text.c_str());
    }
}

}  // namespace tesmo
