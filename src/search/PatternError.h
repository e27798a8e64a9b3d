#pragma once

#include <string>

namespace tavrine::search {

// Why the engine refused a pattern, and where in the pattern it found the fault.
struct PatternError {
    std::string reason;  // GBK, without a closing full stop
    int position = 0;    // the character (from 1) at which the fault was found
    bool atEnd = false;  // the fault was found after the last character (position is then one past it)
};

}  // namespace tavrine::search
