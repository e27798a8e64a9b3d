#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrine::testing {

// The lines of a pinned table written as a raw string: the line break right after the opening
// delimiter and the one before the closing delimiter are not lines.
std::vector<std::string> linesOf(std::string_view table);

// A readable difference of two line lists, empty when they are equal: the lines that differ,
// "-" for a line only in `pinned`, "+" for a line only in `actual`, with two unchanged lines of
// context around each change.
std::string lineDifference(const std::vector<std::string>& pinned,
                           const std::vector<std::string>& actual);

}  // namespace tavrine::testing
