// The converter against the C library's iconv, whose mapping its tables were made from: every
// character, every two- and four-byte sequence, and malformed texts, where the two must agree.
// iconv answers a rejected byte by stopping; the converter's rule is one U+FFFD for each rejected
// byte (and one for a whole UTF-8 character that GB18030 has no code for), so the reference
// below is iconv driven by that rule.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "text/Gbk.h"

using namespace tavrine::text;

namespace {

const std::string kReplacementUtf8 = "\xEF\xBF\xBD";
const std::string kReplacementGb18030 = "\x84\x31\xA4\x37";

class SystemIconv {
public:
    SystemIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~SystemIconv() { iconv_close(m_cd); }
    SystemIconv(const SystemIconv&) = delete;
    SystemIconv& operator=(const SystemIconv&) = delete;

    struct Result {
        std::string out;
        size_t consumed = 0;
        bool complete = false;  // false: stopped at `consumed` on a rejected or cut-off sequence
    };

    Result convert(std::string_view in) const {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        Result r;
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buffer[4096];
        for (;;) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            r.out.append(buffer, sizeof buffer - outLeft);
            if (rc == static_cast<size_t>(-1) && errno == E2BIG) continue;
            r.consumed = in.size() - inLeft;
            r.complete = rc != static_cast<size_t>(-1);
            return r;
        }
    }

    std::optional<std::string> whole(std::string_view in) const {
        Result r = convert(in);
        if (!r.complete) return std::nullopt;
        return std::move(r.out);
    }

private:
    iconv_t m_cd;
};

const SystemIconv& gbToUtf8() {
    static const SystemIconv cd("UTF-8", "GB18030");
    return cd;
}
const SystemIconv& utf8ToGb() {
    static const SystemIconv cd("GB18030", "UTF-8");
    return cd;
}
const SystemIconv& utf8ToUtf32() {
    static const SystemIconv cd("UTF-32LE", "UTF-8");
    return cd;
}

// The length of the whole UTF-8 character that iconv reads at the start of `s`; 0 if none.
size_t utf8CharacterLength(std::string_view s) {
    for (size_t length = 1; length <= 4 && length <= s.size(); ++length) {
        const SystemIconv::Result r = utf8ToUtf32().convert(s.substr(0, length));
        if (r.complete) return length;
        if (r.consumed > 0 || errno != EINVAL) return 0;
    }
    return 0;
}

std::string referenceGbkToUtf8(std::string_view gbk) {
    std::string out;
    while (!gbk.empty()) {
        const SystemIconv::Result r = gbToUtf8().convert(gbk);
        out += r.out;
        if (r.complete) break;
        out += kReplacementUtf8;
        gbk.remove_prefix(r.consumed + 1);
    }
    return out;
}

std::string referenceUtf8ToGbk(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const SystemIconv::Result r = utf8ToGb().convert(utf8);
        out += r.out;
        if (r.complete) break;
        out += kReplacementGb18030;
        utf8.remove_prefix(r.consumed);
        utf8.remove_prefix(std::max<size_t>(utf8CharacterLength(utf8), 1));
    }
    return out;
}

std::string utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) s += {digits[c >> 4], digits[c & 15], ' '};
    return s;
}

// Counts disagreements and keeps the first, so a wrong table shows one example, not millions.
class Disagreements {
public:
    void check(std::string_view input, const std::string& ours, const std::string& reference) {
        if (ours == reference) return;
        if (m_count++ == 0)
            m_first = "input " + hex(input) + "gives " + hex(ours) + "instead of " + hex(reference);
    }
    int count() const { return m_count; }
    const std::string& first() const { return m_first; }

private:
    int m_count = 0;
    std::string m_first;
};

std::string gbkBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(Gb18030AgainstIconv, EveryCharacterEncodesAndComesBackAsIconvHasIt) {
    Disagreements encoded, decoded;
    std::string allUtf8, allGb18030;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string one = utf8Of(cp);
        const std::optional<std::string> want = utf8ToGb().whole(one);
        const std::string ours = utf8ToGbk(one);
        encoded.check(one, ours, want.value_or(kReplacementGb18030));
        if (!want) continue;
        decoded.check(*want, gbkToUtf8(*want), one);
        allUtf8 += one;
        allGb18030 += *want;
    }
    EXPECT_EQ(encoded.count(), 0) << encoded.first();
    EXPECT_EQ(decoded.count(), 0) << decoded.first();
    // The same as one long text, as the store and the search convert it.
    EXPECT_TRUE(utf8ToGbk(allUtf8) == allGb18030);
    EXPECT_TRUE(gbkToUtf8(allGb18030) == allUtf8);
}

TEST(Gb18030AgainstIconv, EverySequenceOfTheFourByteAreaDecodesAsIconvDecodesIt) {
    Disagreements disagreements;
    for (int b0 = 0x81; b0 <= 0xFE; ++b0)
        for (int b1 = 0x30; b1 <= 0x39; ++b1)
            for (int b2 = 0x81; b2 <= 0xFE; ++b2)
                for (int b3 = 0x30; b3 <= 0x39; ++b3) {
                    const std::string bytes = gbkBytes({b0, b1, b2, b3});
                    disagreements.check(bytes, gbkToUtf8(bytes), referenceGbkToUtf8(bytes));
                }
    EXPECT_EQ(disagreements.count(), 0) << disagreements.first();
}

