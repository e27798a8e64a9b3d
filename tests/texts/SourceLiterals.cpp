/*
 * Finds the string literals of C++ source text in one forward pass, without a real compiler front
 * end. Each step of the scanner consumes a comment, a blank, a literal, a number, an identifier or
 * one other character, so a quote is only taken as opening a string where one can start. Literals
 * go through add, which joins a literal to the one before it as long as no token has cleared
 * m_joinable in between. The spelling is kept as written; escapes are decoded just to decide
 * whether the text goes beyond ASCII.
 */
#include "texts/SourceLiterals.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>

namespace tavrine::testing {
namespace {

// The character tests cast to unsigned char because the <cctype> functions are undefined for
// negative values, which the bytes of UTF-8 text can be where char is signed.
bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The character must be a hexadecimal digit already: 'b' and 'B' both give 11.
int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The value of the escape sequence that starts at `at` (just after its backslash) and how many
// characters it takes; a simple escape counts as its character, which is ASCII.
struct Escape {
    unsigned long value = 0;
    std::size_t length = 0;
};
Escape escapeAt(std::string_view s, std::size_t at) {
    if (at >= s.size()) return {};
    // Reads at most `most` digits and stops early at the first character that is no digit of the
    // base or at the end of the text.
    const auto digits = [&](std::size_t from, std::size_t most, int base) {
        Escape e;
        while (e.length < most && from + e.length < s.size()) {
            const char c = s[from + e.length];
            const bool accepted = base == 16 ? isHexDigit(c) : (c >= '0' && c <= '7');
            if (!accepted) break;
            e.value = e.value * static_cast<unsigned long>(base) +
                      static_cast<unsigned long>(digitValue(c));
            ++e.length;
        }
        return e;
    };
    switch (s[at]) {
        case 'x': {
            // A hexadecimal escape has no limit on its digits, so the rest of the body is allowed;
            // the added 1 counts the x. For \xB3 the value is 179 and the length 3.
            const Escape hex = digits(at + 1, s.size(), 16);
            return {hex.value, 1 + hex.length};
        }
        case 'u':
            return {digits(at + 1, 4, 16).value, 5};
        case 'U':
            return {digits(at + 1, 8, 16).value, 9};
        default:
            // An octal escape has no letter to skip and takes at most three digits: \101 gives 65
            // with length 3, \0 gives 0 with length 1.
            if (s[at] >= '0' && s[at] <= '7') return digits(at, 3, 8);
            return {static_cast<unsigned char>(s[at]), 1};
    }
}

bool escapedBodyIsNonAscii(std::string_view body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (static_cast<unsigned char>(body[i]) >= 0x80) return true;
        if (body[i] != '\\') continue;
        const Escape e = escapeAt(body, i + 1);
        if (e.value >= 0x80) return true;
        // Leaves i on the last character of the escape, and the loop's ++i moves past it. An
        // escaped backslash is consumed whole this way, so in \\xB3 the x starts no escape.
        i += e.length;
    }
    return false;
}

// A backslash means nothing in a raw string, so only the bytes themselves count.
bool rawBodyIsNonAscii(std::string_view body) {
    return std::any_of(body.begin(), body.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Keeps the spelling on one line, as the pinned list holds one literal a line.
std::string withLineBreaksSpelled(std::string_view body) {
    std::string out;
    for (char c : body) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Holds a view of the source, which must stay alive during the run; the literals it returns own
// their text.
class Scanner {
  public:
    explicit Scanner(std::string_view source) : m_s(source) {}

    std::vector<SourceLiteral> run() {
        while (m_at < m_s.size()) step();
        // Moves the list out, so a scanner is good for one run.
        return std::move(m_literals);
    }

  private:
    void step() {
        const char c = m_s[m_at];
        // Comments and blanks leave m_joinable as it is, which lets literals join across them.
        if (startsWith("//")) return skipPast("\n");
        if (startsWith("/*")) return skipPast("*/");
        if (isBlank(c)) return advance(1);
        if (c == '"') return quoted(m_at);
        if (c == '\'') return characterLiteral();
        // A number may also start with a point, as in .5.
        if (isDigit(c) || (c == '.' && m_at + 1 < m_s.size() && isDigit(m_s[m_at + 1])))
            return number();
        if (isIdentifierChar(c)) return identifier();
        // Any other character is a token, such as a comma or the # of a preprocessor line, and
        // keeps the literals around it apart.
        m_joinable = false;
        advance(1);
    }

    bool startsWith(std::string_view piece) const { return m_s.substr(m_at).starts_with(piece); }
    void advance(std::size_t n) { m_at = std::min(m_s.size(), m_at + n); }
    // A comment: everything up to and including `end` (a line comment's line break is a blank
    // either way).
    void skipPast(std::string_view end) {
        const std::size_t found = m_s.find(end, m_at + 2);
        m_at = found == std::string_view::npos ? m_s.size() : found + end.size();
    }
    // The end of a quoted body starting at `from`: the closing quote, or the source's end.
    std::size_t closingQuote(std::size_t from, char quote) const {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // body. That jump can pass the end of the source, hence the min below.
        std::size_t i = from;
        while (i < m_s.size() && m_s[i] != quote) i += m_s[i] == '\\' ? 2 : 1;
        return std::min(i, m_s.size());
    }

    // A pp-number, digit separators included: 1'000'000, 0x1p-3.
    void number() {
        // The first character is consumed before the loop, so m_s[m_at - 1] exists there.
        m_joinable = false;
        advance(1);
        while (m_at < m_s.size()) {
            const char c = m_s[m_at];
            const char before = m_s[m_at - 1];
            const bool sign = (c == '+' || c == '-') &&
                              std::string_view("eEpP").find(before) != std::string_view::npos;
            // Without this the quote in 1'000 would open a character literal and hide the code up
            // to the next single quote.
            const bool separator =
                c == '\'' && m_at + 1 < m_s.size() && isIdentifierChar(m_s[m_at + 1]);
            if (!isIdentifierChar(c) && c != '.' && !sign && !separator) break;
            advance(1);
        }
    }

    // An identifier, or the encoding or raw prefix of the literal that follows it.
    void identifier() {
        const std::size_t start = m_at;
        while (m_at < m_s.size() && isIdentifierChar(m_s[m_at])) advance(1);
        const std::string_view word = m_s.substr(start, m_at - start);
        const char next = m_at < m_s.size() ? m_s[m_at] : '\0';
        // The whole word is compared, so an identifier that merely ends in R is no raw prefix. A
        // prefix leaves m_joinable alone, because it belongs to the literal and L"a" L"b" must
        // still join.
        if (next == '"' && isOneOf(word, {"R", "u8R", "uR", "UR", "LR"})) return raw(start);
        if (next == '"' && isOneOf(word, {"u8", "u", "U", "L"})) return quoted(start);
        if (next == '\'' && isOneOf(word, {"u8", "u", "U", "L"})) return characterLiteral();
        m_joinable = false;
    }

    void characterLiteral() {
        m_joinable = false;
        m_at = std::min(m_s.size(), closingQuote(m_at + 1, '\'') + 1);
    }

    // `start` is where the literal begins, prefix included, and is used for its line; m_at already
    // stands on the quote.
    void quoted(std::size_t start) {
        const std::size_t open = m_s.find('"', m_at);
        const std::size_t close = closingQuote(open + 1, '"');
        const std::string_view body = m_s.substr(open + 1, close - open - 1);
        add(start, std::string(body), escapedBodyIsNonAscii(body));
        m_at = std::min(m_s.size(), close + 1);
    }

    void raw(std::size_t start) {
        const std::size_t open = m_at;
        const std::size_t paren = m_s.find('(', open);
        if (paren == std::string_view::npos) return advance(m_s.size());
        // The delimiter between the quote and the parenthesis is part of the ending: after R"x(
        // only )x" closes, so quotes within the body are kept.
        const std::string closing =
            ")" + std::string(m_s.substr(open + 1, paren - open - 1)) + "\"";
        const std::size_t close = std::min(m_s.find(closing, paren), m_s.size());
        const std::string_view body = m_s.substr(paren + 1, close - paren - 1);
        add(start, withLineBreaksSpelled(body), rawBodyIsNonAscii(body));
        m_at = std::min(m_s.size(), close + closing.size());
    }

    void add(std::size_t start, std::string spelling, bool nonAscii) {
        // A joined literal keeps the line of its first piece and is beyond ASCII as soon as one
        // piece is.
        if (m_joinable && !m_literals.empty()) {
            m_literals.back().spelling += spelling;
            m_literals.back().nonAscii = m_literals.back().nonAscii || nonAscii;
        } else {
            m_literals.push_back({std::move(spelling), lineOf(start), nonAscii});
        }
        m_joinable = true;
    }

    // Counts only the line breaks since the previous call, so the source is not recounted for each
    // literal. Positions must therefore never go backward, which holds as the scan only moves
    // forward.
    int lineOf(std::size_t at) {
        m_lines +=
            static_cast<int>(std::count(m_s.begin() + static_cast<std::ptrdiff_t>(m_counted),
                                        m_s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        m_counted = at;
        return m_lines;
    }

    std::string_view m_s;
    std::size_t m_at = 0;
    // Nothing but blanks and comments since the last literal ended.
    bool m_joinable = false;
    std::vector<SourceLiteral> m_literals;
    std::size_t m_counted = 0;
    int m_lines = 1;
};

}  // namespace

std::vector<SourceLiteral> stringLiterals(std::string_view source) {
    return Scanner(source).run();
}

}  // namespace tavrine::testing
