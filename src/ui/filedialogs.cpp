/*
 * Builds the FileDialogRequest for each of the program's file dialogs, every one from the same
 * helper with its own title, default extension and filter, then sets the rule flags it needs. A
 * caller passes the folder and the file name to start with and shows the request through the
 * message service.
 */
#include "ui/filedialogs.h"

namespace tesmo {

namespace {

// Fills only the text fields and the starting place, leaving every rule flag at its default for
// the caller to set.
FileDialogRequest Make(std::string title, std::string ext, std::string filter,
                       const std::string& initialDir, const std::string& initialName) {
    FileDialogRequest d;
    d.title = std::move(title);
    d.defaultExt = std::move(ext);
    d.filter = std::move(filter);
    d.initialDir = initialDir;
    d.initialName = initialName;
    return d;
}

// Filters are "description|pattern" pairs joined by '|'; this one is shared by both output
// dialogs.
const char* const kOutputFilter = "Output Files (*.out)|*.out|All Files (*.*)|*.*";

}  // namespace

// An open dialog for an existing folder, with a prompt when the named file does not exist yet.
FileDialogRequest DlgOpenParam(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Choose Parameter File", "par", "Parameter FIles (*.par)|*.par|All Files|*.*",
                  initialDir, initialName);
    d.pathMustExist = true;
    d.createPrompt = true;
    d.hideReadOnly = true;
    return d;
}

// A save dialog that asks before overwriting and prompts before creating.
FileDialogRequest DlgSaveParam(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Parameter File", "par", "Parameter Files (*.par)|*.par|All Files|*.*",
                  initialDir, initialName);
    d.confirmOverwrite = true;
    d.createPrompt = true;
    return d;
}

// An open dialog whose folder must exist, prompting before it creates a file.
FileDialogRequest DlgOpenDriver(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Open Driver File", "drr", "Driver files (*.drr)|*.drr|All files|*.*", initialDir,
                  initialName);
    d.pathMustExist = true;
    d.createPrompt = true;
    return d;
}

// A save dialog that asks before overwriting an existing file.
FileDialogRequest DlgSaveDriver(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Driver File as", "drr", "Driver Files (*.drr)|*.drr|All Files (*.*)|*.*",
                  initialDir, initialName);
    d.confirmOverwrite = true;
    return d;
}

FileDialogRequest DlgSaveOutput(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Output File as", "out", kOutputFilter, initialDir, initialName);
    d.confirmOverwrite = true;
    d.pathMustExist = true;
    return d;
}

// The only request here that sets fileMustExist.
FileDialogRequest DlgOpenOutput(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Open Output File", "out", kOutputFilter, initialDir, initialName);
    d.fileMustExist = true;
    return d;
}

}  // namespace tesmo
