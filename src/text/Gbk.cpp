#include "text/Gbk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "text/Gb18030Tables.h"

namespace tavrine::text {
namespace {

using gb18030::FourByteRange;

bool isLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool isDigit(unsigned char c) {
    return c >= 0x30 && c <= 0x39;
}
bool isTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

// The bytes of one converted character, packed in output order (the first in the lowest eight
// bits), and how many of them there are. Kept in registers and written as one store: a character
// is a few instructions, so moving its bytes through memory would cost more than finding them.
struct Unit {
    std::uint32_t bytes = 0;
    std::uint32_t length = 0;
};

constexpr Unit unitOf(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2 = 0,
                      std::uint32_t b3 = 0, std::uint32_t length = 2) {
    return {b0 | b1 << 8 | b2 << 16 | b3 << 24, length};
}

constexpr Unit kReplacementUtf8 = unitOf(0xEF, 0xBF, 0xBD, 0, 3);
constexpr Unit kReplacementGb18030 = unitOf(0x84, 0x31, 0xA4, 0x37, 4);

// One step of a conversion: the bytes written for the character at the position, and how many
// input bytes it took (at least 1).
struct Step {
    Unit out;
    size_t length = 1;
};

// Converts `in` character by character; ASCII is copied as it is, and every other byte is
// handed to `convertAt(in, pos)`. The output is gathered in a small buffer and appended in
// blocks: appending to the string a character at a time costs more than converting it.
template <typename ConvertAt>
std::string convertText(std::string_view in, size_t expectedSize, const ConvertAt& convertAt) {
    std::string out;
    out.reserve(expectedSize);
    std::array<char, 4096> buffer;
    size_t used = 0;
    for (size_t i = 0; i < in.size();) {
        if (used + 4 > buffer.size()) {
            out.append(buffer.data(), used);
            used = 0;
        }
        const char c = in[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            buffer[used++] = c;
            ++i;
            continue;
        }
        const Step step = convertAt(in, i);
        for (int k = 0; k < 4; ++k) buffer[used + k] = static_cast<char>(step.out.bytes >> (8 * k));
        used += step.out.length;
        i += step.length;
    }
    out.append(buffer.data(), used);
    return out;
}

Unit utf8Unit(char32_t cp) {
    if (cp < 0x800) return unitOf(0xC0 | cp >> 6, 0x80 | (cp & 0x3F));
    if (cp < 0x10000)
        return unitOf(0xE0 | cp >> 12, 0x80 | (cp >> 6 & 0x3F), 0x80 | (cp & 0x3F), 0, 3);
    return unitOf(0xF0 | cp >> 18, 0x80 | (cp >> 12 & 0x3F), 0x80 | (cp >> 6 & 0x3F),
                  0x80 | (cp & 0x3F), 4);
}

int twoBytePlace(unsigned char lead, unsigned char trail) {
    return (lead - 0x81) * gb18030::kTrailCount + trail - 0x40 - (trail > 0x7F ? 1 : 0);
}

std::uint32_t fourByteIndex(unsigned char b0, unsigned char b1, unsigned char b2,
                            unsigned char b3) {
    return ((static_cast<std::uint32_t>(b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 +
           (b3 - 0x30);
}

Unit fourByteUnit(std::uint32_t index) {
    return unitOf(0x81 + index / 12600, 0x30 + index / 1260 % 10, 0x81 + index / 10 % 126,
                  0x30 + index % 10, 4);
}

// The four-byte range that holds `key` (an index or a code point, as `first` reads it), in
// ranges sorted by that key.
template <typename First>
const FourByteRange* rangeHolding(std::span<const FourByteRange> ranges, std::uint32_t key,
                                  First first) {
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), key,
                         [&](std::uint32_t k, const FourByteRange& r) { return k < first(r); });
    if (after == ranges.begin()) return nullptr;
    const FourByteRange& range = *(after - 1);
    return key - first(range) < range.count ? &range : nullptr;
}

// GB18030 to UTF-8, with the two-byte codes turned into UTF-8 once.
class Gb18030Decoder {
  public:
    Gb18030Decoder() {
        for (size_t i = 0; i < m_twoByte.size(); ++i)
            if (const char32_t cp = gb18030::kTwoByteCodePoints[i]) m_twoByte[i] = utf8Unit(cp);
    }

    // The UTF-8 of the character at `pos`, where the byte is not ASCII; the replacement for the
    // byte where no character begins.
    Step at(std::string_view s, size_t pos) const {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[pos + k]); };
        const size_t left = s.size() - pos;
        constexpr Step kNoCharacter{kReplacementUtf8, 1};
        if (!isLead(b(0)) || left < 2) return kNoCharacter;
        if (isTrail(b(1))) [[likely]] {
            const Unit& utf8 = m_twoByte[static_cast<size_t>(twoBytePlace(b(0), b(1)))];
            return utf8.length == 0 ? kNoCharacter : Step{utf8, 2};
        }
        if (left < 4 || !isDigit(b(1)) || !isLead(b(2)) || !isDigit(b(3))) return kNoCharacter;
        const std::uint32_t index = fourByteIndex(b(0), b(1), b(2), b(3));
        const FourByteRange* range = rangeHolding(
            gb18030::kFourByteRanges, index, [](const FourByteRange& r) { return r.firstIndex; });
        if (!range) return kNoCharacter;
        return {utf8Unit(range->firstCodePoint + (index - range->firstIndex)), 4};
    }

