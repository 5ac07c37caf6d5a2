// The message service of the command line: messages go to standard error, and questions get
// their first answer, since nobody is there to click.
#pragma once

#include <ostream>

#include "model/messages.h"

namespace tesmo::cli {

class ConsoleMessages : public IMessageService {
  public:
    explicit ConsoleMessages(std::ostream& err) : err_(err) {}
    MsgResult ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) override;

  private:
    std::ostream& err_;
};

}  // namespace tesmo::cli
