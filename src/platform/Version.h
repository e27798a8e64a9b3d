#pragma once

#include <string>
#include <string_view>

#include "platform/ProjectVersion.h"

namespace tavrine::platform {

// The version of this build, as the project names it (TAVRINE_VERSION).
const char* programVersion();

// What `--version` prints: "`program` <version>" and a line break.
std::string versionLine(std::string_view program);

}  // namespace tavrine::platform
