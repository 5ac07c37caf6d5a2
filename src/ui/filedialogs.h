// The file dialogs of the program, with their titles, default extensions, filters and rules.
// `initialDir` is the folder the dialogs open in (the working directory at start-up).
#pragma once

#include <string>

#include "ui/uimessages.h"

namespace tesmo {

FileDialogSpec DlgOpenParam(const std::string& initialDir, const std::string& initialName);
FileDialogSpec DlgSaveParam(const std::string& initialDir, const std::string& initialName);
FileDialogSpec DlgOpenDriver(const std::string& initialDir, const std::string& initialName);
FileDialogSpec DlgSaveDriver(const std::string& initialDir, const std::string& initialName);
FileDialogSpec DlgSaveOutput(const std::string& initialDir, const std::string& initialName);
FileDialogSpec DlgOpenOutput(const std::string& initialDir, const std::string& initialName);

}  // namespace tesmo
