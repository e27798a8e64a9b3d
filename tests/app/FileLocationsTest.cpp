/*
 * Checks which paths the program picks for its store, settings and page files. The table test
 * gives userDataDirectory a made-up environment and platform, so the rules of both platforms run
 * on one host. The LibraryOfStore tests derive the neighbouring files from a store's path. The
 * DefaultLibrary tests work on real temporary directories: they first arrange the disk and the
 * fixture's environment, then call choose() and compare the paths, since the choice depends on
 * what exists at that moment.
 */
#include "platform/FileLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using platform::joinPath;

// The lambda keeps its own copy of the map, so the function stays valid after the argument is
// gone. A variable that is not in the map reads as an empty string, exactly like one set to "", so
// the code under test cannot tell the two apart.
platform::Environment environmentOf(std::map<std::string, std::string> variables) {
    return [variables](const char* name) {
        const auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
    };
}

// The platform belongs to the case and is not taken from the host. An empty expected string means
// that no data directory can be named.
struct DataDirectoryCase {
    platform::Platform platform;
    std::map<std::string, std::string> variables;
    std::string expected;
};

class UserDataDirectory : public ::testing::TestWithParam<DataDirectoryCase> {};

TEST_P(UserDataDirectory, FollowsThePlatformsRule) {
    EXPECT_EQ(platform::userDataDirectory(environmentOf(GetParam().variables), GetParam().platform),
              GetParam().expected);
}

