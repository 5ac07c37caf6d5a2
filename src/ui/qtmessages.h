// The message service of the desktop program: real message boxes, file dialogs and input boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/uimessages.h"

namespace tesmo {

class QtMessages : public IUiMessages {
  public:
    MsgResult ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& dialog) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& dialog) override;
    std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override;

  private:
    std::optional<std::string> RunFileDialog(const FileDialogRequest& dialog, bool forSaving);
};

// "Driver files (*.drr)|*.drr|All files|*.*" -> {"Driver files (*.drr)", "All files (*)"}.
// A pattern "*.*" means every file, which on this platform is "*".
QStringList QtNameFilters(const std::string& filter);

// The caption of a message box of the given kind.
QString MessageTitle(MsgKind kind);

}  // namespace tesmo
