// The desktop program: the application object with its global error handler, the windows in
// their start-up order, then the event loop until the main window closes.
#include "ui/desktopapp.h"
#include "ui/mainform.h"
#include "ui/qtmessages.h"
#include "ui/tesmoapplication.h"

int main(int argc, char** argv) {
    tesmo::TesmoApplication application(argc, argv);
    tesmo::DesktopApp app(std::make_unique<tesmo::QtMessages>());
    app.MainForm->show();
    return tesmo::TesmoApplication::exec();
}
