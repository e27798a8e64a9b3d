#include "platform/Process.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tavrine::platform {
namespace {

// The child writes the arguments it was given, one per line, to the file its first one names.
int writeArguments(const std::vector<std::string>& arguments) {
    std::string lines;
    for (const std::string& argument : arguments) lines += argument + "\n";
    return writeFile(arguments.at(0), lines) ? 0 : 1;
}
const bool kRegistered = testing::addChildRole("write-arguments", writeArguments);

// What a program is given on its command line reaches it as UTF-8, whatever the code page:
// Chinese, blanks, quotes and backslashes included.
TEST(ProgramArguments, ReachTheProgramAsTheyWereGiven) {
    ASSERT_TRUE(kRegistered);
    testing::TempDir dir;
    const std::vector<std::string> arguments = {dir.file("参数.txt"), "易语言",        "a b",
                                                "\"quoted\"",         "back\\slash\\", "",
                                                "--store=数据库.edb"};
    testing::ChildProcess child = testing::ChildProcess::ofRole("write-arguments", arguments);
    ASSERT_EQ(child.wait(), 0);
    std::string expected;
    for (const std::string& argument : arguments) expected += argument + "\n";
    EXPECT_EQ(readFile(arguments[0]), expected);
}

}  // namespace
}  // namespace tavrine::platform
