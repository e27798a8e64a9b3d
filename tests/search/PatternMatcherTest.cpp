#include "search/PatternMatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "text/Gbk.h"

using tavrine::search::PatternMatcher;
using tavrine::search::TimeBudget;
using tavrine::text::utf8ToGbk;

namespace {

struct Options {
    bool ignoreCase;
    bool multiLine;
    bool global;
};
constexpr Options kPlain{false, false, false};
constexpr Options kCaseless{true, false, false};
constexpr Options kMulti{false, true, false};
constexpr Options kGlobal{false, false, true};
constexpr Options kMultiGlobal{false, true, true};

// Texts are written in UTF-8 here and handed to the matcher in GBK.
struct MatchCase {
    std::string pattern;
    Options options;
    std::string subject;
    int count;
    std::string firstMatch;
    std::vector<std::string> groups;  // of match 1
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.pattern) << " on " << testing::PrintToString(c.subject) << " i"
        << c.options.ignoreCase << " m" << c.options.multiLine << " g" << c.options.global;
}

class PatternMatcherCases : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatcherCases, MatchesAsScriptRegexps) {
    const MatchCase& c = GetParam();
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create(utf8ToGbk(c.pattern), c.options.ignoreCase, c.options.multiLine,
                               c.options.global));
    EXPECT_EQ(matcher.execute(utf8ToGbk(c.subject)), c.count);
    EXPECT_EQ(matcher.getMatchCount(), c.count);
    EXPECT_EQ(matcher.getMatchText(1), utf8ToGbk(c.firstMatch));
    for (size_t g = 0; g < c.groups.size(); ++g)
        EXPECT_EQ(matcher.getSubMatchText(1, static_cast<int>(g + 1)), utf8ToGbk(c.groups[g]))
            << "group " << g + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatternMatcherCases,
    testing::Values(
        MatchCase{"abc", kPlain, "xxabcxx", 1, "abc", {}},
        MatchCase{"a", kPlain, "banana", 1, "a", {}}, MatchCase{"a", kGlobal, "banana", 3, "a", {}},
        MatchCase{"ABC", kPlain, "xabc", 0, "", {}},
        MatchCase{"ABC", kCaseless, "xabc", 1, "abc", {}},
        MatchCase{"dll命令", kCaseless, ".DLL命令 f", 1, "DLL命令", {}},
        // A period is one character, not one byte of a GBK pair.
        MatchCase{"易.", kPlain, "易语言", 1, "易语", {}},
        MatchCase{"^.$", kPlain, "码", 1, "码", {}}, MatchCase{".", kGlobal, "易a语", 3, "易", {}},
        // Line anchors only with multi-line; without it $ is the very end, not before a last \n.
        MatchCase{"^b", kPlain, "a\nb", 0, "", {}}, MatchCase{"^b", kMulti, "a\nb", 1, "b", {}},
        MatchCase{"a$", kPlain, "a\nb", 0, "", {}}, MatchCase{"a$", kMulti, "a\nb", 1, "a", {}},
        MatchCase{"b$", kPlain, "a\nb\n", 0, "", {}},
        MatchCase{"^.*$", kMulti, "ab\r\ncd", 1, "ab\r", {}},
        // Multi-line: a line ends at a carriage return as well as at a line feed, so ^ and $ meet
        // the line ends of stored CR LF code; a class or an escape keeps ^ and $ literal.
        MatchCase{"文本型$", kMulti, ".参数 p, 文本型\r\n.参数 q, 整数型", 1, "文本型", {}},
        MatchCase{"^b", kMulti, "a\rb", 1, "b", {}}, MatchCase{"a$", kMulti, "a\rb", 1, "a", {}},
        MatchCase{"^$", kMultiGlobal, "a\r\nb", 1, "", {}},
        MatchCase{"(\\S+)$", kMultiGlobal, "甲\r\n乙", 2, "甲", {"甲"}},
        MatchCase{"a$", kPlain, "a\r", 0, "", {}},
        MatchCase{"[$^]+", kMulti, "x^$", 1, "^$", {}}, MatchCase{"\\$\\^", kMulti, "$^", 1, "$^", {}},
        // A period stops at a line feed whatever the options.
        MatchCase{"a.b", kPlain, "a\nb", 0, "", {}}, MatchCase{"a.b", kMulti, "a\nb", 0, "", {}},
        MatchCase{"a.b", kPlain, "a\rb", 1, "a\rb", {}},
        // Groups are numbered by their opening parentheses; an unset group is empty.
        MatchCase{"((a)(b))", kPlain, "ab", 1, "ab", {"ab", "a", "b"}},
        MatchCase{"(a)|(b)", kPlain, "b", 1, "b", {"", "b"}},
        MatchCase{"(x)?(y)", kPlain, "y", 1, "y", {"", "y"}},
        MatchCase{"(a)?b\\1", kPlain, "b", 1, "b", {""}},
        MatchCase{"(程序集|子程序)\\s([^,\\n]*)",
                  kPlain,
                  ".子程序 取和, 整数型",
                  1,
                  "子程序 取和",
                  {"子程序", "取和"}},
        // Script-style escapes and classes.
        MatchCase{"\\u6613", kPlain, "易", 1, "易", {}},
        MatchCase{"\\x41", kPlain, "A", 1, "A", {}}, MatchCase{"\\q", kPlain, "q", 1, "q", {}},
        MatchCase{"[^]", kPlain, "x", 1, "x", {}}, MatchCase{"\\d+", kPlain, "ab123", 1, "123", {}},
        MatchCase{"\\bis\\b", kPlain, "this is", 1, "is", {}},
        // Empty matches: the next global run starts one character further.
        MatchCase{"x*", kGlobal, "ab", 3, "", {}}, MatchCase{"a*", kGlobal, "baa", 3, "", {}},
        MatchCase{"", kGlobal, "易语", 3, "", {}},
        // The find window's escapes; a backslash before any other character is that character,
        // also where the engine underneath would read an escape of its own.
        MatchCase{"\\h", kPlain, " h", 1, "h", {}}, MatchCase{"\\e", kPlain, "\x1B" "e", 1, "e", {}},
        MatchCase{"a\\z", kPlain, "a", 0, "", {}}, MatchCase{"a\\z", kPlain, "az", 1, "az", {}},
        MatchCase{"\\Ab", kPlain, "b Ab", 1, "Ab", {}}, MatchCase{"\\Ga", kPlain, "aGa", 1, "Ga", {}},
        MatchCase{"a\\Kb", kPlain, "aKb", 1, "aKb", {}}, MatchCase{"\\R", kPlain, "\nR", 1, "R", {}},
        MatchCase{"\\X", kPlain, "aX", 1, "X", {}}, MatchCase{"\\N", kPlain, "aN", 1, "N", {}},
        MatchCase{"\\p{L}", kPlain, "a p{L}", 1, "p{L}", {}},
        MatchCase{"\\p{2}", kPlain, "pp", 1, "pp", {}},
        MatchCase{"\\Qa.b\\E", kPlain, "a.b Qa-bE", 1, "Qa-bE", {}},
        MatchCase{"(a)\\g1", kPlain, "aa ag1", 1, "ag1", {"a"}},
        MatchCase{"\\k<n>", kPlain, "k<n>", 1, "k<n>", {}},
        MatchCase{"\\x{41}", kPlain, "A xx", 0, "", {}},
        MatchCase{"\\x{2}", kPlain, "A xx", 1, "xx", {}},
        MatchCase{"\\易\\.\\/\\ ", kPlain, "易./ ", 1, "易./ ", {}},
        MatchCase{"a\\", kPlain, "a\\", 0, "", {}},
        // \v is the vertical tab alone; \cX a control character, else a c.
        MatchCase{"\\v", kPlain, "\n\v", 1, "\v", {}}, MatchCase{"a\\cJ", kPlain, "a\n", 1, "a\n", {}},
        MatchCase{"\\cj", kPlain, "\n", 1, "\n", {}}, MatchCase{"\\c1", kPlain, "c1", 1, "c1", {}},
        MatchCase{"\\x4g\\u66", kPlain, "x4gu66", 1, "x4gu66", {}},
        MatchCase{"\\x4A\\u004a", kPlain, "Jj", 0, "", {}},
        MatchCase{"\\x4A\\u004A", kPlain, "JJ", 1, "JJ", {}},
        MatchCase{"\\t\\f\\r\\n", kPlain, "\t\f\r\n", 1, "\t\f\r\n", {}},
        MatchCase{"\\w\\W\\s\\S\\D", kPlain, "a- bc", 1, "a- bc", {}},
        MatchCase{"a\\B.\\b", kPlain, "ab c", 1, "ab", {}},
        // A back reference names a group of the pattern, else the digits are an octal escape.
        MatchCase{"(a)\\1", kPlain, "a aa", 1, "aa", {"a"}},
        MatchCase{"\\1(a)", kPlain, "a", 1, "a", {"a"}},
        MatchCase{"(a)\\12", kPlain, "aa2", 1, "aa2", {"a"}},
        MatchCase{"a\\1", kPlain, "a1 a\x01", 1, "a\x01", {}},
        MatchCase{"\\101\\060", kPlain, "A0", 1, "A0", {}},
        MatchCase{"\\477", kPlain, "'7", 1, "'7", {}},
        MatchCase{"\\8\\9", kPlain, "89", 1, "89", {}},
        MatchCase{"(a)(b)(c)(d)(e)(f)(g)(h)\\8", kPlain, "abcdefghh", 1, "abcdefghh", {"a"}},
        // In a class: \b is a backspace, digits are octal, a set next to a hyphen makes it literal,
        // and no bracket or colon starts a named class.
        MatchCase{"[\\b][\\B][\\1]", kPlain, "\bB\x01", 1, "\bB\x01", {}},
        MatchCase{"[\\h]", kPlain, " h", 1, "h", {}},
        MatchCase{"[\\d-z]+", kPlain, "ab-9z", 1, "-9z", {}},
        MatchCase{"[a-\\s]+", kPlain, "b- a", 1, "- a", {}},
        MatchCase{"[\\x41-\\u0043]+", kPlain, "DCBAD", 1, "CBA", {}},
        MatchCase{"[一-龥]+", kPlain, "ab易语言c", 1, "易语言", {}},
        MatchCase{"[a-z-0]+", kPlain, "A-0q", 1, "-0q", {}},
        MatchCase{"[[:alpha:]]", kPlain, "zp]", 1, "p]", {}},
        MatchCase{"[:a:]", kPlain, "b:", 1, ":", {}},
        MatchCase{"[^]]", kPlain, "]a]", 1, "a]", {}},
        MatchCase{"[a", kPlain, "[a", 0, "", {}},
        // A pattern runs behind the time budget or not at all: what cannot stand inside a group
        // (a leading verb, a comment to the end) matches nothing, as the find window's syntax
        // does not know it either.
        MatchCase{"(*UTF)(a)", kPlain, "ba", 0, "", {}},
        MatchCase{"(?x) a b # c", kPlain, "ab", 0, "", {}},
        // A pattern that does not compile matches nothing.
        MatchCase{"a(", kPlain, "a(", 0, "", {}}, MatchCase{"[a", kGlobal, "[a", 0, "", {}}));

