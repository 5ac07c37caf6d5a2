#include "ui/filedialogs.h"

namespace tesmo {

namespace {

FileDialogSpec Make(std::string title, std::string ext, std::string filter,
                    const std::string& initialDir, const std::string& initialName) {
    FileDialogSpec d;
    d.title = std::move(title);
    d.defaultExt = std::move(ext);
    d.filter = std::move(filter);
    d.initialDir = initialDir;
    d.initialName = initialName;
    return d;
}

const char* const kOutputFilter = "Output Files (*.out)|*.out|All Files (*.*)|*.*";

}  // namespace

FileDialogSpec DlgOpenParam(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Choose Parameter File", "par", "Parameter FIles (*.par)|*.par|All Files|*.*",
                  initialDir, initialName);
    d.pathMustExist = true;
    d.createPrompt = true;
    d.hideReadOnly = true;
    return d;
}

FileDialogSpec DlgSaveParam(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Parameter File", "par", "Parameter Files (*.par)|*.par|All Files|*.*",
                  initialDir, initialName);
    d.confirmOverwrite = true;
    d.createPrompt = true;
    return d;
}

FileDialogSpec DlgOpenDriver(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Open Driver File", "drr", "Driver files (*.drr)|*.drr|All files|*.*", initialDir,
                  initialName);
    d.pathMustExist = true;
    d.createPrompt = true;
    return d;
}

FileDialogSpec DlgSaveDriver(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Driver File as", "drr", "Driver Files (*.drr)|*.drr|All Files (*.*)|*.*",
                  initialDir, initialName);
    d.confirmOverwrite = true;
    return d;
}

FileDialogSpec DlgSaveOutput(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Save Output File as", "out", kOutputFilter, initialDir, initialName);
    d.confirmOverwrite = true;
    d.pathMustExist = true;
    return d;
}

FileDialogSpec DlgOpenOutput(const std::string& initialDir, const std::string& initialName) {
    auto d = Make("Open Output File", "out", kOutputFilter, initialDir, initialName);
    d.fileMustExist = true;
    return d;
}

}  // namespace tesmo
