// Shared set-up of the data-file tests: a scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tesmo::testing {

class FileTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name) const { return dir.File(name); }

    TempDir dir;
};

}  // namespace tesmo::testing
