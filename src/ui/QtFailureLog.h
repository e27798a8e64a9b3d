#pragma once

#include <QLoggingCategory>

#include "platform/Log.h"

namespace tavrine::ui {

// The category of the failures the user is told about only in general words; like the toolkit's
// own messages, they go to standard error unless a message handler or the logging rules say
// otherwise.
Q_DECLARE_LOGGING_CATEGORY(failureCategory)

// The core's failure log on the toolkit's logging: each failure a warning of failureCategory,
// "operation: reason".
class QtFailureLog : public platform::LogPort {
  public:
    void failure(std::string_view operation, std::string_view reason) override;
};

}  // namespace tavrine::ui
