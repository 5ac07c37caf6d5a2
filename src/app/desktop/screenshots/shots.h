// The screenshot program: each window of the desktop program adds one or more shots, each a
// function that prepares and shows the window and returns the widget to photograph. The file
// name is the window class, with the page or state after a dash where one window gives
// several pictures.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace tesmo {

class DesktopApp;

struct Shot {
    std::string fileName;  // without ".png"
    std::function<QWidget*(DesktopApp&)> prepare;
};

// One function per group of windows; main() calls them all in start-up order.
void AddMainWindowShots(std::vector<Shot>& shots);
void AddOptionsShots(std::vector<Shot>& shots);
void AddParameterShots(std::vector<Shot>& shots);
void AddDisplayShots(std::vector<Shot>& shots);
void AddSmallWindowShots(std::vector<Shot>& shots);
void AddCalibrationShots(std::vector<Shot>& shots);
void AddImportWeatherShots(std::vector<Shot>& shots);
void AddSensitivityShots(std::vector<Shot>& shots);
void AddFitShots(std::vector<Shot>& shots);
void AddSpinupShots(std::vector<Shot>& shots);

}  // namespace tesmo
