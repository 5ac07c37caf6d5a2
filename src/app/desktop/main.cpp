// The desktop program: the application object with its global error handler, the windows in
// their start-up order, then the event loop until the main window closes.
#include <QTimer>

#include "ui/desktopapp.h"
#include "ui/mainform.h"
#include "ui/qtmessages.h"
#include "ui/tesmoapplication.h"

namespace {

// Closing the main window ends the program, even while another window is still open.
class QuitWithMainWindow : public QObject {
  public:
    explicit QuitWithMainWindow(QWidget* main) : main_(main) { main->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == main_ && event->type() == QEvent::Close) {
            // The window may refuse to close (during a run); look once it has decided.
            QTimer::singleShot(0, this, [this] {
                if (!main_->isVisible()) QCoreApplication::quit();
            });
        }
        return false;
    }

  private:
    QWidget* main_;
};

}  // namespace

int main(int argc, char** argv) {
    tesmo::TesmoApplication application(argc, argv);
    tesmo::DesktopApp app(std::make_unique<tesmo::QtMessages>());
    QuitWithMainWindow quitter(app.MainForm.get());
    app.MainForm->show();
    return tesmo::TesmoApplication::exec();
}
