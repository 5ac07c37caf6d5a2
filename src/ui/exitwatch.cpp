/*
 * Runs a field's exit handler when the user presses Enter in it or moves the focus to another
 * control, shielding the event loop from its exceptions through Guarded. The watch is an event
 * filter on the field and a child of it, so it is deleted with the field. Two flags link the
 * calls: running_ stops a handler that moves the focus from running itself again, and doneOnEnter_
 * makes the focus loss that follows an Enter skip the handler once.
 */
#include "ui/exitwatch.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/errorhandler.h"

namespace tesmo {

ExitWatch* ExitWatch::Attach(QLineEdit* edit, IMessageService& messages,
                             std::function<void()> handler) {
    return new ExitWatch(edit, messages, std::move(handler));
}

ExitWatch::ExitWatch(QLineEdit* edit, IMessageService& messages, std::function<void()> handler)
    : QObject(edit), messages_(messages), handler_(std::move(handler)) {
    edit->installEventFilter(this);
    // textEdited comes only from the user's typing, so a change typed after Enter makes the next
    // leave run the handler again.
    connect(edit, &QLineEdit::textEdited, this, [this] { doneOnEnter_ = false; });
}

void ExitWatch::Run() {
    // A handler that moves the focus would otherwise run itself again from inside.
    if (running_) return;
    running_ = true;
    Guarded(messages_, handler_);
    running_ = false;
}

bool ExitWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            doneOnEnter_ = true;
            Run();
            // Returning true swallows the key press, so the field itself never sees Enter.
            return true;  // the entry is taken; Enter does not also press a default button
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup such as a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The first focus loss after Enter uses up the flag without a second run.
            if (doneOnEnter_) {
                doneOnEnter_ = false;
            } else {
                Run();
            }
        }
    }
    // Every other event, and each focus loss, still goes on to normal handling.
    return QObject::eventFilter(watched, event);
}

}  // namespace tesmo