TEST(PatternMatcher, NewMatcherIsEmpty) {
    PatternMatcher matcher;
    EXPECT_EQ(matcher.getPattern(), "");
    EXPECT_EQ(matcher.execute("abc"), 0);
    EXPECT_EQ(matcher.getMatchCount(), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
    EXPECT_EQ(matcher.getSubMatchText(1, 1), "");
    EXPECT_EQ(matcher.getSubMatchCount(), 0);
    EXPECT_EQ(matcher.replace("abc", "x"), "");
}

TEST(PatternMatcher, OptionsLeftOutAreAllTrue) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("^a$"));
    EXPECT_EQ(matcher.getPattern(), "^a$");
    EXPECT_EQ(matcher.execute("A\na\nb"), 2);  // ignore case, multi-line, global
}

TEST(PatternMatcher, SecondCreateDropsPatternOptionsAndMatches) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a", true, false, true));
    ASSERT_EQ(matcher.execute("aAa"), 3);
    ASSERT_TRUE(matcher.create("b", false, false, false));
    EXPECT_EQ(matcher.getPattern(), "b");
    EXPECT_EQ(matcher.getMatchCount(), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
    EXPECT_EQ(matcher.execute("bB b"), 1);
}

TEST(PatternMatcher, OutOfRangeNumbersGiveEmptyTexts) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("(a)(b)?", false, false, true));
    ASSERT_EQ(matcher.execute("a a"), 2);
    EXPECT_EQ(matcher.getMatchText(2), "a");
    EXPECT_EQ(matcher.getMatchText(3), "");
    EXPECT_EQ(matcher.getMatchText(0), "");
    EXPECT_EQ(matcher.getSubMatchText(1, 2), "");
    EXPECT_EQ(matcher.getSubMatchText(1, 3), "");
    EXPECT_EQ(matcher.getSubMatchText(1, 0), "");
    EXPECT_EQ(matcher.getSubMatchCount(), 2);
}

