#pragma once

#include <string>

namespace tavrine::search {

// Why the engine refused a pattern, and where in the pattern it found the fault.
struct PatternError {
    // The engine's reason in GBK, without a closing full stop.
    std::string reason;
    // The character (from 1) at which the fault was found; one past the last character when it
    // was found at the end, and then `atEnd` is set.
    int position = 0;
    bool atEnd = false;
};

}  // namespace tavrine::search
