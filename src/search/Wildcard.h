#pragma once

#include <string>
#include <string_view>

namespace tavrine::search {

// The pattern for a wildcard text: "." is escaped, "*" becomes ".*" and "?" becomes ".?" (zero
// or one character). Nothing else is escaped and the pattern is not anchored.
std::string wildcardToPattern(std::string_view wildcard);

}  // namespace tavrine::search
