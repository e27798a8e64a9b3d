/*
 * Checks wildcardToPattern from two sides: first the pattern text it returns, then what that
 * pattern finds once PatternMatcher runs it. Texts are written in UTF-8 and converted to GBK
 * before either function gets them.
 */
#include "search/Wildcard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "search/PatternMatcher.h"
#include "text/Gbk.h"

using tavrine::search::PatternMatcher;
using tavrine::search::wildcardToPattern;
using tavrine::text::utf8ToGbk;

namespace {

struct WildcardCase {
    std::string wildcard;
    std::string pattern;
};

// GoogleTest finds this overload by the argument's type and prints a failing case as readable text
// instead of raw bytes.
void PrintTo(const WildcardCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.wildcard);
}

class WildcardPatterns : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardPatterns, EscapesPeriodsAndWidensStarAndQuestionMark) {
    EXPECT_EQ(wildcardToPattern(utf8ToGbk(GetParam().wildcard)), utf8ToGbk(GetParam().pattern));
}

// Each character is translated on its own, so "?*" becomes ".?.*" with nothing merged.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardPatterns,
    testing::Values(WildcardCase{"", ""}, WildcardCase{"a*b", "a.*b"}, WildcardCase{"a?c", "a.?c"},
                    WildcardCase{"a.b", "a\\.b"}, WildcardCase{"*.e", ".*\\.e"},
                    WildcardCase{"..", "\\.\\."}, WildcardCase{"?*", ".?.*"},
                    // Only the period is escaped: every other metacharacter stays active.
                    WildcardCase{"a(b", "a(b"}, WildcardCase{"[x]+^$|\\", "[x]+^$|\\"},
                    WildcardCase{"取*和.e", "取.*和\\.e"}));

struct WildcardMatch {
    std::string wildcard;
    std::string subject;
    bool found;
};

void PrintTo(const WildcardMatch& c, std::ostream* os) {
    *os << testing::PrintToString(c.wildcard) << " in " << testing::PrintToString(c.subject);
}

class WildcardMatching : public testing::TestWithParam<WildcardMatch> {};

TEST_P(WildcardMatching, FindsWhatTheWildcardDescribes) {
    const WildcardMatch& c = GetParam();
    PatternMatcher matcher;
    // Case is ignored and the search is not global, so execute gives 0 or 1.
    ASSERT_TRUE(matcher.create(wildcardToPattern(utf8ToGbk(c.wildcard)), true, false, false));
    EXPECT_EQ(matcher.execute(utf8ToGbk(c.subject)) > 0, c.found);
}

// The pattern is not anchored: "a*b" is found inside "xa123by". A question mark stands for one
// character or none, so "a?c" finds "ac" and "abc" but not "abbc". The parenthesis in "a(b" stays
// an open group; create still returns true, but the pattern matches nothing, not even its own
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardMatching,
    testing::Values(WildcardMatch{"a*b", "xa123by", true}, WildcardMatch{"a*b", "ba", false},
                    WildcardMatch{"a?c", "ac", true}, WildcardMatch{"a?c", "abc", true},
                    WildcardMatch{"a?c", "abbc", false}, WildcardMatch{"a.c", "abc", false},
                    WildcardMatch{"a.c", "a.c", true}, WildcardMatch{"取?和", "取数和", true},
                    WildcardMatch{"a(b", "a(b", false}));

}  // namespace
