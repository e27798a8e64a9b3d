#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Gbk.h"

// Byte-text operations on GBK texts. Positions count bytes from 1; -1 means "none". Searching
// steps over the text one character at a time from its first byte (a lead byte is taken together
// with a second byte after it, see charLength), so a match never begins on a second byte.
namespace tavrine::text {

using Position = std::int64_t;

// Length of the character that begins at byte index i (0-based, < t.size()) of t: 2 for a lead
// byte with a GBK second byte, 4 for a GB18030 four-byte character, else 1; never reaches beyond
// the end of t. No byte below 0x30 (blanks, quotes, angle brackets, line breaks) or 0x3A to 0x3F
// is ever part of a longer character.
inline std::size_t charLength(std::string_view t, std::size_t i) {
    return charLengthAt(t, i);
}

// The first n bytes of t (all of t when shorter); empty when n <= 0. The result views t.
std::string_view left(std::string_view t, Position n);

// The last n bytes of t (all of t when shorter); empty when n <= 0. The result views t.
std::string_view right(std::string_view t, Position n);

// The n bytes of t from position s on, cut at the end of t; empty when s < 1, s is beyond the end
// or n <= 0. The result views t.
std::string_view mid(std::string_view t, Position s, Position n);

// mid(t, s, n) shortened to its last whole character, so that it never ends with the first bytes
// of a character; s must begin a character of t. The result views t.
std::string_view midWhole(std::string_view t, Position s, Position n);

// Position of the first occurrence of x that begins on a character boundary at or after s; -1
// when there is none or x is empty.
Position find(std::string_view t, std::string_view x, Position s = 1);

// Position of the last occurrence of x that begins on a character boundary; -1 when none or x is
// empty.
Position findLast(std::string_view t, std::string_view x);

// t with every non-overlapping occurrence of x that begins on a character boundary at or after s
// replaced by y, scanning left to right; bytes before s stay. t unchanged when t or x is empty.
std::string replaceAll(std::string_view t, std::string_view x, std::string_view y, Position s = 1);

// The pieces of t between occurrences of sep (found like find). Empty pieces between separators
// count; the piece after the last separator counts only when not empty; an empty t gives none.
// An empty sep finds nothing, so a non-empty t is one piece. The pieces view t.
std::vector<std::string_view> split(std::string_view t, std::string_view sep);

// split into a list the caller keeps, so that a loop over many lines reuses its storage.
void splitInto(std::string_view t, std::string_view sep, std::vector<std::string_view>& pieces);

// t without the blanks (0x20 and the ideographic blank A1 A1, taken as whole characters) at both
// ends. Tabs and other bytes stay. The result views t.
std::string_view trim(std::string_view t);

// t without the blanks (0x20 and A1 A1) at its start. The result views t.
std::string_view trimStart(std::string_view t);

// Byte index where the character holding byte index i (0-based, < t.size()) of t begins, given
// that knownStart <= i begins a character. Costs the run of lead bytes and digits just before i.
std::size_t characterStart(std::string_view t, std::size_t i, std::size_t knownStart);

}  // namespace tavrine::text
