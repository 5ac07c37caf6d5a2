// The message service of the window tests: answers come from a script, and every message,
// file dialog and input box is recorded, so a test can read exactly what a user would have
// seen. A question without a scripted answer is recorded as a problem and answered with the
// safe choice (Cancel, No, or no file), so a missing answer never blocks a test.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/uimessages.h"

namespace tesmo::testing {

struct Shown {
    enum class Kind { Message, OpenFile, SaveFile, Input };
    Kind what = Kind::Message;
    MsgKind kind = MsgKind::Information;  // messages only
    MsgButtons buttons = MsgButtons::Ok;  // messages only
    std::string text;                     // message text, dialog title or input prompt
    FileDialogRequest dialog;             // file dialogs only
    std::string title;                    // input box only
    std::string initial;                  // input box only
};

class ScriptedMessages : public IUiMessages {
  public:
    // Answers, used in the order given. A message with only an OK button needs none.
    void Answer(MsgResult result) { script_.emplace_back(result); }
    void AnswerFile(std::optional<std::string> fileName) {
        script_.emplace_back(FileAnswer{std::move(fileName)});
    }
    void AnswerInput(std::optional<std::string> text) {
        script_.emplace_back(InputAnswer{std::move(text)});
    }

    MsgResult ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& dialog) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& dialog) override;
    std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override;

    // Everything shown, in order.
    std::vector<Shown> shown;
    // Questions nobody scripted, answers of the wrong kind; empty in a passing test.
    std::vector<std::string> problems;

    // The texts of the message boxes only.
    std::vector<std::string> MessageTexts() const;
    bool ScriptUsedUp() const { return script_.empty(); }
    void Clear() {
        shown.clear();
        problems.clear();
        script_.clear();
    }

  private:
    struct FileAnswer {
        std::optional<std::string> name;
    };
    struct InputAnswer {
        std::optional<std::string> text;
    };
    using Entry = std::variant<MsgResult, FileAnswer, InputAnswer>;

    template <typename T>
    std::optional<T> Next(const std::string& what);

    std::deque<Entry> script_;
};

}  // namespace tesmo::testing
