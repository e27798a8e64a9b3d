/*
 * Checks the wildcard search in two stages. The first table compares the pattern text that
 * wildcardToPattern produces with the expected text; the second compiles such patterns in a
 * PatternMatcher and runs them on a subject. A last test does the same for the single characters 1
 * to 0x7F. Table text is written in UTF-8 and converted to GBK before use.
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

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// one as the struct.
void PrintTo(const WildcardCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.wildcard);
}

class WildcardPatterns : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardPatterns, WidensStarAndQuestionMarkAndEscapesTheRest) {
    // Both sides are converted because the escaping is tested on GBK bytes: in UTF-8 no byte of 誠
    // equals a backslash, and that row would prove nothing.
    EXPECT_EQ(wildcardToPattern(utf8ToGbk(GetParam().wildcard)), utf8ToGbk(GetParam().pattern));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WildcardPatterns,
    testing::Values(WildcardCase{"", ""}, WildcardCase{"a*b", "a.*b"}, WildcardCase{"a?c", "a.?c"},
                    WildcardCase{"a.b", "a\\.b"}, WildcardCase{"*.e", ".*\\.e"},
                    WildcardCase{"..", "\\.\\."}, WildcardCase{"?*", ".?.*"},
                    // Only * and ? are wildcards: every other special character is escaped.
                    WildcardCase{"a(b", "a\\(b"},
                    WildcardCase{"[x]+^$|\\", "\\[x\\]\\+\\^\\$\\|\\\\"},
                    WildcardCase{"{2})", "\\{2\\}\\)"},
                    WildcardCase{"取*和.e", "取.*和\\.e"},
                    // The second bytes of 誠, 調 and 亅 are \, { and |: the characters pass whole.
                    WildcardCase{"誠調亅", "誠調亅"}));

// A match may lie anywhere in the subject: "a*b" is found inside "xa123by".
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
    // A pattern that fails to compile ends the case here, so execute never runs on it.
    ASSERT_TRUE(matcher.create(wildcardToPattern(utf8ToGbk(c.wildcard)), true, false, false));
    EXPECT_EQ(matcher.execute(utf8ToGbk(c.subject)) > 0, c.found);
}

// A question mark stands for at most one character: "a?c" becomes "a.?c", which finds "ac" and
// "abc" but not "abbc". In "取?和" the two bytes of 数 count as one character.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardMatching,
    testing::Values(WildcardMatch{"a*b", "xa123by", true}, WildcardMatch{"a*b", "ba", false},
                    WildcardMatch{"a?c", "ac", true}, WildcardMatch{"a?c", "abc", true},
                    WildcardMatch{"a?c", "abbc", false}, WildcardMatch{"a.c", "abc", false},
                    WildcardMatch{"a.c", "a.c", true}, WildcardMatch{"取?和", "取数和", true},
                    WildcardMatch{"a(b", "a(b", true},
                    WildcardMatch{"GetWindow*A (", "GetWindowTextA (hWnd, 标题, 100)", true},
                    WildcardMatch{".", "abc", false}, WildcardMatch{"x+", "xx", false},
                    WildcardMatch{"x+", "a x+ b", true}, WildcardMatch{"[ab]", "a", false},
                    WildcardMatch{"[ab]", "[ab]", true}, WildcardMatch{"^a|b$", "x^a|b$y", true},
                    WildcardMatch{"^a|b$", "b", false}, WildcardMatch{"a{2}", "aa", false},
                    WildcardMatch{"\\d", "\\d", true}, WildcardMatch{"\\d", "1", false},
                    WildcardMatch{"誠*調", "誠心調和", true}));

// Whatever is typed, the wildcard's pattern compiles: no character can make it faulty.
TEST(WildcardPattern, EveryCharacterCompilesAndMatchesItself) {
    // Both bytes of each neighbour are above 0x7F, so no tested character can equal one of them.
    const std::string before = utf8ToGbk("中"), after = utf8ToGbk("文");
    for (int c = 1; c < 0x80; ++c) {
        const std::string wildcard(1, static_cast<char>(c));
        PatternMatcher matcher;
        ASSERT_TRUE(matcher.create(wildcardToPattern(wildcard), false, false, false));
        EXPECT_FALSE(matcher.getPatternError().has_value()) << c;
        EXPECT_EQ(matcher.execute(before + wildcard + after), 1) << c;
        // The patterns .* and .? can match empty text, so they would be found without their
        // character too.
        if (c != '*' && c != '?') {
            EXPECT_EQ(matcher.execute(before + after), 0) << c;
        }
    }
}

}  // namespace
