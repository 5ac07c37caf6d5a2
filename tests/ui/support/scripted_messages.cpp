/*
 * Implements the scripted message service. Each call first appends a Shown record of what a user
 * would see, then takes the front of the script through Next. Next pops one entry and returns it
 * only when it holds the expected kind of answer. An empty script or an entry of the wrong kind
 * adds a line to problems and yields nothing, and each caller then falls back to its own default.
 * A popped entry of the wrong kind is still used up, so every later answer moves one question
 * earlier.
 */
#include "support/scripted_messages.h"

namespace tesmo::testing {

template <typename T>
std::optional<T> ScriptedMessages::Next(const std::string& what) {
    if (script_.empty()) {
        problems.push_back("no answer scripted for: " + what);
        return std::nullopt;
    }
    Entry entry = script_.front();
    script_.pop_front();
    if (!std::holds_alternative<T>(entry)) {
        problems.push_back("scripted answer of the wrong kind for: " + what);
        return std::nullopt;
    }
    return std::get<T>(entry);
}

MsgResult ScriptedMessages::ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) {
    Shown s;
    s.what = Shown::Kind::Message;
    s.kind = kind;
    s.buttons = buttons;
    s.text = text;
    shown.push_back(s);
    // An OK-only message returns Ok without reading the script, so no answer has to be queued for
    // it.
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (auto answer = Next<MsgResult>("message \"" + text + "\"")) return *answer;
    // With nothing usable scripted, a Yes/No question gets No and any other set of buttons gets
    // Cancel.
    return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
}

std::optional<std::string> ScriptedMessages::OpenFileName(const FileDialogRequest& dialog) {
    Shown s;
    s.what = Shown::Kind::OpenFile;
    s.text = dialog.title;
    s.dialog = dialog;
    shown.push_back(s);
    // A scripted FileAnswer that holds no name also returns nullopt, the same result as a
    // cancelled dialog.
    if (auto answer = Next<FileAnswer>("file dialog \"" + dialog.title + "\"")) return answer->name;
    return std::nullopt;
}

std::optional<std::string> ScriptedMessages::SaveFileName(const FileDialogRequest& dialog) {
    Shown s;
    s.what = Shown::Kind::SaveFile;
    s.text = dialog.title;
    s.dialog = dialog;
    shown.push_back(s);
    if (auto answer = Next<FileAnswer>("file dialog \"" + dialog.title + "\"")) return answer->name;
    return std::nullopt;
}

std::optional<std::string> ScriptedMessages::InputBox(const std::string& title,
                                                      const std::string& prompt,
                                                      const std::string& initial) {
    Shown s;
    s.what = Shown::Kind::Input;
    s.text = prompt;
    s.title = title;
    s.initial = initial;
    shown.push_back(s);
    if (auto answer = Next<InputAnswer>("input box \"" + title + "\"")) return answer->text;
    return std::nullopt;
}

std::vector<std::string> ScriptedMessages::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown) {
        if (s.what == Shown::Kind::Message) texts.push_back(s.text);
    }
    return texts;
}

}  // namespace tesmo::testing