// Every lead byte with every possible next byte, alone, before a letter, and at the start of a
// four-byte sequence whose third or fourth byte is any byte at all; every sequence cut short.
TEST(Gb18030AgainstIconv, StrayLeadBytesAndCutOffSequencesAgree) {
    Disagreements disagreements;
    const auto check = [&](const std::string& bytes) {
        disagreements.check(bytes, gbkToUtf8(bytes), referenceGbkToUtf8(bytes));
    };
    for (int b0 = 0x80; b0 <= 0xFF; ++b0) {
        check(gbkBytes({b0}));
        check(gbkBytes({'a', b0, 'b'}));
        for (int b1 = 0; b1 <= 0xFF; ++b1) {
            check(gbkBytes({b0, b1}));
            check(gbkBytes({b0, b1, 'a'}));
        }
        for (int b1 = 0x30; b1 <= 0x39; ++b1)
            for (int any = 0; any <= 0xFF; ++any) {
                check(gbkBytes({b0, b1, any}));
                check(gbkBytes({b0, b1, any, '5'}));
                check(gbkBytes({b0, b1, 0x81, any}));
                check(gbkBytes({b0, b1, 0xFE, any, 'a'}));
            }
    }
    EXPECT_EQ(disagreements.count(), 0) << disagreements.first();
}

namespace {

// Bytes drawn mostly from the classes that GB18030 gives a meaning (lead bytes, digits, second
// bytes, ASCII), so that valid characters, broken ones and their boundaries all occur.
std::string gb18030Soup(std::mt19937& random, size_t size) {
    std::uniform_int_distribution<int> kind(0, 9), lead(0x81, 0xFE), digit(0x30, 0x39), any(0, 0xFF);
    std::string s;
    while (s.size() < size) {
        switch (kind(random)) {
            case 0: case 1: case 2: case 3: s += static_cast<char>(lead(random)); break;
            case 4: case 5: s += static_cast<char>(digit(random)); break;
            case 6: s += 'a'; break;
            default: s += static_cast<char>(any(random)); break;
        }
    }
    return s;
}

// Characters from every length of UTF-8, mixed with their cut-off prefixes, stray continuation
// bytes, overlong forms, surrogates, code points past U+10FFFF and bytes that UTF-8 never uses.
std::string utf8Soup(std::mt19937& random, size_t size) {
    static const std::vector<std::string> broken = {
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
        "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFE",
        "\xFF", "\xEF\xBF\xBE", "\xEE\x9E\x8D"};  // the last two: a non-character, an unmapped one
    std::uniform_int_distribution<int> kind(0, 9), pick(0, static_cast<int>(broken.size()) - 1);
    std::uniform_int_distribution<char32_t> cp(0x80, 0x10FFFF);
    std::string s;
    while (s.size() < size) {
        const int k = kind(random);
        char32_t c = cp(random);
        if (c >= 0xD800 && c <= 0xDFFF) c = 0x4E00;
        if (k < 3) c = 0x4E00 + c % 0x5200;  // mostly Chinese, as snippets are
        const std::string one = utf8Of(c);
        if (k < 6)
            s += one;
        else if (k < 8)
            s += one.substr(0, 1 + c % (one.size() - 1));
        else if (k < 9)
            s += broken[static_cast<size_t>(pick(random))];
        else
            s += 'a';
    }
    return s;
}

}  // namespace

TEST(Gb18030AgainstIconv, RandomGb18030BytesAgree) {
    std::mt19937 random(18030);
    Disagreements disagreements;
    for (int round = 0; round < 2000; ++round) {
        const std::string bytes = gb18030Soup(random, 1 + round % 300);
        disagreements.check(bytes, gbkToUtf8(bytes), referenceGbkToUtf8(bytes));
    }
    const std::string large = gb18030Soup(random, 2'000'000);
    disagreements.check("(2 MB)", gbkToUtf8(large), referenceGbkToUtf8(large));
    EXPECT_EQ(disagreements.count(), 0) << disagreements.first();
}

TEST(Gb18030AgainstIconv, MalformedUtf8AgreesAndIsRecognisedAsIconvRecognisesIt) {
    Disagreements converted;
    int validity = 0;
    const auto check = [&](const std::string& bytes) {
        converted.check(bytes, utf8ToGbk(bytes), referenceUtf8ToGbk(bytes));
        if (isValidUtf8(bytes) != utf8ToUtf32().whole(bytes).has_value()) ++validity;
    };
    for (int b0 = 0x80; b0 <= 0xFF; ++b0) {
        check(gbkBytes({b0}));
        for (int b1 = 0; b1 <= 0xFF; ++b1) check(gbkBytes({b0, b1, 'a'}));
    }
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) check(utf8Soup(random, 1 + round % 200));
    check(utf8Soup(random, 1'000'000));
    EXPECT_EQ(converted.count(), 0) << converted.first();
    EXPECT_EQ(validity, 0);
}
