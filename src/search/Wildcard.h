#pragma once

#include <string>
#include <string_view>

namespace tavrine::search {

// The pattern for a wildcard text: "*" becomes ".*" and "?" becomes ".?" (zero or one
// character); every other character stands for itself, so the pattern's own special characters
// are escaped. The pattern is not anchored.
std::string wildcardToPattern(std::string_view wildcard);

}  // namespace tavrine::search
