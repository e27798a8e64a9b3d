#include "app/FileLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using platform::joinPath;

Environment environmentOf(std::map<std::string, std::string> variables) {
    return [variables](const char* name) {
        const auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
    };
}

struct DataDirectoryCase {
    Platform platform;
    std::map<std::string, std::string> variables;
    std::string expected;
};

class UserDataDirectory : public ::testing::TestWithParam<DataDirectoryCase> {};

TEST_P(UserDataDirectory, FollowsThePlatformsRule) {
    EXPECT_EQ(userDataDirectory(environmentOf(GetParam().variables), GetParam().platform),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataDirectory,
    ::testing::Values(
        DataDirectoryCase{Platform::Posix,
                          {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
                          "/x/data/Tavrine"},
        DataDirectoryCase{Platform::Posix, {{"XDG_DATA_HOME", "/x/data//"}}, "/x/data/Tavrine"},
        DataDirectoryCase{Platform::Posix, {{"HOME", "/home/u"}}, "/home/u/.local/share/Tavrine"},
        DataDirectoryCase{Platform::Posix,
                          {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u/"}},
                          "/home/u/.local/share/Tavrine"},
        // A relative base would make the files depend on the working directory.
        DataDirectoryCase{Platform::Posix,
                          {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
                          "/home/u/.local/share/Tavrine"},
        DataDirectoryCase{Platform::Posix, {{"HOME", "home"}}, ""},
        DataDirectoryCase{Platform::Posix, {}, ""},
        DataDirectoryCase{Platform::Windows,
                          {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}, {"HOME", "/home/u"}},
                          "C:\\Users\\u\\AppData\\Roaming\\Tavrine"},
        DataDirectoryCase{Platform::Windows, {{"XDG_DATA_HOME", "/x/data"}}, ""}));

TEST(LibraryOfStore, KeepsTheStoresNameAndPutsTheOtherFilesBesideItUnderTheUsualNames) {
    const std::string root = platform::toUtf8(fs::current_path().root_path());  // "/" or "C:\"
    const LibraryFiles files = libraryOfStore(root + "libs/工作/../代码库.edb");
    EXPECT_EQ(files.store, joinPath(root + "libs", "代码库.edb"));
    EXPECT_EQ(files.settings, joinPath(root + "libs", "Tavrine.ini"));
    EXPECT_EQ(files.page, joinPath(root + "libs", "$ide.Html"));
    EXPECT_EQ(libraryOfStore(root + "top.edb").settings, joinPath(root, "Tavrine.ini"));
#ifndef _WIN32
    EXPECT_EQ(files.store, "/libs/代码库.edb");
#else
    EXPECT_EQ(files.store, root + "libs\\代码库.edb");
#endif
}

TEST(LibraryOfStore, ARelativeStoreIsMadeFullFromTheWorkingDirectory) {
    const fs::path working = fs::current_path();
    const LibraryFiles files = libraryOfStore("sub/./work.edb");
    EXPECT_EQ(files.store, (working / "sub" / "work.edb").string());
    EXPECT_EQ(files.settings, (working / "sub" / "Tavrine.ini").string());
}

class DefaultLibrary : public ::testing::Test {
  protected:
    testing::TempDir dir;
    std::string dataHome = dir.file("data home");
    Environment environment =
        environmentOf({{"XDG_DATA_HOME", dataHome}, {"APPDATA", dataHome}, {"HOME", "/nowhere"}});

    LibraryFiles choose(const std::string& programDirectory) const {
        return defaultLibrary(programDirectory, environment, currentPlatform());
    }
};

TEST_F(DefaultLibrary, AWritableProgramDirectoryKeepsTheFilesBesideTheProgram) {
    const LibraryFiles files = choose(dir.path().string());
    EXPECT_EQ(files.store, dir.file("Tavrine.edb"));
    EXPECT_EQ(files.settings, dir.file("Tavrine.ini"));
    EXPECT_EQ(files.page, dir.file("$ide.Html"));
    EXPECT_FALSE(fs::exists(platform::toPath(dataHome)));
}

TEST_F(DefaultLibrary, AProgramDirectoryThatCannotBeWrittenUsesTheUserDataDirectoryCreatedForIt) {
    // A directory that does not exist cannot be written, whoever runs the tests.
    const LibraryFiles files = choose(dir.file("gone"));
    const std::string data = joinPath(dataHome, "Tavrine");
    EXPECT_EQ(files.store, joinPath(data, "Tavrine.edb"));
    EXPECT_EQ(files.settings, joinPath(data, "Tavrine.ini"));
    EXPECT_EQ(files.page, joinPath(data, "$ide.Html"));
    EXPECT_TRUE(fs::is_directory(platform::toPath(data)));
}

TEST_F(DefaultLibrary, AnInstalledCopyUsesTheUserDataDirectoryThoughItMayWriteItsOwn) {
    testing::writeFile(dir.file("Tavrine.installed"), "");
    EXPECT_EQ(choose(dir.path().string()).store,
              joinPath(joinPath(dataHome, "Tavrine"), "Tavrine.edb"));
}

TEST_F(DefaultLibrary, WithoutAUserDataDirectoryTheProgramDirectoryIsKept) {
    environment = environmentOf({});
    EXPECT_EQ(choose(dir.file("gone")).store, joinPath(dir.file("gone"), "Tavrine.edb"));
}

TEST_F(DefaultLibrary, ADataDirectoryThatCannotBeMadeIsStillNamedSoTheStoresCreationReportsIt) {
    testing::writeFile(dataHome, "a file where the directory should be");
    EXPECT_EQ(choose(dir.file("gone")).store,
              joinPath(joinPath(dataHome, "Tavrine"), "Tavrine.edb"));
}

}  // namespace
}  // namespace tavrine
