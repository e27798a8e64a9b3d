#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tavrine::text;

TEST(Gbk, RoundTripsGbkAndCharactersOutsideGbk) {
    const std::string gbk = "\xD2\xD7\xD3\xEF\xD1\xD4";  // 易语言
    EXPECT_EQ(gbkToUtf8(gbk), "易语言");
    EXPECT_EQ(utf8ToGbk("易语言"), gbk);
    // An emoji has no GBK code: GB18030 keeps it as four bytes and gives it back unchanged.
    const std::string emoji = "a😀b";
    const std::string bytes = utf8ToGbk(emoji);
    EXPECT_EQ(bytes.size(), 6u);
    EXPECT_EQ(gbkToUtf8(bytes), emoji);
}

TEST(Gbk, InvalidBytesAreReplacedNotDropped) {
    EXPECT_EQ(gbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(gbkToUtf8("a\xD2"), "a\xEF\xBF\xBD");  // lead byte cut at the end
    EXPECT_EQ(gbkToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// UTF-8 only when it gives the same bytes back; anything with a byte that GB18030 rejects keeps
// its raw bytes, even where the replacement happens to be as long as the byte it stands for.
TEST(Gbk, ExactUtf8OnlyForTextsThatConvertBack) {
    struct Case {
        std::string gbk;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\xD2\xD7\xD3\xEF\xD1\xD4", "易语言"},
        {"\x94\x39\xFC\x36", "😀"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\x80\x81\x30\x81\x30", std::nullopt},
        {"\xFF", std::nullopt},
        {"a\xD2", std::nullopt},
        {"\xEF\xBF\xBD", std::nullopt},  // UTF-8 bytes read as GBK end in a cut character
    };
    for (const auto& c : cases)
        EXPECT_EQ(exactUtf8(c.gbk), c.utf8) << ::testing::PrintToString(c.gbk);
}

TEST(Gbk, RecognisesUtf8) {
    struct Case { std::string bytes; bool valid; };
    const Case cases[] = {
        {"", true}, {"plain", true}, {"易语言", true}, {"\xEF\xBB\xBF" "abc", true},
        {"\xD2\xD7", false}, {"\xE6\x98", false}, {"\xC0\x80", false}, {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Gbk, InvalidUtf8IsReplacedNotDropped) {
    const std::string replacement = "\x84\x31\xA4\x37";
    EXPECT_EQ(utf8ToGbk("\xE6\x98\x93" "a\xFF" "b"), "\xD2\xD7" "a" + replacement + "b");
    EXPECT_EQ(utf8ToGbk("\xC0\x80"), replacement + replacement);  // overlong
    EXPECT_EQ(utf8ToGbk("a\xE6\x98"), "a" + replacement + replacement);  // cut at the end
}
