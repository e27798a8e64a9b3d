#include "exchange/Json.h"

#include <algorithm>
#include <limits>

#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The lead byte carries the top bits and each following byte six more: 0x4E2D becomes E4 B8 AD.
// `cp` must be at most 0x10FFFF and no surrogate, which readEscape sees to.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string jsonQuoted(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (const char c : utf8) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters
        // below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += kHexDigits[byte >> 4];
                    out += kHexDigits[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void JsonReader::skipWhiteSpace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                     m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
        ++m_pos;
}

// Counts the line feeds before `pos`. This runs only for the first failure, so the readers need
// not keep a line number as they go.
int JsonReader::lineAt(std::size_t pos) const {
    const auto end = m_text.begin() + static_cast<std::ptrdiff_t>(std::min(pos, m_text.size()));
    return 1 + static_cast<int>(std::count(m_text.begin(), end, '\n'));
}

// A recorded failure is recognised by m_error having text, so `why` must not be empty. The line is
// that of m_pos at the time of the call.
bool JsonReader::fail(std::string_view why) {
    if (!failed()) {
        m_error = why;
        m_errorLine = lineAt(m_pos);
    }
    return false;
}

bool JsonReader::expect(char c) {
    if (failed()) return false;
    skipWhiteSpace();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
        ++m_pos;
        return true;
    }
    return fail(std::string("应为“") + c + "”");
}

// Also false after a failure, so a loop on accept(',') ends by itself and the expect() after it
// returns false.
bool JsonReader::accept(char c) {
    if (failed()) return false;
    skipWhiteSpace();
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
}

bool JsonReader::readHex4(unsigned& value) {
    if (m_pos + 4 > m_text.size()) return fail("\\u 转义不完整");
    value = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = m_text[m_pos++];
        // Upper-case digits are folded first, as the table holds lower case only. The search stops
        // at 16 to leave out the table's terminating zero.
        const char* digit =
            std::find(kHexDigits, kHexDigits + 16, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        if (digit == kHexDigits + 16) return fail("\\u 转义无效");
        value = value * 16 + static_cast<unsigned>(digit - kHexDigits);
    }
    return true;
}

bool JsonReader::readEscape(std::string& out) {
    if (m_pos >= m_text.size()) return fail("字符串没有结束");
    const char c = m_text[m_pos++];
    switch (c) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return fail("转义无效");
    }
    unsigned cp = 0;
    if (!readHex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("代理项不成对");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        unsigned low = 0;
        if (m_text.substr(m_pos, 2) != "\\u") return fail("代理项不成对");
        m_pos += 2;
        if (!readHex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail("代理项不成对");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, cp);
    return true;
}

bool JsonReader::readString(std::string& utf8) {
    if (!expect('"')) return false;
    utf8.clear();
    const std::size_t start = m_pos;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos++];
        if (c == '"') {
            // Tested on the finished string, since a multi-byte character arrives one byte at a
            // time.
            if (text::isValidUtf8(utf8)) return true;
            m_pos = start;
            return fail("字符串不是 UTF-8");
        }
        if (static_cast<unsigned char>(c) < 0x20) return fail("字符串中有控制字符");
        if (c != '\\') {
            utf8 += c;
        } else if (!readEscape(utf8)) {
            return false;
        }
    }
    return fail("字符串没有结束");
}

bool JsonReader::readInteger(std::int64_t& value) {
    if (failed()) return false;
    skipWhiteSpace();
    const bool negative = m_pos < m_text.size() && m_text[m_pos] == '-';
    std::size_t i = m_pos + (negative ? 1 : 0);
    if (i >= m_text.size() || !isDigit(m_text[i])) return fail("应为整数");
    if (m_text[i] == '0' && i + 1 < m_text.size() && isDigit(m_text[i + 1]))
        return fail("整数以 0 开头");
    // Counted toward the negative side, which holds one more value than the positive side.
    std::int64_t n = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < m_text.size() && isDigit(m_text[i]); ++i) {
        const int digit = m_text[i] - '0';
        // Tests whether n * 10 - digit would fall below `lowest`, without computing it. The
        // division rounds toward zero: at n = -922337203685477580 a digit 8 still passes and gives
        // exactly `lowest`, while a 9 is refused.
        if (n < (lowest + digit) / 10) return fail("整数超出范围");
        n = n * 10 - digit;
    }
    // Without this, "1.5" would be read as 1 and the error would only show at the next token.
    // m_pos has not moved yet, so a failure is placed at the number.
    if (i < m_text.size() && (m_text[i] == '.' || m_text[i] == 'e' || m_text[i] == 'E'))
        return fail("应为整数");
    if (!negative && n == lowest) return fail("整数超出范围");
    m_pos = i;
    value = negative ? n : -n;
    return true;
}

bool JsonReader::readBool(bool& value) {
    if (failed()) return false;
    skipWhiteSpace();
    for (const bool candidate : {true, false}) {
        const std::string_view word = candidate ? "true" : "false";
        // Compares just the length of the word; whatever directly follows it is left for the next
        // call to judge.
        if (m_text.substr(m_pos, word.size()) == word) {
            m_pos += word.size();
            value = candidate;
            return true;
        }
    }
    return fail("应为 true 或 false");
}

bool JsonReader::expectEnd() {
    if (failed()) return false;
    skipWhiteSpace();
    return m_pos == m_text.size() || fail("结尾之后还有内容");
}

}  // namespace tavrine::exchange
