#include "text/Gbk.h"

#include <iconv.h>

#include <array>
#include <cerrno>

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

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk)) return std::string(gbk);
    thread_local const Converter toUtf8("UTF-8", "GB18030");
    return convert(toUtf8, gbk, kReplacementUtf8);
}

std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    thread_local const Converter toGbk("GB18030", "UTF-8");
    return convert(toGbk, utf8, kReplacementGb18030);
}

size_t charLengthAt(std::string_view gbk, size_t pos) {
    const auto c = static_cast<unsigned char>(gbk[pos]);
    return (c >= 0x81 && c <= 0xFE && pos + 1 < gbk.size()) ? 2 : 1;
}

std::string cutToBytes(std::string_view gbk, size_t maxBytes) {
    if (gbk.size() <= maxBytes) return std::string(gbk);
    size_t end = 0;
    while (end < gbk.size()) {
        size_t length = charLengthAt(gbk, end);
        const bool fourByte = length == 2 && end + 3 < gbk.size() &&
                              gbk[end + 1] >= '0' && gbk[end + 1] <= '9';
        if (fourByte) length = 4;  // never keep half of a GB18030 four-byte character
        const size_t next = end + length;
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
