#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrine::search {

// The pattern for the engine (PCRE2, UTF-8) that means what `pattern` (UTF-8) means in the find
// window's script syntax. Escapes: \b \B \d \D \f \n \r \s \S \t \w \W keep their meaning, \v is
// the vertical tab alone, \xhh and \uhhhh are characters (without their digits an x or a u),
// \cX is a control character (without a letter a c), \1 to \9 refer to a group of the pattern
// and any other digits are an octal escape (8 and 9 themselves); a backslash before any other
// character stands for that character. Inside a class \b is a backspace, digits are always
// octal, a hyphen next to a set such as \d is a hyphen, and brackets and colons are literal.
// With `multiLine`, ^ and $ also match after and before a carriage return or line feed. What
// is not an escape, a class, ^ or $ is handed over as it is; a pattern that is faulty there
// stays faulty, so the engine rejects it.
struct TranslatedPattern {
    std::string text;
    // (offset in `text`, offset in the source) where each translated piece begins, ascending, so
    // that a fault the engine finds in `text` can be shown in the user's own pattern.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t sourceSize = 0;

    // The offset in the source of the piece that holds byte `offset` of `text`; the source's
    // size for an offset at or beyond the end of `text`.
    std::size_t sourceOffset(std::size_t offset) const;
};
TranslatedPattern translatePattern(std::string_view pattern, bool multiLine);

// The length of the UTF-8 sequence that begins with byte `lead`.
std::size_t utf8SequenceLength(unsigned char lead);

}  // namespace tavrine::search
