#pragma once

#include <cstddef>
#include <string_view>

namespace tavrine::search {

// Whether `content` occurs in `text` (both GBK), starting on a character: the walk steps over the
// text as the byte-text operations do (a lead byte with a second byte after it is one character,
// see text::charLength). Without `caseSensitive` the bytes 0x41 to 0x5A equal the bytes 0x20
// above them wherever they stand, also as second bytes; every other byte compares exactly. An
// empty `content` occurs in every text.
bool containsPlainText(std::string_view text, std::string_view content, bool caseSensitive);

// The byte index (from 0) of the first occurrence that containsPlainText finds, or npos.
std::size_t findPlainText(std::string_view text, std::string_view content, bool caseSensitive);

}  // namespace tavrine::search
