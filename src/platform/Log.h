#pragma once

#include <string_view>

namespace tavrine::platform {

// Where the program records a failure that the user is told about only in general words ("数据库
// 无法写入"), so that a report can say what failed and why. Texts are UTF-8.
class LogPort {
  public:
    virtual ~LogPort() = default;
    // `operation` names what was being done, `reason` is what the lower layer said.
    virtual void failure(std::string_view operation, std::string_view reason) = 0;
};

// Records a failure through the installed port; on standard error while none is installed.
void logFailure(std::string_view operation, std::string_view reason);

// Makes `port` receive the failures for the scope's lifetime; scopes nest, the innermost receives.
class LogScope {
  public:
    explicit LogScope(LogPort& port);
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

  private:
    LogPort* m_outer;
};

}  // namespace tavrine::platform
