#include "search/PlainTextMatch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "text/ByteText.h"

namespace tavrine::search {
namespace {

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<size_t>(b)] =
            static_cast<unsigned char>(b >= 0x41 && b <= 0x5A ? b + 0x20 : b);
    return table;
}
constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

char fold(char c) {
    return static_cast<char>(kFold[static_cast<unsigned char>(c)]);
}

// Tells which positions start a character of the walk, for positions asked in increasing order.
// Each answer moves the known start up to the position, or past it to the end of the character
// that holds it, so the runs walked over all calls add up to the text at most once.
class CharacterStarts {
  public:
    explicit CharacterStarts(std::string_view text) : m_text(text) {}

    bool at(size_t pos) {
        if (pos < m_known) return false;  // inside the character that ends at m_known
        const size_t start = text::characterStart(m_text, pos, m_known);
        m_known = start == pos ? pos : start + text::charLength(m_text, start);
        return start == pos;
    }

  private:
    std::string_view m_text;
    size_t m_known = 0;
};

// The next position from `from` holding byte `b`, or npos.
size_t nextByte(std::string_view text, size_t from, char b) {
    if (from >= text.size()) return std::string_view::npos;
    const void* p =
        std::memchr(text.data() + from, static_cast<unsigned char>(b), text.size() - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data())
             : std::string_view::npos;
}

size_t findExactCase(std::string_view text, std::string_view content) {
    CharacterStarts starts(text);
    for (size_t pos = text.find(content); pos != std::string_view::npos;
         pos = text.find(content, pos + 1))
        if (starts.at(pos)) return pos;
    return std::string_view::npos;
}

bool foldedEqualAt(std::string_view text, size_t pos, const std::string& foldedContent) {
    if (pos + foldedContent.size() > text.size()) return false;
    for (size_t k = 0; k < foldedContent.size(); ++k)
        if (fold(text[pos + k]) != foldedContent[k]) return false;
    return true;
}

size_t findFolded(std::string_view text, std::string_view content) {
    std::string folded(content);
    std::transform(folded.begin(), folded.end(), folded.begin(), fold);
    // A small letter first also stands for its capital: follow the next place of each.
    const char small = folded.front();
    const bool letter = small >= 'a' && small <= 'z';
    const char capital = letter ? static_cast<char>(small - 0x20) : small;
    size_t nextSmall = nextByte(text, 0, small);
    size_t nextCapital = letter ? nextByte(text, 0, capital) : std::string_view::npos;
    CharacterStarts starts(text);
    while (true) {
        const size_t pos = std::min(nextSmall, nextCapital);
        if (pos == std::string_view::npos) return pos;
        if (foldedEqualAt(text, pos, folded) && starts.at(pos)) return pos;
        if (pos == nextSmall) nextSmall = nextByte(text, pos + 1, small);
        if (pos == nextCapital) nextCapital = nextByte(text, pos + 1, capital);
    }
}

}  // namespace

bool containsPlainText(std::string_view text, std::string_view content, bool caseSensitive) {
    return findPlainText(text, content, caseSensitive) != std::string_view::npos;
}

size_t findPlainText(std::string_view text, std::string_view content, bool caseSensitive) {
    if (content.empty()) return 0;
    if (content.size() > text.size()) return std::string_view::npos;
    return caseSensitive ? findExactCase(text, content) : findFolded(text, content);
}

}  // namespace tavrine::search
