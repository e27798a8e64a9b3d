#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrine::testing {

// One string literal of a C++ source as written: the spelling between its quotes with escapes
// kept (a raw string's line breaks written as \n), the line where it starts, and whether its
// bytes, escapes decoded, go beyond ASCII.
struct SourceLiteral {
    std::string spelling;
    int line = 0;
    bool nonAscii = false;
    friend bool operator==(const SourceLiteral&, const SourceLiteral&) = default;
};

// The string literals of `source` in order. Literals separated by nothing but blanks and comments
// are joined into one, as the compiler joins them, so a text reads the same however its lines are
// wrapped. Comments, character literals and digit separators are skipped; an unterminated literal
// ends at the end of the source.
std::vector<SourceLiteral> stringLiterals(std::string_view source);

}  // namespace tavrine::testing
