// The application object of the desktop program and of the window tests. Its notify() is the
// global error handler: an exception that escapes an event handler is shown through the
// message service instead of ending the program.
#pragma once

#include <QApplication>

#include "model/messages.h"

namespace tesmo {

class TesmoApplication : public QApplication {
    Q_OBJECT

  public:
    TesmoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where errors are shown; without a service they go to the log.
    void SetMessages(IMessageService* messages) { messages_ = messages; }
    IMessageService* Messages() const { return messages_; }

    // The running application object, or null when the program uses a plain QApplication.
    static TesmoApplication* Instance();

  private:
    IMessageService* messages_ = nullptr;
};

}  // namespace tesmo
