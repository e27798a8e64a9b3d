#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The little JSON the exchange manifest needs: a quoted string for writing, and a strict pull
// reader (RFC 8259 grammar, UTF-8 only, no trailing commas, no comments). Texts are UTF-8.
namespace tavrine::exchange {

// `utf8` as a JSON string with its quotes; quotes, backslashes and every control character are
// escaped, everything else is written as it is.
std::string jsonQuoted(std::string_view utf8);

// Reads one JSON text token by token. Every call skips white space first; the first call that
// finds something else than it asks for fails, records why and where, and every later call fails
// too, so a caller may check once at the end. Needs no recursion, however deep the text nests.
class JsonReader {
  public:
    // Reads `text`, which must outlive the reader.
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Consumes the structural character `c` ('{', '}', '[', ']', ':' or ','); fails otherwise.
    bool expect(char c);
    // Consumes `c` when it comes next; false (no failure) when something else does.
    bool accept(char c);
    // A string, its escapes resolved; fails on a control character, a bad escape, a lone
    // surrogate or bytes that are no UTF-8.
    bool readString(std::string& utf8);
    // An integer within 64 bits; a fraction or an exponent fails.
    bool readInteger(std::int64_t& value);
    bool readBool(bool& value);
    // True when nothing but white space is left; fails otherwise.
    bool expectEnd();

    // Records a failure of the caller's own (a wrong key, a value out of range) at the current
    // place, unless one is recorded already; returns false.
    bool fail(std::string_view why);
    bool failed() const { return !m_error.empty(); }
    // Why and on which line (from 1) the reading failed.
    const std::string& error() const { return m_error; }
    int errorLine() const { return m_errorLine; }

  private:
    void skipWhiteSpace();
    bool readEscape(std::string& out);
    bool readHex4(unsigned& value);
    int lineAt(std::size_t pos) const;

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
    int m_errorLine = 0;
};

}  // namespace tavrine::exchange