  private:
    std::array<Unit, gb18030::kLeadCount * gb18030::kTrailCount> m_twoByte{};
};

// A well-formed UTF-8 character: no overlong form, no surrogate, nothing past U+10FFFF.
struct Utf8Character {
    char32_t codePoint = 0;
    size_t length = 0;  // 0: no character begins here
};

// The UTF-8 character at `pos`, where the byte is not ASCII.
inline Utf8Character utf8At(std::string_view s, size_t pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    const size_t length = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0 || length > s.size() - pos) return {};
    char32_t cp = c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(s[pos + k]);
        if ((cc & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

// The tables turned round, once: the GB18030 bytes of every character, the replacement where
// GB18030 has none. Where a character has both a two-byte and a four-byte code, the two-byte code
// is the one written, as iconv writes it.
class Gb18030Encoder {
  public:
    Gb18030Encoder()
        : m_byCodePoint(gb18030::kFourByteRanges.begin(), gb18030::kFourByteRanges.end()) {
        m_bmp.fill(kReplacementGb18030);
        std::vector<bool> coded(m_bmp.size());
        for (int lead = 0; lead < gb18030::kLeadCount; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                const int place = twoBytePlace(static_cast<unsigned char>(0x81 + lead),
                                               static_cast<unsigned char>(trail));
                const char32_t cp = gb18030::kTwoByteCodePoints[place];
                const Unit code = unitOf(0x81 + static_cast<std::uint32_t>(lead),
                                         static_cast<std::uint32_t>(trail));
                if (cp == 0) continue;
                if (cp >= m_bmp.size())
                    m_supplementaryTwoByte.emplace_back(cp, code);
                else if (!coded[cp])
                    m_bmp[cp] = code, coded[cp] = true;
            }
        }
        std::stable_sort(m_supplementaryTwoByte.begin(), m_supplementaryTwoByte.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::sort(m_byCodePoint.begin(), m_byCodePoint.end(),
                  [](const FourByteRange& a, const FourByteRange& b) {
                      return a.firstCodePoint < b.firstCodePoint;
                  });
        for (const FourByteRange& range : gb18030::kFourByteRanges) {
            for (std::uint32_t k = 0; k < range.count && range.firstCodePoint + k < m_bmp.size();
                 ++k) {
                if (coded[range.firstCodePoint + k]) continue;
                m_bmp[range.firstCodePoint + k] = fourByteUnit(range.firstIndex + k);
                coded[range.firstCodePoint + k] = true;
            }
        }
    }

    Unit code(char32_t cp) const {
        if (cp < m_bmp.size()) [[likely]]
            return m_bmp[cp];
        const auto two =
            std::lower_bound(m_supplementaryTwoByte.begin(), m_supplementaryTwoByte.end(), cp,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
        if (two != m_supplementaryTwoByte.end() && two->first == cp) return two->second;
        const FourByteRange* range = rangeHolding(
            m_byCodePoint, cp, [](const FourByteRange& r) { return r.firstCodePoint; });
        return range ? fourByteUnit(range->firstIndex + (cp - range->firstCodePoint))
                     : kReplacementGb18030;
    }

  private:
    std::array<Unit, 0x10000> m_bmp;
    std::vector<std::pair<char32_t, Unit>> m_supplementaryTwoByte;
    std::vector<FourByteRange> m_byCodePoint;
};

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk)) return std::string(gbk);
    static const Gb18030Decoder decoder;
    return convertText(gbk, gbk.size() + gbk.size() / 2,
                       [&](std::string_view in, size_t pos) { return decoder.at(in, pos); });
}

std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    static const Gb18030Encoder encoder;
    return convertText(utf8, utf8.size(), [&](std::string_view in, size_t pos) {
        const Utf8Character c = utf8At(in, pos);
        return c.length == 0 ? Step{kReplacementGb18030, 1}
                             : Step{encoder.code(c.codePoint), c.length};
    });
}

std::optional<std::string> exactUtf8(std::string_view gbk) {
    std::string utf8 = gbkToUtf8(gbk);
    if (utf8ToGbk(utf8) != gbk) return std::nullopt;
    return utf8;
}

std::string cutToBytes(std::string_view gbk, size_t maxBytes) {
    if (gbk.size() <= maxBytes) return std::string(gbk);
    size_t end = 0;
    while (end < gbk.size()) {
        // A GB18030 four-byte character is one character here, so it is never cut in half.
        const size_t next = end + charLengthAt(gbk, end);
        if (next > maxBytes) break;
        end = next;
    }
    return std::string(gbk.substr(0, end));
}

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8At(bytes, i).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace tavrine::text
