// The desktop program's message service: the core's message boxes plus the file dialogs and the
// input box. Every window asks the user through it, so tests can script the answers and read
// every text that a user would have seen.
#pragma once

#include <optional>
#include <string>

#include "model/messages.h"

namespace tesmo {

// One file dialog as the windows define it. `filter` keeps the "description|pattern|..." form
// in which the dialogs are described; the Qt service turns it into name filters.
struct FileDialogRequest {
    std::string title;
    std::string defaultExt;  // without the dot; added when the typed name has none
    std::string filter;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool createPrompt = false;  // a missing file may be chosen after the user agrees to create it
    bool confirmOverwrite = false;
    bool hideReadOnly = false;
    std::string initialDir;   // empty: the current working directory
    std::string initialName;  // preset file name
};

class IUiMessages : public IMessageService {
  public:
    // The chosen file name, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& dialog) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& dialog) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                                const std::string& initial) = 0;
};

}  // namespace tesmo
