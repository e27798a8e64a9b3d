/*
 * Runs the scanner over a table of small sources and compares each literal found with the expected
 * spelling, line and ASCII flag. The cases cover joining, comments, quotes that open no string,
 * prefixes, raw strings, escapes and an unterminated literal. A new rule of the scanner needs just
 * a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texts/SourceLiterals.h"

namespace tavrine::testing {
namespace {

// `what` appears in the failure message, as it is the only thing that tells which row failed.
struct ScanCase {
    const char* what;
    std::string source;
    std::vector<SourceLiteral> literals;
};

// A scan that missed or cut a literal would let a changed text through unnoticed.
const std::vector<ScanCase> kScanCases = {
    {"a plain literal", "f(\"中文\");", {{"中文", 1, true}}},
    {"an ASCII literal", "f(\"abc\");", {{"abc", 1, false}}},
    {"literals joined over blanks and comments",
     "f(\"一\"  // the first half\n  /* then */ \"二\");",
     {{"一二", 1, true}}},
    {"literals apart when a token stands between",
     "f(\"一\", \"二\");",
     {{"一", 1, true}, {"二", 1, true}}},
    {"literals apart over a preprocessor line",
     "\"一\"\n#define X\n\"二\"",
     {{"一", 1, true}, {"二", 3, true}}},
    {"literals in comments skipped",
     "// \"不是\"\n/* \"也不是\" */ x = \"是\";",
     {{"是", 2, true}}},
    {"an escaped quote kept in the spelling", R"(f("他说\"好\""))", {{R"(他说\"好\")", 1, true}}},
    {"quotes in character literals open nothing",
     R"(c = '"'; d = '\''; f("一");)",
     {{"一", 1, true}}},
    {"digit separators are no character literals",
     "n = 1'000'000 + f(\"一\") + 0x1'F;",
     {{"一", 1, true}}},
    {"encoding prefixes", "a = u8\"一\"; b = L\"二\";", {{"一", 1, true}, {"二", 1, true}}},
    {"a raw literal with its line breaks spelled",
     "s = R\"x(一\"\n二)x\";",
     {{"一\"\\n二", 1, true}}},
    {"escapes beyond ASCII",
     R"(a = "\xB3\xCC"; b = "\x41\101"; c = "\u4e2d"; d = "\0";)",
     {{R"(\xB3\xCC)", 1, true},
      {R"(\x41\101)", 1, false},
      {R"(\u4e2d)", 1, true},
      {R"(\0)", 1, false}}},
    {"lines counted", "a = \"x\";\n\nb = \"一\";", {{"x", 1, false}, {"一", 3, true}}},
    {"an unterminated literal ends at the end", "f(\"一", {{"一", 1, true}}},
};

// In the escape row \xB3 is 179 and so beyond ASCII, while \x41 and \101 are both 65 and are not.
TEST(SourceLiterals, ScansLiteralsAsTheCompilerSeesThem) {
    for (const ScanCase& c : kScanCases) {
        const std::vector<SourceLiteral> found = stringLiterals(c.source);
        // Must be an ASSERT: the loop below indexes both lists by the same i. A wrong count ends
        // the whole test, so later rows are not run.
        ASSERT_EQ(found.size(), c.literals.size()) << c.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].spelling, c.literals[i].spelling) << c.what;
            EXPECT_EQ(found[i].line, c.literals[i].line) << c.what;
            EXPECT_EQ(found[i].nonAscii, c.literals[i].nonAscii) << c.what;
        }
    }
}

}  // namespace
}  // namespace tavrine::testing
