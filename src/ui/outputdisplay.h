// What the main window and a run need from the output display (chart and table of an output
// file). The display window implements it; while it does not exist the main window keeps its
// output menu items disabled and runs simply skip it.
#pragma once

#include <string>

class QWidget;

namespace tesmo {

class IOutputDisplay {
  public:
    virtual ~IOutputDisplay() = default;

    // The display's window: disabled during a run, and the chart opens after a run only when
    // it is not already visible.
    virtual QWidget* Window() = 0;

    virtual void SetOutputFileName(const std::string& fileName) = 0;
    virtual void SetNeedsReload(bool needsReload) = 0;
    virtual bool ShowAfterRun() const = 0;
    virtual void SetShowAfterRun(bool show) = 0;

    // Opens the display modally, as a table or as a chart; returns when it closes.
    virtual void ShowModal(bool tableMode) = 0;
};

}  // namespace tesmo
