#include "search/PatternSyntax.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace tavrine::search {
namespace {

// The multi-line anchors: next to a line end or an end of the subject. A line ends at a carriage
// return as well as at a line feed, as stored code ends its lines with both.
constexpr std::string_view kLineStart = "(?<![^\\r\\n])";
constexpr std::string_view kLineEnd = "(?![^\\r\\n])";

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

int hexDigitValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A character by its code, in the engine's notation, which means the same in a class and outside.
std::string codePoint(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "\\x{%X}", value);
    return text;
}

// One member of a class in the engine's notation, and whether it is a set such as \d rather
// than a single character: a set cannot end a range.
struct ClassAtom {
    std::string text;
    bool isSet = false;
};

// One pass over a pattern, from the script syntax to the engine's. `groupCount` is the number of
// groups the whole pattern opens, which decides whether \1 to \9 are back references.
class Translator {
  public:
    Translator(std::string_view pattern, bool multiLine, int groupCount)
        : m_in(pattern), m_multiLine(multiLine), m_groupCount(groupCount) {}

    TranslatedPattern run() {
        while (m_at < m_in.size()) translateItem();
        return {std::move(m_out), std::move(m_pieces), m_in.size()};
    }

    // The capturing groups the pattern opens: "(" not followed by "?" or "*".
    int groupsOpened() const { return m_groupsOpened; }

  private:
    bool followedBy(std::size_t distance, char c) const {
        return m_at + distance < m_in.size() && m_in[m_at + distance] == c;
    }

    // A translated piece begins here.
    void mark() { m_pieces.emplace_back(m_out.size(), m_at); }

    void translateItem() {
        mark();
        const char c = m_in[m_at];
        switch (c) {
            case '\\':
                m_out += escapeOutsideClass();
                return;
            case '[':
                translateClass();
                return;
            case '^':
                m_out += m_multiLine ? kLineStart : std::string_view("^");
                ++m_at;
                return;
            case '$':
                m_out += m_multiLine ? kLineEnd : std::string_view("$");
                ++m_at;
                return;
            case '(':
                if (!followedBy(1, '?') && !followedBy(1, '*')) ++m_groupsOpened;
                break;
            default:
                break;
        }
        // Everything else, also each byte of a character beyond ASCII, passes as it is.
        m_out += c;
        ++m_at;
    }

    std::string escapeOutsideClass() {
        if (m_at + 1 == m_in.size()) return loneBackslash();
        const char letter = m_in[m_at + 1];
        if (letter == 'b' || letter == 'B') {
            m_at += 2;
            return {'\\', letter};
        }
        if (letter >= '1' && letter <= '9' && letter - '0' <= m_groupCount) {
            m_at += 2;
            return std::string("\\g{") + letter + "}";
        }
        return sharedEscape().text;
    }

    ClassAtom escapeInClass() {
        if (m_at + 1 == m_in.size()) return {loneBackslash()};
        if (m_in[m_at + 1] == 'b') {
            m_at += 2;
            return {codePoint(0x08)};
        }
        return sharedEscape();
    }

    // A backslash that ends the pattern is handed over as it is, and the engine rejects it.
    std::string loneBackslash() {
        ++m_at;
        return "\\";
    }

    // An escape that reads the same in a class and outside; a character follows the backslash.
    ClassAtom sharedEscape() {
        const char letter = m_in[m_at + 1];
        switch (letter) {
            case 'd':
            case 'D':
            case 's':
            case 'S':
            case 'w':
            case 'W':
                m_at += 2;
                return {{'\\', letter}, true};
            case 'f':
            case 'n':
            case 'r':
            case 't':
                m_at += 2;
                return {{'\\', letter}};
            case 'v':
                m_at += 2;
                return {codePoint(0x0B)};
            case 'x':
                return {hexEscape(2)};
            case 'u':
                return {hexEscape(4)};
            case 'c':
                return {controlEscape()};
            default:
                break;
        }
        if (isOctalDigit(letter)) return {octalEscape()};
        ++m_at;  // past the backslash: what follows stands for itself
        return {literalCharacter()};
    }

