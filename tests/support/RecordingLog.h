#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace tavrine::testing {

// Receives the failures the program logs for as long as it lives, each as "operation | reason".
class RecordingLog : public platform::LogPort {
  public:
    RecordingLog() : m_scope(*this) {}
    void failure(std::string_view operation, std::string_view reason) override {
        entries.push_back(std::string(operation) + " | " + std::string(reason));
    }

    std::vector<std::string> entries;

  private:
    platform::LogScope m_scope;
};

}  // namespace tavrine::testing
