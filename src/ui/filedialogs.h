// The file dialogs of the program, with their titles, default extensions, filters and rules.
// `initialDir` is the folder the dialogs open in (the working directory at start-up).
#pragma once

#include <string>

#include "ui/uimessages.h"

namespace tesmo {

FileDialogRequest DlgOpenParam(const std::string& initialDir, const std::string& initialName);
FileDialogRequest DlgSaveParam(const std::string& initialDir, const std::string& initialName);
FileDialogRequest DlgOpenDriver(const std::string& initialDir, const std::string& initialName);
FileDialogRequest DlgSaveDriver(const std::string& initialDir, const std::string& initialName);
FileDialogRequest DlgSaveOutput(const std::string& initialDir, const std::string& initialName);
FileDialogRequest DlgOpenOutput(const std::string& initialDir, const std::string& initialName);

}  // namespace tesmo
