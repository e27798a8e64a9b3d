#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every text inside the core is a string of GBK bytes. These conversions use GB18030, which is
// byte-identical to GBK for every GBK character and round-trips every other Unicode character as
// a four-byte sequence, so nothing a user types or pastes is lost. The mapping is the system
// iconv's, kept as tables in the core (Gb18030Tables.h), so it is the same on every platform.
namespace tavrine::text {

// GBK (GB18030) bytes to UTF-8. A byte sequence that is not valid GB18030 becomes U+FFFD for
// each offending byte; the rest of the text is converted normally.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK (GB18030) bytes. An invalid UTF-8 byte is converted as U+FFFD, and so is a
// character that GB18030 has no code for (a few private-use ones).
std::string utf8ToGbk(std::string_view utf8);

// The UTF-8 form of `gbk` when converting it back gives exactly these bytes again; nothing when
// they hold bytes that are no valid GB18030, which the conversion would replace.
std::optional<std::string> exactUtf8(std::string_view gbk);

// The byte length of the character that starts at `pos` (< gbk.size()): 2 for a lead byte (0x81
// to 0xFE) followed by a GBK second byte (0x40 to 0xFE but 0x7F), 4 for a GB18030 four-byte
// sequence (lead, digit, lead, digit), else 1. So a byte that cannot continue a character (an
// angle bracket, a line break, an apostrophe) always begins one of its own.
inline size_t charLengthAt(std::string_view gbk, size_t pos) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(gbk[pos + k]); };
    const auto isLead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
    const auto isDigit = [](unsigned char c) { return c >= 0x30 && c <= 0x39; };
    if (!isLead(at(0))) return 1;
    const size_t left = gbk.size() - pos;
    if (left < 2) return 1;
    const unsigned char second = at(1);
    if (second >= 0x40 && second <= 0xFE && second != 0x7F) [[likely]]
        return 2;
    return left >= 4 && isDigit(second) && isLead(at(2)) && isDigit(at(3)) ? 4 : 1;
}

// The longest prefix of at most `maxBytes` bytes that does not end inside a character.
std::string cutToBytes(std::string_view gbk, size_t maxBytes);

// True when the bytes form valid UTF-8 (an empty text is valid).
bool isValidUtf8(std::string_view bytes);

}  // namespace tavrine::text
