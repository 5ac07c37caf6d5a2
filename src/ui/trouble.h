// The error window: shows the message of a failed run. It is the about box with a larger
// picture, a different text and a memo for the error.
#pragma once

#include <string>

#include "ui/aboutbox.h"

namespace tesmo {

class TFmTrouble : public TFmAbout {
    Q_OBJECT

  public:
    explicit TFmTrouble(DesktopApp& app);
    ~TFmTrouble() override;

    // What a failed run does: the message becomes the error memo's one line, the second memo
    // is hidden and disabled, and the window is shown modally.
    void ShowRunError(const std::string& message);
    void Image1Click();

    QPlainTextEdit* MmError = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tesmo
