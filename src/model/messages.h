// The message service: every message box (and, in the desktop program, every file dialog) goes
// through it, so the desktop program shows real windows, the command line prints, and tests
// script the answers and read the texts.
#pragma once

#include <string>

namespace tesmo {

enum class MsgKind { Warning, Error, Information, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

class IMessageService {
  public:
    virtual ~IMessageService() = default;
    virtual MsgResult ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) = 0;
};

// Answers every question with its first button and keeps nothing; the default of a fresh model.
class SilentMessages : public IMessageService {
  public:
    MsgResult ShowMessage(MsgKind, const std::string&, MsgButtons buttons) override {
        switch (buttons) {
            case MsgButtons::Ok:
            case MsgButtons::OkCancel:
                return MsgResult::Ok;
            default:
                return MsgResult::Yes;
        }
    }
};

}  // namespace tesmo
