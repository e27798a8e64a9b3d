#pragma once

#include <cstdint>
#include <string>

namespace tavrine::search {

// The find options, edited live by the find window and kept in the settings section "查找".
struct FindSettings {
    int32_t target = 0;   // 0 names, 1 code, 2 names and code
    int32_t mode = 0;     // 0 plain text, 1 wildcard, 2 regular expression
    std::string content;  // the text searched for (GBK)
    bool caseSensitive = false;
    bool exactMatch = false;
    bool multiLineMatch = false;
    bool globalMatch = false;
};

}  // namespace tavrine::search