TEST(PatternMatcher, SubMatchCountIsZeroWithoutMatches) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("(a)(b)", false, false, false));
    EXPECT_EQ(matcher.execute("xyz"), 0);
    EXPECT_EQ(matcher.getSubMatchCount(), 0);
}

TEST(PatternMatcher, RejectedPatternKeepsItsTextAndMatchesNothing) {
    PatternMatcher matcher;
    EXPECT_TRUE(matcher.create("(abc"));
    EXPECT_EQ(matcher.getPattern(), "(abc");
    EXPECT_EQ(matcher.execute("(abc"), 0);
    EXPECT_EQ(matcher.replace("(abc", "x"), "");
}

// Texts in UTF-8 here; positions count characters of the pattern from 1.
struct RejectedCase {
    std::string pattern;
    bool multiLine;
    std::string reason;
    int position;
    bool atEnd;
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.pattern) << " m" << c.multiLine;
}

class RejectedPatterns : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedPatterns, SayWhyAndWhereInThePatternAsTyped) {
    const RejectedCase& c = GetParam();
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create(utf8ToGbk(c.pattern), false, c.multiLine, false));
    const std::optional<tavrine::search::PatternError> error = matcher.getPatternError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(tavrine::text::gbkToUtf8(error->reason), c.reason);
    EXPECT_EQ(error->position, c.position);
    EXPECT_EQ(error->atEnd, c.atEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RejectedPatterns,
    testing::Values(
        RejectedCase{"(abc", false, "缺少与“(”配对的“)”", 5, true},
        RejectedCase{"abc)", false, "多出没有配对的“)”", 4, false},
        RejectedCase{"a**", false, "重复符号前没有可重复的内容", 3, false},
        RejectedCase{"[z-a]", false, "“[]”中的范围前大后小", 4, false},
        RejectedCase{"[abc", false, "缺少与“[”配对的“]”", 5, true},
        RejectedCase{"z{3,1}", false, "“{}”中的次数前大后小", 6, false},
        RejectedCase{"ab\\", false, "末尾的反斜杠“\\”后缺少字符", 4, true},
        // Characters, not bytes: each Chinese character is one position.
        RejectedCase{"中文)", false, "多出没有配对的“)”", 3, false},
        // The multi-line anchor and the hex escape are longer once translated for the engine.
        RejectedCase{"^a)", true, "多出没有配对的“)”", 3, false},
        RejectedCase{"\\x41)", false, "多出没有配对的“)”", 5, false},
        RejectedCase{"[a-c\\d]x)", false, "多出没有配对的“)”", 9, false},
        // A fault the program has no words of its own for keeps the engine's.
        RejectedCase{"(?<x", false, "syntax error in subpattern name (missing terminator?)", 5,
                     true},
        // Valid alone, but not inside the group that keeps the time budget.
        RejectedCase{"(*UTF)a", false, "(*VERB) not recognized or malformed", 6, false}));

