// "Exit" handlers of edit fields: the handler runs when the user leaves the field for another
// control of the same window, or presses Enter in it. Switching to another window or opening a
// menu does not leave the field. After Enter, leaving the unchanged field does not run the
// handler a second time, so a warning is not shown twice for one entry.
#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace tesmo {

class IMessageService;

class ExitWatch : public QObject {
    Q_OBJECT

  public:
    // The watch belongs to the field. Exceptions of the handler are shown as errors.
    static ExitWatch* Attach(QLineEdit* edit, IMessageService& messages,
                             std::function<void()> handler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ExitWatch(QLineEdit* edit, IMessageService& messages, std::function<void()> handler);
    void Run();

    IMessageService& messages_;
    std::function<void()> handler_;
    bool running_ = false;
    bool doneOnEnter_ = false;
};

}  // namespace tesmo
