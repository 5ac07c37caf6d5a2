// Shared set-up of the data-file tests: a fresh model per test, a scratch folder, and a message
// service that records what the user would have been told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/messages.h"
#include "model/model.h"
#include "support/test_support.h"

namespace tesmo::testing {

struct RecordedMessage {
    MsgKind kind;
    std::string text;
    MsgButtons buttons;
};

class RecordingMessages : public IMessageService {
  public:
    MsgResult ShowMessage(MsgKind kind, const std::string& text, MsgButtons buttons) override {
        shown.push_back({kind, text, buttons});
        return MsgResult::Ok;
    }
    std::vector<RecordedMessage> shown;
};

class FileTest : public ::testing::Test {
  protected:
    FileTest() { m.SetMessages(&messages); }
    ~FileTest() override { m.SetMessages(nullptr); }

    std::string File(const std::string& name) const { return dir.File(name); }

    TempDir dir;
    RecordingMessages messages;
    Model m;
};

}  // namespace tesmo::testing
