#include "search/PlainTextMatch.h"

#include <gtest/gtest.h>

namespace tavrine::search {
namespace {

struct Case {
    const char* label;
    std::string text, content;
    bool caseSensitive, expected;
};

// `piece` `times` times over: one long run of two-byte characters, with no lower byte in it.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class PlainTextMatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlainTextMatchTest, Finds) {
    const Case& c = GetParam();
    EXPECT_EQ(containsPlainText(c.text, c.content, c.caseSensitive), c.expected);
}

// 0xB0 0x41 is one two-byte character whose second byte is "A"; 0x81 0x61 one whose second is "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextMatchTest,
    ::testing::Values(
        Case{"EmptyContentEverywhere", "abc", "", true, true},
        Case{"EmptyContentInEmptyText", "", "", false, true},
        Case{"LongerThanText", "ab", "abc", false, false},
        Case{"Middle", "xxabcxx", "abc", true, true},
        Case{"AtTheEnd", "xxabc", "abc", true, true},
        Case{"CaseMatters", "xxABC", "abc", true, false},
        Case{"CaseFolded", "xxABC", "abc", false, true},
        Case{"CapitalContentFolded", "xxabc", "ABC", false, true},
        Case{"OnlyLettersFold", "[", "{", false, false},
        Case{"NeverOnASecondByte", "\xB0\x41", "A", true, false},
        Case{"NeverOnASecondByteFolded", "\xB0\x41", "a", false, false},
        Case{"AfterTheCharacter", "\xB0\x41" "A", "A", true, true},
        Case{"SecondBytesFoldToo", "\x81\x61", "\x81\x41", false, true},
        Case{"SecondBytesWithCase", "\x81\x61", "\x81\x41", true, false},
        Case{"HighByteRunOddIsASecondByte", "\xB0\xB1\xB2\xB3", "\xB1\xB2", true, false},
        Case{"HighByteRunEvenStartsACharacter", "\xB0\xB1\xB2\xB3", "\xB2\xB3", true, true},
        Case{"LeadByteTakesASecondByte", "\x81" "ab", "a", true, false},
        // A lead byte takes the next byte only when that byte can end a character; 0x80 and 0xFF
        // never lead one.
        Case{"LeadByteBeforeANonSecondByteStandsAlone", "\x81<img", "<img", true, true},
        Case{"LeadByteBeforeADigitStandsAlone", "\x81" "1", "1", true, true},
        Case{"Byte80StandsAlone", "\x80" "ab", "a", true, true},
        Case{"ByteFFStandsAloneFolded", "\xFF" "A", "a", false, true},
        Case{"FourByteCharacterHoldsItsDigits", "\x95\x32\x82\x36", "2", true, false},
        Case{"AfterAFourByteCharacter", "\x95\x32\x82\x36" "2", "2", false, true},
        Case{"LaterOccurrenceOnABoundary", "\xB0\x41" "xA", "A", false, true},
        Case{"ChineseText", "\xD6\xD0\xCE\xC4", "\xCE\xC4", true, true},
        Case{"BoundaryAfterASecondByteHit", "\xB0\xA1\xB0\xA1\xA1\xB0", "\xA1\xB0", true, true},
        Case{"BoundaryAfterASecondByteHitFolded", "\xB0\xA1\xB0\xA1\xA1\xB0", "\xA1\xB0", false, true},
        // Every occurrence straddles two characters: each is turned down without walking the
        // run before it again, so a long line of them still answers at once.
        Case{"LongRunOfStraddlingOccurrences", repeated("\xB0\xA1", 200000), "\xA1\xB0", true, false},
        Case{"LongRunOfStraddlingOccurrencesFolded", repeated("\xB0\xA1", 200000), "\xA1\xB0", false,
             false},
        Case{"LongRunOfFourByteCharacters", repeated("\x81\x30", 200000), "\x30\x81", true, false},
        Case{"LongRunThenAnAlignedOccurrence", repeated("\xB0\xA1", 200000) + "\xA1\xB0", "\xA1\xB0",
             true, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrine::search
