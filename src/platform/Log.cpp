#include "platform/Log.h"

#include <cstdio>
#include <string>

namespace tavrine::platform {
namespace {

LogPort*& installedPort() {
    static LogPort* port = nullptr;
    return port;
}

}  // namespace

void logFailure(std::string_view operation, std::string_view reason) {
    if (LogPort* port = installedPort()) {
        port->failure(operation, reason);
        return;
    }
    const std::string line =
        "tavrine: " + std::string(operation) + ": " + std::string(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

LogScope::LogScope(LogPort& port) : m_outer(installedPort()) { installedPort() = &port; }

LogScope::~LogScope() { installedPort() = m_outer; }

}  // namespace tavrine::platform
