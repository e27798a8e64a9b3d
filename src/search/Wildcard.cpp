#include "search/Wildcard.h"

#include "text/Gbk.h"

namespace tavrine::search {
namespace {

// The characters with a meaning of their own in a pattern; a backslash makes each literal.
constexpr std::string_view kPatternSpecials = "\\^$.|+()[]{}";

}  // namespace

// Walked character by character: several special characters are also second bytes of GBK
// characters, which must pass whole.
std::string wildcardToPattern(std::string_view wildcard) {
    std::string pattern;
    pattern.reserve(wildcard.size() * 2);
    for (std::size_t at = 0; at < wildcard.size();) {
        const std::size_t length = text::charLengthAt(wildcard, at);
        const char c = wildcard[at];
        if (length == 1 && (c == '*' || c == '?')) {
            pattern += '.';
        } else if (length == 1 && kPatternSpecials.find(c) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += wildcard.substr(at, length);
        at += length;
    }
    return pattern;
}

}  // namespace tavrine::search
