/*
 * Sends every Qt event through a try block, so that an exception thrown by a handler is reported
 * instead of ending the program: through the message service when one is set, otherwise to the
 * log.
 */
#include "ui/tesmoapplication.h"

#include "ui/errorhandler.h"

namespace tesmo {

TesmoApplication::TesmoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TesmoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (messages_) {
            ShowException(*messages_, std::current_exception());
        } else {
            qCritical("%s", ExceptionText(std::current_exception()).c_str());
        }
        return false;
    }
}

TesmoApplication* TesmoApplication::Instance() {
    return qobject_cast<TesmoApplication*>(QCoreApplication::instance());
}

}  // namespace tesmo
