/*
 * Checks how parseCommandLine sorts arguments into three outcomes: open a window, print a reply
 * and end well, or refuse with one line. The arguments are given without the program's name. Two
 * tables of cases cover the window and error outcomes; the last test needs real files, because the
 * kind of file behind the name decides there.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "platform/FileLocations.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tavrine {
namespace {

// An empty storePath means no store was named, which leaves the choice of the usual one to the
// caller.
struct RunCase {
    std::vector<std::string> arguments;
    std::string storePath;
};

class CommandLineRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRuns, OpensTheNamedStoreOrTheUsualOne) {
    const app::CommandLine command = app::parseCommandLine(GetParam().arguments);
    EXPECT_TRUE(command.runWindow);
    EXPECT_EQ(command.storePath, GetParam().storePath);
    EXPECT_EQ(command.exitCode, 0);
}

// "--store" takes the next argument whatever it looks like, so "--help" becomes a file name there.
// After "--" a leading dash no longer marks an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRuns,
    ::testing::Values(RunCase{{}, ""}, RunCase{{"work.edb"}, "work.edb"},
                      RunCase{{"--store", "/libs/代码.edb"}, "/libs/代码.edb"},
                      RunCase{{"--store=work.edb"}, "work.edb"},
                      RunCase{{"--store", "--help"}, "--help"},
                      RunCase{{"--", "-dash.edb"}, "-dash.edb"}));

TEST(CommandLine, HelpAndVersionPrintOnStandardOutputAndEndTheProgram) {
    for (const char* help : {"--help", "-h"}) {
        // Help wins even after a store has been named.
        const app::CommandLine command = app::parseCommandLine({"work.edb", help});
        EXPECT_FALSE(command.runWindow);
        EXPECT_EQ(command.exitCode, 0);
        EXPECT_TRUE(command.reply.starts_with("用法：tavrine")) << command.reply;
        EXPECT_NE(command.reply.find("--store"), std::string::npos);
    }
    const app::CommandLine version = app::parseCommandLine({"--version"});
    EXPECT_FALSE(version.runWindow);
    EXPECT_EQ(version.exitCode, 0);
    // Compared as a whole, so this line has to change along with the program's version.
    EXPECT_EQ(version.reply, "Tavrine 1.3\n");
}

struct ErrorCase {
    std::vector<std::string> arguments;
    std::string named;  // what the line must mention
};

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrors, GiveOneClearLineAndAUsageExitCode) {
    const app::CommandLine command = app::parseCommandLine(GetParam().arguments);
    EXPECT_FALSE(command.runWindow);
    EXPECT_EQ(command.exitCode, 2);
    // Exactly one newline, and the next check puts it at the end: the reply is a single complete
    // line.
    EXPECT_EQ(std::count(command.reply.begin(), command.reply.end(), '\n'), 1) << command.reply;
    EXPECT_TRUE(command.reply.ends_with("\n"));
    EXPECT_NE(command.reply.find(GetParam().named), std::string::npos) << command.reply;
}

// The unknown "-x" is reported although "--help" follows it. "--store" with nothing after it and
// "--store=" with an empty value are told apart. A store named by option and another by position
// still make two.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(ErrorCase{{"--bogus"}, "未知选项“--bogus”"},
                      ErrorCase{{"-x", "--help"}, "未知选项“-x”"},
                      ErrorCase{{"--store"}, "缺少数据库文件"},
                      ErrorCase{{"--store="}, "数据库文件名为空"},
                      ErrorCase{{""}, "数据库文件名为空"},
                      ErrorCase{{"a.edb", "b.edb"}, "只能指定一个数据库文件"},
                      ErrorCase{{"--store", "a.edb", "b.edb"}, "只能指定一个数据库文件"}));

// A store named on the command line that exists and is no regular file (a directory, a device, a
// pipe) is refused with its full name, before the program makes anything beside it.
TEST(CommandLine, AStoreThatIsNoRegularFileIsRefusedByItsFullName) {
    testing::TempDir dir;
    std::vector<std::string> others = {dir.file("")};
#ifndef _WIN32
    // These kinds of file exist only outside Windows; there the directory alone is tested.
    others.push_back("/dev/null");
    const std::string pipe = dir.file("管道");
    // Without the pipe its path would be a name not there yet, which is accepted, so a failure
    // here must stop the test. Nothing writes to the pipe: opening it for reading in the ordinary
    // way would block.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    others.push_back(pipe);
#endif
    for (const std::string& path : others) {
        // Both ways of naming a store must meet the same check.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--store", path}, std::vector<std::string>{path}}) {
            const app::CommandLine command = app::parseCommandLine(arguments);
            EXPECT_FALSE(command.runWindow) << path;
            EXPECT_EQ(command.exitCode, 2);
            // The expected name comes from libraryOfStore, so the reply must show the path as
            // resolved there, not just as typed.
            EXPECT_NE(command.reply.find("“" + platform::libraryOfStore(path).store + "”不是普通文件"),
                      std::string::npos)
                << command.reply;
            EXPECT_EQ(std::count(command.reply.begin(), command.reply.end(), '\n'), 1);
        }
    }
    // A regular file and a name that is not there yet open as before.
    testing::writeFile(dir.file("work.edb"), "");
    // The file is empty, so what it holds plays no part in being accepted.
    EXPECT_TRUE(app::parseCommandLine({dir.file("work.edb")}).runWindow);
    EXPECT_TRUE(app::parseCommandLine({dir.file("new.edb")}).runWindow);
}

}  // namespace
}  // namespace tavrine