TEST(PatternMatcher, PatternThatCompilesHasNoError) {
    PatternMatcher matcher;
    EXPECT_FALSE(matcher.getPatternError().has_value());
    ASSERT_TRUE(matcher.create(utf8ToGbk("\\.(程序集|子程序)\\s([^,\\n]*)"), true, false, false));
    EXPECT_FALSE(matcher.getPatternError().has_value());
    ASSERT_TRUE(matcher.create("(a"));
    ASSERT_TRUE(matcher.getPatternError().has_value());
    ASSERT_TRUE(matcher.create("a"));
    EXPECT_FALSE(matcher.getPatternError().has_value());
    matcher.destroy();
    EXPECT_FALSE(matcher.getPatternError().has_value());
}

TEST(PatternMatcher, ExecuteReplacesTheMatchesOfTheLastRun) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("\\d", false, false, true));
    ASSERT_EQ(matcher.execute("1 2"), 2);
    EXPECT_EQ(matcher.execute("x"), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
}

TEST(PatternMatcher, CopySharesEngineAndMatches) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("(b)", false, false, true));
    ASSERT_EQ(matcher.execute("abcb"), 2);
    PatternMatcher other = matcher.copy();
    EXPECT_EQ(other.getPattern(), "(b)");
    EXPECT_EQ(other.getMatchCount(), 2);
    EXPECT_EQ(other.getSubMatchText(2, 1), "b");
    EXPECT_EQ(other.execute("b"), 1);
    EXPECT_EQ(matcher.getMatchCount(), 2);
    EXPECT_EQ(matcher.getMatchText(2), "b");
}