    // \x with two or \u with four hex digits; without them the letter itself.
    std::string hexEscape(std::size_t digits) {
        const std::size_t first = m_at + 2;
        if (first + digits > m_in.size()) return literalLetter();
        uint32_t value = 0;
        for (std::size_t i = first; i < first + digits; ++i) {
            const int digit = hexDigitValue(m_in[i]);
            if (digit < 0) return literalLetter();
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        m_at = first + digits;
        return codePoint(value);
    }

    // \c and a letter is that control character; without a letter the c itself.
    std::string controlEscape() {
        if (m_at + 2 >= m_in.size() || !isAsciiLetter(m_in[m_at + 2])) return literalLetter();
        const auto letter = static_cast<uint32_t>(m_in[m_at + 2]);
        m_at += 3;
        return codePoint(letter % 32);
    }

    // Up to three octal digits from 0 to 3 leading, else up to two: a value of at most 0377.
    std::string octalEscape() {
        const std::size_t first = m_at + 1;
        const std::size_t limit = std::min(m_in.size(), first + (m_in[first] <= '3' ? 3 : 2));
        uint32_t value = 0;
        std::size_t at = first;
        for (; at < limit && isOctalDigit(m_in[at]); ++at)
            value = value * 8 + static_cast<uint32_t>(m_in[at] - '0');
        m_at = at;
        return codePoint(value);
    }

    // The letter after the backslash as a literal, when the escape it would start is incomplete.
    std::string literalLetter() {
        ++m_at;
        return literalCharacter();
    }

    // The character at the current place as a literal for the engine: letters and digits as
    // they are, other ASCII signs behind a backslash (which never starts an escape before them),
    // control characters by their code and other characters whole.
    std::string literalCharacter() {
        const auto lead = static_cast<unsigned char>(m_in[m_at]);
        if (lead >= 0x80) {
            const std::size_t length = std::min(utf8SequenceLength(lead), m_in.size() - m_at);
            std::string character(m_in.substr(m_at, length));
            m_at += length;
            return character;
        }
        ++m_at;
        const char c = static_cast<char>(lead);
        if (isAsciiLetter(c) || isAsciiDigit(c)) return std::string(1, c);
        if (lead >= 0x20 && lead < 0x7F) return {'\\', c};
        return codePoint(lead);
    }

    // A class to its closing bracket. "]" right after "[" or "[^" closes it: [] matches nothing
    // and [^] any character. Without a closing bracket the engine rejects the class.
    void translateClass() {
        m_out += '[';
        ++m_at;
        if (followedBy(0, '^')) {
            m_out += '^';
            ++m_at;
        }
        while (m_at < m_in.size() && m_in[m_at] != ']') translateClassMember();
        if (m_at == m_in.size()) return;
        mark();
        m_out += ']';
        ++m_at;
    }

    void translateClassMember() {
        mark();
        const ClassAtom first = classAtom();
        if (!followedBy(0, '-') || m_at + 1 == m_in.size() || followedBy(1, ']')) {
            m_out += first.text;
            return;
        }
        ++m_at;  // the hyphen
        const std::size_t lastAt = m_at;
        const ClassAtom last = classAtom();
        m_out += first.text;
        m_out += first.isSet || last.isSet ? "\\-" : "-";
        // The range's end is a piece of its own: the engine finds a reversed range there.
        m_pieces.emplace_back(m_out.size(), lastAt);
        m_out += last.text;
    }

    ClassAtom classAtom() {
        if (m_in[m_at] == '\\') return escapeInClass();
        return {literalCharacter()};
    }

    std::string_view m_in;
    bool m_multiLine;
    int m_groupCount;
    std::size_t m_at = 0;
    int m_groupsOpened = 0;
    std::string m_out;
    std::vector<std::pair<std::size_t, std::size_t>> m_pieces;
};

}  // namespace

std::size_t TranslatedPattern::sourceOffset(std::size_t offset) const {
    if (offset >= text.size()) return sourceSize;
    // The last piece that begins at or before `offset`; the first piece begins at 0.
    const auto after =
        std::upper_bound(pieces.begin(), pieces.end(), offset,
                         [](std::size_t at, const auto& piece) { return at < piece.first; });
    return after == pieces.begin() ? 0 : std::prev(after)->second;
}

TranslatedPattern translatePattern(std::string_view pattern, bool multiLine) {
    // Whether \1 to \9 refer back depends on the groups of the whole pattern: count them first.
    Translator counting(pattern, multiLine, 0);
    counting.run();
    return Translator(pattern, multiLine, counting.groupsOpened()).run();
}

std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace tavrine::search
