#pragma once

#include <string>
#include <string_view>

namespace tavrine {

// The version of this build, as the project names it ("1.3").
const char* programVersion();

// What `--version` prints: "`program` 1.3" and a line break.
std::string versionLine(std::string_view program);

}  // namespace tavrine
