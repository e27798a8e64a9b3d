/*
 * Checks the JSON writer and reader used by the exchange code, first against each other and then
 * the reader against malformed text. A JsonReader is used like a cursor: each call consumes the
 * next piece and returns whether it fitted, and expectEnd confirms that nothing is left. The first
 * failure stays with the reader, together with its message and line, and makes later calls fail
 * too.
 */
#include "exchange/Json.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavrine::exchange {
namespace {

// Slashes and text outside ASCII pass unchanged. The byte 0x7f is escaped like the control
// characters below the space, although JSON would allow it as it is.
TEST(JsonQuoted, EscapesQuotesBackslashesAndEveryControlCharacter) {
    EXPECT_EQ(jsonQuoted("a\"b\\c/d"), "\"a\\\"b\\\\c/d\"");
    EXPECT_EQ(jsonQuoted("\r\n\t\x01\x1f\x7f"), "\"\\r\\n\\t\\u0001\\u001f\\u007f\"");
    EXPECT_EQ(jsonQuoted("中文 😀"), "\"中文 😀\"");
}

// Runs through the bytes 1 to 127 in one string. Zero is tested apart, with an explicit length,
// because a literal would end there.
TEST(JsonReader, ReadsBackEveryStringTheWriterQuotes) {
    std::string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    for (const std::string& s : {std::string(), all + "中文😀", std::string("a\0b", 3)}) {
        const std::string quoted = jsonQuoted(s);
        JsonReader in(quoted);
        std::string read;
        EXPECT_TRUE(in.readString(read)) << in.error() << " in " << quoted;
        EXPECT_EQ(read, s);
        EXPECT_TRUE(in.expectEnd());
    }
}

TEST(JsonReader, ResolvesEscapesAndSurrogatePairs) {
    // A raw literal, so the escapes reach the reader undecoded. The pair d83d de00 gives 0x10000 +
    // 0x3d * 0x400 + 0x200 = 0x1f600, a single character.
    JsonReader in(R"("\u4e2d\u6587 \ud83d\ude00 \/\b\f")");
    std::string read;
    ASSERT_TRUE(in.readString(read)) << in.error();
    EXPECT_EQ(read, "中文 😀 /\b\f");
}

// The lowest value has no positive counterpart in 64 bits, so a reader that negated a signed
// magnitude would overflow on it.
TEST(JsonReader, ReadsIntegersToTheEndsOfTheirRange) {
    for (const auto& [text, value] :
         std::vector<std::pair<std::string, std::int64_t>>{{"0", 0},
                                                           {"-1", -1},
                                                           {"9223372036854775807", INT64_MAX},
                                                           {"-9223372036854775808", INT64_MIN}}) {
        JsonReader in(text);
        std::int64_t read = 0;
        EXPECT_TRUE(in.readInteger(read)) << text << ": " << in.error();
        EXPECT_EQ(read, value);
    }
}

// A text and the read call it is given to; the test picks the call by `what`.
struct Refused {
    const char* text;
    enum { String, Integer, Bool } what;
};

class JsonRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(JsonRefuses, WhatStrictJsonDoesNotAllow) {
    JsonReader in(GetParam().text);
    std::string s;
    std::int64_t n = 0;
    bool b = false;
    const bool read = GetParam().what == Refused::String    ? in.readString(s)
                      : GetParam().what == Refused::Integer ? in.readInteger(n)
                                                            : in.readBool(b);
    // Some texts begin with a valid value, such as "a" followed by x, so the refusal may come from
    // the read or from the check for the end.
    EXPECT_FALSE(read && in.expectEnd());
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.error().empty());
}

// The strings cover raw control characters, unknown or short escapes, surrogates that are alone or
// in the wrong order, and bytes that are not UTF-8, with the overlong C0 80 among them. The
// integers include the first value beyond each end of the 64-bit range.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefuses,
    ::testing::Values(
        Refused{"\"open", Refused::String}, Refused{"'single'", Refused::String},
        Refused{"\"tab\there\"", Refused::String}, Refused{"\"\\x41\"", Refused::String},
        Refused{"\"\\u12\"", Refused::String}, Refused{"\"\\ud800\"", Refused::String},
        Refused{"\"\\udc00\\ud800\"", Refused::String},
        Refused{"\"\\ud800\\u0041\"", Refused::String}, Refused{"\"\xff\"", Refused::String},
        Refused{"\"\xC0\x80\"", Refused::String}, Refused{"\"a\" x", Refused::String},
        Refused{"01", Refused::Integer}, Refused{"1.5", Refused::Integer},
        Refused{"1e3", Refused::Integer}, Refused{"+1", Refused::Integer},
        Refused{"9223372036854775808", Refused::Integer},
        Refused{"-9223372036854775809", Refused::Integer}, Refused{"-", Refused::Integer},
        Refused{"tru", Refused::Bool}, Refused{"True", Refused::Bool}));

TEST(JsonReader, AFailureNamesItsLineAndStopsEveryLaterCall) {
    JsonReader in("{\n  \"a\": 1,\n  \"b\" 2\n}");
    std::string key;
    std::int64_t n = 0;
    EXPECT_TRUE(in.expect('{') && in.readString(key) && in.expect(':') && in.readInteger(n) &&
                in.accept(','));
    EXPECT_TRUE(in.readString(key));
    EXPECT_FALSE(in.expect(':'));
    EXPECT_EQ(in.errorLine(), 3);
    // The next character is a 2, which would read well on a fresh reader. The false result shows
    // that the earlier failure blocks it.
    EXPECT_FALSE(in.readInteger(n));
    EXPECT_FALSE(in.accept('}'));
}

}  // namespace
}  // namespace tavrine::exchange