TEST(PatternMatcher, DestroyEmptiesTheMatcher) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a"));
    ASSERT_EQ(matcher.execute("a"), 1);
    matcher.destroy();
    EXPECT_EQ(matcher.getPattern(), "");
    EXPECT_EQ(matcher.getMatchCount(), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
    EXPECT_EQ(matcher.execute("a"), 0);
}

TEST(PatternMatcher, ResultsComeBackInGbk) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create(utf8ToGbk("(语)言"), false, false, false));
    ASSERT_EQ(matcher.execute(utf8ToGbk("易语言")), 1);
    EXPECT_EQ(matcher.getMatchText(1), "\xD3\xEF\xD1\xD4");
    EXPECT_EQ(matcher.getSubMatchText(1, 1), "\xD3\xEF");
}

// Positions count the bytes of the GBK subject, where a Chinese character takes two bytes (three
// in the engine's UTF-8) and a four-byte character four.
TEST(PatternMatcher, FirstIndexCountsGbkBytes) {
    PatternMatcher matcher;
    matcher.create(utf8ToGbk("b+"), false, false, true);
    ASSERT_EQ(matcher.execute(utf8ToGbk("中a\U00020000bb 文b")), 2);
    EXPECT_EQ(matcher.getMatchFirstIndex(1), 7);
    EXPECT_EQ(matcher.getMatchFirstIndex(2), 12);
    EXPECT_EQ(matcher.getMatchFirstIndex(3), -1);
    EXPECT_EQ(matcher.getMatchFirstIndex(0), -1);
    matcher.execute("none");
    EXPECT_EQ(matcher.getMatchFirstIndex(1), -1);
    EXPECT_EQ(PatternMatcher().getMatchFirstIndex(1), -1);
}

TEST(PatternMatcher, DamagedGbkIsMatchedNotCrashedOn) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a.b", false, false, true));
    EXPECT_EQ(matcher.execute("a\xFF"
                              "b a\xD2"),
              1);
    ASSERT_TRUE(matcher.create("\xFF|\xD2", false, false, true));
    EXPECT_EQ(matcher.execute("x\xFFy\xD2"), 2);
}

struct ReplaceCase {
    std::string pattern;
    bool global;
    std::string source;
    std::string replacement;
    std::string result;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.pattern) << " in " << testing::PrintToString(c.source) << " by "
        << testing::PrintToString(c.replacement);
}

class PatternMatcherReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(PatternMatcherReplace, ExpandsScriptReplacementTokens) {
    const ReplaceCase& c = GetParam();
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create(utf8ToGbk(c.pattern), false, false, c.global));
    EXPECT_EQ(matcher.replace(utf8ToGbk(c.source), utf8ToGbk(c.replacement)), utf8ToGbk(c.result));
}

INSTANTIATE_TEST_SUITE_P(Table, PatternMatcherReplace,
                         testing::Values(ReplaceCase{"a", false, "banana", "o", "bonana"},
                                         ReplaceCase{"a", true, "banana", "[$&]", "b[a]n[a]n[a]"},
                                         ReplaceCase{"(\\w+)@(\\w+)", false, "me@home", "$2 at $1",
                                                     "home at me"},
                                         ReplaceCase{"(a)", false, "xay", "$$1 $3 $", "x$1 $3 $y"},
                                         ReplaceCase{"a", false, "xay", "<$`|$'>", "x<x|y>y"},
                                         ReplaceCase{"(a)", false, "a", "$10", "a0"},
                                         ReplaceCase{"z", true, "易语言", "q", "易语言"},
                                         ReplaceCase{"语", true, "易语言语", "文", "易文言文"},
                                         ReplaceCase{"", true, "ab", "-", "-a-b-"}));

// A pattern that backtracks exponentially stops at the match limit; one that backtracks
// polynomially at every position of a long text stops at the run budget. Both find nothing.
TEST(PatternMatcher, CatastrophicPatternsEndWithoutMatch) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("^(a+)+$", false, false, false));
    EXPECT_EQ(matcher.execute(std::string(5000, 'a') + "!"), 0);

    std::string lines;
    while (lines.size() < 20'000'000) lines += std::string(100, 'a') + "b\n";
    ASSERT_TRUE(matcher.create("a{1,30}a{1,30}c", false, false, false));
    EXPECT_EQ(matcher.execute(lines), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
}

// A clock that moves on by `step` at every reading.
tavrine::search::Clock steppingClock(std::chrono::milliseconds step) {
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, step] { return *now += step; };
}

TEST(PatternMatcherBudget, RunsShareOneBudgetUntilItIsSpent) {
    using std::chrono::milliseconds;
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a", false, false, false));
    // Each short run reads the clock as it starts and as it ends: one step per run.
    TimeBudget budget(milliseconds{1000}, steppingClock(milliseconds{300}));
    for (int run = 0; run < 3; ++run) EXPECT_EQ(matcher.execute("a", budget), 1) << run;
    EXPECT_FALSE(budget.spent());
    EXPECT_EQ(matcher.execute("a", budget), 1);  // the run that spends the budget still ends
    EXPECT_TRUE(budget.spent());
    EXPECT_EQ(matcher.execute("a", budget), 0);
    EXPECT_EQ(matcher.getMatchText(1), "");
}

TEST(PatternMatcherBudget, ASpentBudgetStopsARunMidway) {
    using std::chrono::milliseconds;
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a", false, false, true));
    TimeBudget budget(milliseconds{50}, steppingClock(milliseconds{1}));
    EXPECT_EQ(matcher.execute(std::string(100'000, 'a'), budget), 0);
    EXPECT_TRUE(budget.spent());
}

TEST(PatternMatcherBudget, AnEmptyBudgetRunsNothing) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create("a", false, false, false));
    TimeBudget budget(std::chrono::milliseconds{0}, steppingClock(std::chrono::milliseconds{0}));
    EXPECT_EQ(matcher.execute("a", budget), 0);
}

TEST(PatternMatcher, LongTextsAreSearchedToTheEnd) {
    std::string text;
    while (text.size() < 20'000'000) text += utf8ToGbk("易语言代码 abc\r\n");
    text += utf8ToGbk("目标");
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.create(utf8ToGbk("目.$"), false, false, false));
    EXPECT_EQ(matcher.execute(text), 1);
    EXPECT_EQ(matcher.getMatchText(1), utf8ToGbk("目标"));
}

}  // namespace
