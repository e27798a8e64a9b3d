/*
 * Checks how node names become file names, in two stages. A GBK name is first made into a UTF-8
 * base name without forbidden characters, reserved device names, leading dots or trailing dots and
 * blanks, and is cut if too long. Names that then meet in one directory are told apart by a
 * numbered suffix. The suffixes depend on the names given out before, so the same nodes must be
 * allocated in the same order to get the same names again.
 */
#include "exchange/SafeFileNames.h"

#include <gtest/gtest.h>

#include "support/FakeDesktop.h"

namespace tavrine::exchange {
namespace {

using testing::gbk;

struct NameCase {
    std::string name;  // GBK
    std::string safe;  // UTF-8
};

// The test framework finds this by argument lookup, so it must stay in the namespace of NameCase.
// Without it a failure would show raw GBK bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << testing::utf8(c.name) << " -> " << c.safe;
}

class SafeBaseName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeBaseName, IsAFileNameOnEveryCommonFileSystem) {
    EXPECT_EQ(safeBaseName(GetParam().name), GetParam().safe);
}

// The near misses matter as much as the hits: COM0, COM10 and CONSOLE are not reserved and stay as
// they are, while "con .x" is reserved for what stands before its dot, blank included. Trailing
// dots and blanks go in any mixture, and a name with nothing left becomes "_".
INSTANTIATE_TEST_SUITE_P(
    Names, SafeBaseName,
    ::testing::Values(
        NameCase{gbk("取窗口句柄"), "取窗口句柄"}, NameCase{"a/b\\c", "a_b_c"},
        NameCase{"x:y*z?\"<>|", "x_y_z_____"}, NameCase{"tab\tnl\ncr\rdel\x7f", "tab_nl_cr_del_"},
        NameCase{"end.", "end"}, NameCase{"end . .", "end"}, NameCase{" lead", " lead"},
        NameCase{"", "_"}, NameCase{".", "_"}, NameCase{"..", "_"}, NameCase{"...", "_"},
        NameCase{".git", "_.git"}, NameCase{"CON", "_CON"}, NameCase{"con.txt", "_con.txt"},
        NameCase{"Aux", "_Aux"}, NameCase{"nul.tar.gz", "_nul.tar.gz"}, NameCase{"PRN ", "_PRN"},
        NameCase{"con .x", "_con .x"}, NameCase{"COM1", "_COM1"}, NameCase{"lpt9", "_lpt9"},
        NameCase{"COM0", "COM0"}, NameCase{"COM10", "COM10"}, NameCase{"CONSOLE", "CONSOLE"},
        NameCase{"bad\xff", "bad\xEF\xBF\xBD"}));

TEST(SafeBaseName, ALongNameIsCutAtACharacterBoundary) {
    std::string name, expected;
    for (int i = 0; i < 70; ++i) name += gbk("字");  // 3 UTF-8 bytes each: 210 bytes
    for (int i = 0; i < 66; ++i) expected += "字";   // 198 bytes: a 67th would pass the limit
    EXPECT_EQ(safeBaseName(name), expected);
}

// A directory takes the base name itself and a file takes it with ".txt". F needs both, so a later
// directory "F.txt" must move to "F.txt~2", but a later file "F.txt" is free, as it ends up as
// "F.txt.txt".
TEST(DirectoryNames, SameNamesInTheSameOrderGiveTheSameFreeNames) {
    const auto allocateAll = [] {
        DirectoryNames names;
        // Reserved before anything is allocated, so no directory can take the manifest's name in
        // any case.
        names.reserve("tavrine-export.json");
        std::vector<std::string> out;
        // name, directory, file
        const std::vector<std::tuple<std::string, bool, bool>> nodes = {
            {"dup", false, true},
            {"dup", false, true},
            {"Dup", false, true},
            {"dup~2", false, true},
            {"a?", false, true},
            {"a_", false, true},
            {"F", true, true},
            {"F.txt", true, false},
            {"F.txt", false, true},
            {"TAVRINE-EXPORT.JSON", true, false},
            {"tavrine-export.json", false, true},
        };
        for (const auto& [name, directory, file] : nodes)
            out.push_back(names.allocate(name, directory, file));
        return out;
    };
    // "Dup" clashes with "dup" and finds "~2" taken, so it gets "~3" and keeps its capital. A node
    // really named "dup~2" comes too late for that name and becomes "dup~2~2".
    const std::vector<std::string> expected = {"dup",
                                               "dup~2",
                                               "Dup~3",
                                               "dup~2~2",
                                               "a_",
                                               "a_~2",
                                               "F",
                                               "F.txt~2",
                                               "F.txt",
                                               "TAVRINE-EXPORT.JSON~2",
                                               "tavrine-export.json"};
    // Each call starts with a fresh DirectoryNames, so equal results show that no state carries
    // over.
    EXPECT_EQ(allocateAll(), expected);
    EXPECT_EQ(allocateAll(), expected);
}

}  // namespace
}  // namespace tavrine::exchange
