/*
 * Writes each message to standard error with a "tesmo-cli: " prefix, adding a label for warnings
 * and errors, and answers every question with its first button, Ok or Yes.
 */
#include "console_messages.h"

namespace tesmo::cli {

MsgResult ConsoleMessages::ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) {
    const char* label = "";
    switch (kind) {
        case MsgKind::Warning:
            label = "warning: ";
            break;
        case MsgKind::Error:
            label = "error: ";
            break;
        case MsgKind::Information:
        case MsgKind::Confirmation:
            break;
    }
    // Flushed at once so the message shows before any later output.
    err_ << "tesmo-cli: " << label << text << '\n' << std::flush;
    switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgResult::Yes;
    }
    return MsgResult::Ok;
}

}  // namespace tesmo::cli