// On Posix an absolute XDG_DATA_HOME wins over HOME, and its trailing slashes are dropped:
// "/x/data//" gives "/x/data/Tavrine". An empty or relative one falls back to HOME plus
// ".local/share", and a relative HOME leaves nothing. The Windows rule takes APPDATA, does not
// fall back to XDG_DATA_HOME, and joins with a backslash even when the tests run on Posix.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataDirectory,
    ::testing::Values(
        DataDirectoryCase{platform::Platform::Posix,
                          {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
                          "/x/data/Tavrine"},
        DataDirectoryCase{platform::Platform::Posix, {{"XDG_DATA_HOME", "/x/data//"}}, "/x/data/Tavrine"},
        DataDirectoryCase{platform::Platform::Posix, {{"HOME", "/home/u"}}, "/home/u/.local/share/Tavrine"},
        DataDirectoryCase{platform::Platform::Posix,
                          {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u/"}},
                          "/home/u/.local/share/Tavrine"},
        // A relative base would make the files depend on the working directory.
        DataDirectoryCase{platform::Platform::Posix,
                          {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
                          "/home/u/.local/share/Tavrine"},
        DataDirectoryCase{platform::Platform::Posix, {{"HOME", "home"}}, ""},
        DataDirectoryCase{platform::Platform::Posix, {}, ""},
        DataDirectoryCase{platform::Platform::Windows,
                          {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}, {"HOME", "/home/u"}},
                          "C:\\Users\\u\\AppData\\Roaming\\Tavrine"},
        DataDirectoryCase{platform::Platform::Windows, {{"XDG_DATA_HOME", "/x/data"}}, ""}));

TEST(LibraryOfStore, KeepsTheStoresNameAndPutsTheOtherFilesBesideItUnderTheUsualNames) {
    const std::string root = platform::toUtf8(fs::current_path().root_path());  // "/" or "C:\"
    // With "/" as root the path is "/libs/工作/../代码库.edb" and becomes "/libs/代码库.edb". The test
    // creates none of these directories, so the result must not need them to exist.
    const platform::LibraryFiles files = platform::libraryOfStore(root + "libs/工作/../代码库.edb");
    EXPECT_EQ(files.store, joinPath(root + "libs", "代码库.edb"));
    EXPECT_EQ(files.settings, joinPath(root + "libs", "Tavrine.ini"));
    EXPECT_EQ(files.page, joinPath(root + "libs", "$ide.Html"));
    // The directory of a store at the top is the root itself, whose path already ends in a
    // separator.
    EXPECT_EQ(platform::libraryOfStore(root + "top.edb").settings, joinPath(root, "Tavrine.ini"));
#ifndef _WIN32
    // The path is spelled out here so that the separators are checked without joinPath, on which
    // the expectations above rely.
    EXPECT_EQ(files.store, "/libs/代码库.edb");
#else
    EXPECT_EQ(files.store, root + "libs\\代码库.edb");
#endif
}

TEST(LibraryOfStore, ARelativeStoreIsMadeFullFromTheWorkingDirectory) {
    const fs::path working = fs::current_path();
    const platform::LibraryFiles files = platform::libraryOfStore("sub/./work.edb");
    // The "." is dropped as well as the working directory put in front: in "/w" the store becomes
    // "/w/sub/work.edb".
    EXPECT_EQ(files.store, (working / "sub" / "work.edb").string());
    EXPECT_EQ(files.settings, (working / "sub" / "Tavrine.ini").string());
}

// The members depend on their order: dataHome is built from dir, and environment from dataHome.
// Moving one up would use a member that is not constructed yet.
class DefaultLibrary : public ::testing::Test {
  protected:
    testing::TempDir dir;
    // Just a path at first: nothing exists there until a test or the code under test makes it, so
    // the tests can tell whether the directory was created.
    std::string dataHome = dir.file("data home");
    // Both platforms' variables name the same directory, so the expectations hold on either host.
    // HOME points elsewhere, so a wrong fallback to it would show in the paths.
    platform::Environment environment =
        environmentOf({{"XDG_DATA_HOME", dataHome}, {"APPDATA", dataHome}, {"HOME", "/nowhere"}});

    // Reads environment at the time of the call, so a test may replace it first. The platform is
    // the host's because real directories are probed and created.
    platform::LibraryFiles choose(const std::string& programDirectory) const {
        return platform::defaultLibrary(programDirectory, environment, platform::currentPlatform());
    }
};

TEST_F(DefaultLibrary, AWritableProgramDirectoryKeepsTheFilesBesideTheProgram) {
    const platform::LibraryFiles files = choose(dir.path().string());
    EXPECT_EQ(files.store, dir.file("Tavrine.edb"));
    EXPECT_EQ(files.settings, dir.file("Tavrine.ini"));
    EXPECT_EQ(files.page, dir.file("$ide.Html"));
    // Choosing the program directory must not create the data directory as a side effect.
    EXPECT_FALSE(fs::exists(platform::toPath(dataHome)));
}

TEST_F(DefaultLibrary, AProgramDirectoryThatCannotBeWrittenUsesTheUserDataDirectoryCreatedForIt) {
    // A directory that does not exist cannot be written, whoever runs the tests.
    const platform::LibraryFiles files = choose(dir.file("gone"));
    const std::string data = joinPath(dataHome, "Tavrine");
    EXPECT_EQ(files.store, joinPath(data, "Tavrine.edb"));
    EXPECT_EQ(files.settings, joinPath(data, "Tavrine.ini"));
    EXPECT_EQ(files.page, joinPath(data, "$ide.Html"));
    // Neither dataHome nor the directory in it existed before, so choose() has made both levels.
    EXPECT_TRUE(fs::is_directory(platform::toPath(data)));
}

TEST_F(DefaultLibrary, WithoutAUserDataDirectoryTheProgramDirectoryIsKept) {
    // With no variables there is no data directory to name, so the program directory is the answer
    // although it cannot be written.
    environment = environmentOf({});
    EXPECT_EQ(choose(dir.file("gone")).store, joinPath(dir.file("gone"), "Tavrine.edb"));
}

TEST_F(DefaultLibrary, ADataDirectoryThatCannotBeMadeIsStillNamedSoTheStoresCreationReportsIt) {
    // A plain file in the place of the parent makes creating the directory fail, for root too.
    testing::writeFile(dataHome, "a file where the directory should be");
    EXPECT_EQ(choose(dir.file("gone")).store,
              joinPath(joinPath(dataHome, "Tavrine"), "Tavrine.edb"));
}

// An installed copy keeps its library in the per-user data directory even where it may write
// beside itself (root runs it, or the prefix is the user's) and where a store lies beside it.
TEST_F(DefaultLibrary, AnInstalledCopyUsesTheUserDataDirectoryWhateverItMayWrite) {
    const std::string program = joinPath(dir.file("prefix"), "bin");
    fs::create_directories(platform::toPath(program));
    const std::string marker = platform::installMarker(program);
    EXPECT_TRUE(marker.starts_with(dir.file("prefix"))) << marker;
    // The marker's place below the prefix is left to installMarker, so its parent has to be made
    // before the marker can be written.
    fs::create_directories(platform::toPath(marker).parent_path());
    testing::writeFile(marker, "installed");
    const std::string data = joinPath(dataHome, "Tavrine");
    // Shows that the marker decides: were the directory not writable, the data directory would be
    // chosen anyway and the checks below would prove nothing.
    ASSERT_TRUE(platform::mayWrite(program));
    EXPECT_TRUE(platform::isInstalledCopy(program));
    EXPECT_EQ(choose(program).store, joinPath(data, "Tavrine.edb"));
    testing::writeFile(joinPath(program, "Tavrine.edb"), "a store an earlier version left");
    EXPECT_EQ(choose(program).page, joinPath(data, "$ide.Html"));
    // The same program copied anywhere else is portable.
    const std::string copy = dir.file("copy");
    fs::create_directories(platform::toPath(copy));
    EXPECT_FALSE(platform::isInstalledCopy(copy));
    EXPECT_EQ(choose(copy).store, joinPath(copy, "Tavrine.edb"));
}

// The store an earlier version kept beside an installed copy is named only while the per-user
// library has no store of its own, so the user hears of it once, on the first start.
TEST_F(DefaultLibrary, AnInstalledCopyNamesTheStoreBesideItWhileItsOwnStoreIsMissing) {
    struct LeftBehindCase {
        const char* name;
        bool storeBesideProgram;
        bool storeInDataDirectory;
        bool named;
    };
    const LeftBehindCase cases[] = {
        {"a store beside the program, none of its own", true, false, true},
        {"a store beside the program and one of its own", true, true, false},
        {"no store beside the program", false, false, false},
    };
    for (const LeftBehindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, because the fixture's dir lasts for the whole test and a
        // store written for one case would still be there in the next.
        testing::TempDir place;
        const std::string program = joinPath(place.file("prefix"), "bin");
        fs::create_directories(platform::toPath(program));
        const std::string marker = platform::installMarker(program);
        fs::create_directories(platform::toPath(marker).parent_path());
        testing::writeFile(marker, "installed");
        // Has to be set before choose() runs, as the fixture's environment points to its own dir
        // and not to this case's place.
        environment = environmentOf({{"XDG_DATA_HOME", place.file("data")},
                                     {"APPDATA", place.file("data")}});
        const std::string besideProgram = joinPath(program, "Tavrine.edb");
        if (c.storeBesideProgram) testing::writeFile(besideProgram, "an earlier version's store");
        if (c.storeInDataDirectory) {
            // choose() has not run yet, so the directory for the store must be made here.
            fs::create_directories(platform::toPath(joinPath(place.file("data"), "Tavrine")));
            testing::writeFile(joinPath(joinPath(place.file("data"), "Tavrine"), "Tavrine.edb"),
                               "its own store");
        }
        const platform::LibraryFiles files = choose(program);
        // The store in use is the same in the three cases; what lies on the disk changes only
        // storeLeftBehind.
        EXPECT_EQ(files.store, joinPath(joinPath(place.file("data"), "Tavrine"), "Tavrine.edb"));
        EXPECT_EQ(files.storeLeftBehind, c.named ? besideProgram : std::string());
    }
}

TEST_F(DefaultLibrary, APortableCopyUsesTheStoreBesideItAndNamesNoneLeftBehind) {
    testing::writeFile(dir.file("Tavrine.edb"), "the portable store");
    const platform::LibraryFiles files = choose(dir.path().string());
    EXPECT_EQ(files.store, dir.file("Tavrine.edb"));
    // The data directory holds no store here, which would make an installed copy report the one
    // beside it. For a portable copy that store is the one in use.
    EXPECT_TRUE(files.storeLeftBehind.empty());
}

}  // namespace
}  // namespace tavrine
