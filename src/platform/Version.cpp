#include "platform/Version.h"

namespace tavrine::platform {

const char* programVersion() {
    return TAVRINE_VERSION;
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + programVersion() + "\n";
}

}  // namespace tavrine::platform
