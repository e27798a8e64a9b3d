#include "text/Gbk.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tavrine::text {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementGb18030 = "\x84\x31\xA4\x37";

// An iconv descriptor opened once per thread and direction; opening one costs more than
// converting a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// One iconv conversion that never fails as a whole: a byte that the source encoding rejects is
// replaced and skipped, so a damaged text still converts.
std::string convert(const Converter& converter, std::string_view input, std::string_view replacement) {
    if (!converter.valid()) return {};
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    std::string out;
    out.reserve(input.size() + input.size() / 2);
    std::array<char, 4096> buffer;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut at the end): replace one byte and go on.
        out.append(replacement);
        ++in;
        --inLeft;
    }
    return out;
}

bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

// The GB18030 bytes of every code point of the Basic Multilingual Plane, made once with iconv, so
// that the store's texts (mostly Chinese) convert by lookup: iconv alone is the bottleneck of
// searching all code.
class BmpToGb18030 {
public:
    BmpToGb18030() {
        iconv_t cd = iconv_open("GB18030", "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (unsigned int cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            char in[3];
            const size_t inLength = encodeUtf8(cp, in);
            char* inPtr = in;
            size_t inLeft = inLength;
            Entry& e = m_entries[cp];
            char* outPtr = e.bytes;
            size_t outLeft = sizeof e.bytes;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0)
                e.length = static_cast<unsigned char>(sizeof e.bytes - outLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
    }

    // The conversion of `utf8`; false at the first sequence that is not a two- or three-byte
    // character with a known conversion.
    bool convert(std::string_view utf8, std::string& out) const {
        out.reserve(utf8.size());
        // Filled through a small buffer: appending a byte at a time costs far more.
        std::array<char, 4096> buffer;
        size_t used = 0;
        const size_t n = utf8.size();
        for (size_t i = 0; i < n;) {
            if (used + 4 > buffer.size()) {
                out.append(buffer.data(), used);
                used = 0;
            }
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                buffer[used++] = static_cast<char>(c);
                ++i;
                continue;
            }
            unsigned int cp = 0;
            const size_t length = decodeBmp(utf8, i, cp);
            if (length == 0 || m_entries[cp].length == 0) return false;
            const Entry& e = m_entries[cp];
            std::memcpy(buffer.data() + used, e.bytes, sizeof e.bytes);
            used += e.length;
            i += length;
        }
        out.append(buffer.data(), used);
        return true;
    }

private:
    struct Entry {
        char bytes[4] = {};
        unsigned char length = 0;
    };

    static size_t encodeUtf8(unsigned int cp, char* out) {
        if (cp < 0x800) {
            out[0] = static_cast<char>(0xC0 | (cp >> 6));
            out[1] = static_cast<char>(0x80 | (cp & 0x3F));
            return 2;
        }
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }

    // The length of the well-formed two- or three-byte sequence at `i`, with its code point; 0
    // for anything else.
    static size_t decodeBmp(std::string_view s, size_t i, unsigned int& cp) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > s.size()) return 0;
        cp = c & (length == 2 ? 0x1Fu : 0x0Fu);
        for (size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        const bool overlong = cp < (length == 2 ? 0x80u : 0x800u);
        return overlong || (cp >= 0xD800 && cp <= 0xDFFF) ? 0 : length;
    }

    Entry m_entries[0x10000];
};

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk)) return std::string(gbk);
    thread_local const Converter toUtf8("UTF-8", "GB18030");
    return convert(toUtf8, gbk, kReplacementUtf8);
}


std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    static const BmpToGb18030 table;
    std::string out;
    if (table.convert(utf8, out)) return out;
    thread_local const Converter toGbk("GB18030", "UTF-8");
    return convert(toGbk, utf8, kReplacementGb18030);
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
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra;
        unsigned int cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr unsigned int kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace tavrine::text
