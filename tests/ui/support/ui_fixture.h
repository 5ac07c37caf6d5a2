// What the window tests share: a test main that runs under the program's own application
// object (so its global error handler is in place), a fresh application with scripted
// messages per test, a way to act on a modal window once it is shown, and a realistic site
// written as parameter and driver files.
#pragma once

#include <QDialog>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "support/scripted_messages.h"
#include "ui/desktopapp.h"
#include "ui/tesmoapplication.h"

#define TESMO_UI_TEST_MAIN(TestClass)                       \
    int main(int argc, char** argv) {                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        tesmo::TesmoApplication application(argc, argv);    \
        TestClass test;                                     \
        return QTest::qExec(&test, argc, argv);             \
    }

namespace tesmo {
class TMainForm;
}

namespace tesmo::testing {

// One application as the program builds it, with the scripted message service.
struct TestApp {
    TestApp();
    ScriptedMessages* messages;  // owned by app
    DesktopApp app;
};

// Calls `act` with the next modal dialog as soon as it is shown (act must close it); gives up
// after about ten seconds. Returns
// at once; the dialog is handled from the event loop that the modal window runs.
void OnNextModal(std::function<void(QDialog*)> act);

// A realistic site (every pool positive, fault-free parameters) written as a parameter file
// and a driver file with one row per day.
void WriteSiteFiles(const std::string& parFile, const std::string& driverFile, int firstDay,
                    int lastDay, int badDay = 0);

// Types the three file names into the main window's boxes and the stop time into its field,
// as a user does, leaving each so that its handler runs.
void NameRunFiles(TMainForm& main, const std::string& parFile, const std::string& driverFile,
                  const std::string& outputFile, int stopTime);

// Joins the problems of the scripted service for a failure message.
std::string Problems(const ScriptedMessages& messages);

}  // namespace tesmo::testing
