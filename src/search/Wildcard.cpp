#include "search/Wildcard.h"

namespace tavrine::search {

// One pass gives the same text as replacing ".", then "*", then "?" in turn, since no
// replacement brings in a character that a later step replaces. None of the three bytes can be
// the trail byte of a GBK character, so a byte-wise walk never splits one.
std::string wildcardToPattern(std::string_view wildcard) {
    std::string pattern;
    pattern.reserve(wildcard.size() * 2);
    for (const char c : wildcard) {
        if (c == '.') {
            pattern += "\\.";
        } else if (c == '*' || c == '?') {
            pattern += '.';
            pattern += c;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

}  // namespace tavrine::search
