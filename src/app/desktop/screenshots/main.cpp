// Writes a PNG of every window of the desktop program, drawn offscreen, into the folder given
// as the first argument (default build/screenshots), so anyone can see what a user sees.
#include <QDir>
#include <QImage>
#include <QTimer>
#include <cstdio>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/tesmoapplication.h"

namespace {

// Answers every question with its first button and every dialog with Cancel, so preparing a
// window never waits for a person.
class NobodyAnswers : public tesmo::IUiMessages {
  public:
    tesmo::MsgResult ShowMessage(tesmo::MsgKind, const std::string& text,
                                 tesmo::MsgButtons) override {
        std::fprintf(stderr, "screenshots: message shown while preparing: %s\n", text.c_str());
        return tesmo::MsgResult::Ok;
    }
    std::optional<std::string> OpenFileName(const tesmo::FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileName(const tesmo::FileDialogRequest&) override { return {}; }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return {};
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tesmo::TesmoApplication application(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    std::vector<tesmo::Shot> shots;
    tesmo::AddMainWindowShots(shots);
    tesmo::AddOptionsShots(shots);
    tesmo::AddParameterShots(shots);
    tesmo::AddDisplayShots(shots);
    tesmo::AddSmallWindowShots(shots);
    tesmo::AddCalibrationShots(shots);
    tesmo::AddImportWeatherShots(shots);
    tesmo::AddSensitivityShots(shots);
    tesmo::AddFitShots(shots);
    tesmo::AddSpinupShots(shots);

    int failures = 0;
    for (const tesmo::Shot& shot : shots) {
        // A fresh application per shot, so that no window shows what another one left behind.
        tesmo::DesktopApp app(std::make_unique<NobodyAnswers>());
        QWidget* widget = shot.prepare(app);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(shot.fileName) +
                             QStringLiteral(".png");
        if (!widget || !widget->grab().save(path)) {
            std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
        widget->hide();
    }
    return failures == 0 ? 0 : 1;
}
