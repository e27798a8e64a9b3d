#include "text/ByteText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Gbk.h"

namespace bt = tavrine::text;
using Position = bt::Position;
using tavrine::text::utf8ToGbk;

namespace {

// 啊 is B0 A1 and “ is A1 B0, so "啊啊" holds the bytes of “ across a character boundary.
const std::string kAhAh = "\xB0\xA1\xB0\xA1";
const std::string kOpen = "\xA1\xB0";
const std::string kClose = "\xA1\xB1";

TEST(ByteText, LeftRightMidCountBytesFromOne) {
    EXPECT_EQ(bt::left("abc", 2), "ab");
    EXPECT_EQ(bt::left("abc", 5), "abc");
    EXPECT_EQ(bt::left("abc", 0), "");
    EXPECT_EQ(bt::left("abc", -1), "");
    EXPECT_EQ(bt::right("abc", 2), "bc");
    EXPECT_EQ(bt::right("abc", 9), "abc");
    EXPECT_EQ(bt::right("abc", -6), "");
    EXPECT_EQ(bt::mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(bt::mid("abcdef", 5, 99), "ef");
    EXPECT_EQ(bt::mid("abc", 3, 1), "c");
    EXPECT_EQ(bt::mid("abc", 4, 1), "");
    EXPECT_EQ(bt::mid("abc", 0, 2), "");
    EXPECT_EQ(bt::mid("abc", 1, 0), "");
}

TEST(ByteText, FindStepsOverDoubleByteCharacters) {
    struct Case { std::string t, x; Position s, expected; };
    const Case cases[] = {
        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 6, -1},
        {"abc", "", 1, -1},
        {"", "a", 1, -1},
        {"abc", "abcd", 1, -1},
        {kAhAh, kOpen, 1, -1},              // never on a second byte
        {"a" + kAhAh + kOpen, kOpen, 1, 6},
        {kOpen + kClose, kClose, 2, 3},     // s on the opening mark's second byte
        {kOpen + kClose, kClose, 4, -1},
        {"\xD2\xD7" "a", "a", 2, 3},
        {"AbC", "abc", 1, -1},              // case counts
    };
    for (const auto& c : cases) EXPECT_EQ(bt::find(c.t, c.x, c.s), c.expected) << c.t << " / " << c.x;
}

TEST(ByteText, FindLastUsesTheSameStepping) {
    EXPECT_EQ(bt::findLast("a,b,c", ","), 4);
    EXPECT_EQ(bt::findLast("abc", ","), -1);
    EXPECT_EQ(bt::findLast(kOpen + kAhAh, kOpen), 1);
    EXPECT_EQ(bt::findLast(kAhAh, kOpen), -1);
}

TEST(ByteText, ReplaceAllFromAStartPosition) {
    struct Case { std::string t, x, y; Position s; std::string expected; };
    const Case cases[] = {
        {"a<b<c", "<", "&lt;", 1, "a&lt;b&lt;c"},
        {"a<b<c", "<", "&lt;", 3, "a<b&lt;c"},
        {"aaaa", "aa", "b", 1, "bb"},                 // no overlapping
        {"aaa", "aa", "b", 1, "ba"},
        {"abc", "", "x", 1, "abc"},
        {"", "a", "x", 1, ""},
        {kAhAh, kOpen, "x", 1, kAhAh},
        {kOpen + "a" + kOpen, kOpen, "Q", 2, kOpen + "aQ"},  // s on a second byte
        {"x y", " ", "&nbsp;", 1, "x&nbsp;y"},
    };
    for (const auto& c : cases) EXPECT_EQ(bt::replaceAll(c.t, c.x, c.y, c.s), c.expected) << c.t;
}

TEST(ByteText, SplitCountsInnerEmptyPiecesButNoTrailingOne) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(bt::split("a,b,c", ","), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(bt::split("a,,b", ","), (Pieces{"a", "", "b"}));
    EXPECT_EQ(bt::split("a,b,", ","), (Pieces{"a", "b"}));
    EXPECT_EQ(bt::split(",a", ","), (Pieces{"", "a"}));
    EXPECT_EQ(bt::split(",", ","), (Pieces{""}));
    EXPECT_EQ(bt::split("", ","), Pieces{});
    EXPECT_EQ(bt::split("abc", ""), (Pieces{"abc"}));
    EXPECT_EQ(bt::split("a\r\n\r\nb\r\n", "\r\n"), (Pieces{"a", "", "b"}));
    // A separator byte that is a second byte does not separate.
    EXPECT_EQ(bt::split("\x81|a|b", "|"), (Pieces{"\x81|a", "b"}));
    EXPECT_EQ(bt::split(kAhAh, kOpen), Pieces{kAhAh});
}

TEST(ByteText, TrimRemovesBlanksAndIdeographicBlanksAsWholeCharacters) {
    const std::string wide = "\xA1\xA1";
    struct Case { std::string t, expected; };
    const Case cases[] = {
        {"  a b  ", "a b"},
        {wide + " a" + wide + wide, "a"},
        {"\ta\t", "\ta\t"},
        {"   ", ""},
        {wide, ""},
        {"", ""},
        // The last two bytes are A1 A1 but not a character: the first A1 ends the character B0 A1.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},
    };
    for (const auto& c : cases) EXPECT_EQ(bt::trim(c.t), c.expected) << c.t;
    EXPECT_EQ(bt::trimStart(wide + " a "), "a ");
}

TEST(ByteText, CharacterStartsFollowTheStepping) {
    const std::string t = "a\xB0\xA1\xB0\xA1" "b\x81\x30\x82\x31";
    const std::size_t expected[] = {0, 1, 1, 3, 3, 5, 6, 6, 6, 6};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(bt::characterStart(t, i, 0), expected[i]) << i;
    // Counted from a known start inside the text.
    EXPECT_EQ(bt::characterStart(t, 5, 3), 5u);
    EXPECT_EQ(bt::characterStart(t, 4, 3), 3u);
}

TEST(ByteText, CharacterLengthTakesALeadByteOnlyWithASecondByte) {
    struct Case { std::string t; std::size_t expected; };
    const Case cases[] = {
        {"a", 1}, {"\xB0\xA1", 2}, {"\x81\x40", 2}, {"\x81\x7E", 2}, {"\x81\x80", 2},
        {"\xFE\xFE", 2},
        {"\x81<", 1}, {"\x81\x7F", 1}, {"\x81\xFF", 1}, {"\x81\r", 1}, {"\x81'", 1},
        {"\x81", 1},
        {"\x80\x41", 1}, {"\xFF\x41", 1},                    // never lead bytes
        {"\x95\x32\x82\x36", 4},                             // a four-byte GB18030 character
        {"\x95\x32\x82", 1}, {"\x95\x32\x41\x36", 1}, {"\x95\x32\x82<", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(bt::charLength(c.t, 0), c.expected) << c.t;
}

// A lead byte before a byte that cannot be a second byte is a character of its own, so the byte
// after it is found, replaced and split at like any other.
TEST(ByteText, LeadByteBeforeANonSecondByteStandsAlone) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(bt::find("\x81<img", "<"), 2);
    EXPECT_EQ(bt::find("\xFE>", ">"), 2);
    EXPECT_EQ(bt::find("\x80" "ab", "a"), 2);
    EXPECT_EQ(bt::find("\x81" "ab", "a"), -1);  // 0x61 is a second byte
    EXPECT_EQ(bt::findLast("<\x81<", "<"), 3);
    EXPECT_EQ(bt::replaceAll("\x81<img\tsrc=x\t\x81>", "<", "&lt;"), "\x81&lt;img\tsrc=x\t\x81>");
    EXPECT_EQ(bt::replaceAll("\x81>", ">", "&gt;"), "\x81&gt;");
    EXPECT_EQ(bt::split("\x81,a,b", ","), (Pieces{"\x81", "a", "b"}));
    EXPECT_EQ(bt::split("a\xFF\r\nb", "\r\n"), (Pieces{"a\xFF", "b"}));
    EXPECT_EQ(bt::trim("\x81 "), "\x81");
    EXPECT_EQ(bt::trim("\x80\xA1\xA1"), "\x80");
    // A four-byte character holds digits that are not found inside it.
    EXPECT_EQ(bt::find("\x95\x32\x82\x36" "2", "2"), 5);
}

TEST(ByteText, MidWholeNeverEndsInsideACharacter) {
    const std::string ah = "\xB0\xA1";
    struct Case { std::string t; Position s, n; std::string expected; };
    const Case cases[] = {
        {" ab" + ah, 1, 4, " ab"},                 // would end on a lead byte
        {" ab" + ah, 1, 5, " ab" + ah},
        {" ab" + ah, 2, 3, "ab"},
        {" ab" + ah + "c", 1, 99, " ab" + ah + "c"},
        {ah + ah + ah, 1, 5, ah + ah},              // inside a run of two-byte characters
        {ah + ah + ah, 1, 4, ah + ah},
        {"a\x95\x32\x82\x36", 1, 4, "a"},        // inside a four-byte character
        {"a\x81<", 1, 2, "a\x81"},               // a lone lead byte is whole
        {"abc", 1, 0, ""},
        {"abc", 4, 2, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bt::midWhole(c.t, c.s, c.n), c.expected) << c.t << " " << c.n;
}

TEST(ByteText, ChineseTextsSplitAtFullWidthSeparators) {
    const std::string t = utf8ToGbk("甲，乙，丙");
    const auto pieces = bt::split(t, utf8ToGbk("，"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1], utf8ToGbk("乙"));
}

}  // namespace
