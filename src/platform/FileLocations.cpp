/*
 * Works out which store, settings and page file the program uses. defaultLibrary first asks
 * whether the program's directory is portable, which the install marker can rule out, and
 * otherwise turns to the per-user directory. Environment and platform come in as arguments, so
 * userDataDirectory depends on nothing else.
 */
#include "platform/FileLocations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

namespace tavrine::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreName = "Tavrine.edb";
constexpr const char* kSettingsName = "Tavrine.ini";
constexpr const char* kPageName = "$ide.Html";
constexpr const char* kDataFolderName = "Tavrine";
// Set by the build from the install's layout (cmake/Install.cmake).
constexpr const char* kInstallMarker = TAVRINE_INSTALL_MARKER;

// `/data//` becomes `/data`. A bare `/` becomes empty, which still works where the caller adds a
// slash: `/Tavrine`.
std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

LibraryFiles libraryInDirectory(const std::string& directory) {
    using platform::joinPath;
    return {joinPath(directory, kStoreName),
            joinPath(directory, kSettingsName),
            joinPath(directory, kPageName),
            {}};
}

LibraryFiles libraryOfStore(const std::string& storePath) {
    std::error_code error;
    fs::path store = fs::absolute(platform::toPath(storePath), error);
    // When no absolute path can be formed, the path is used as given.
    if (error) store = platform::toPath(storePath);
    store = store.lexically_normal();
    LibraryFiles files = libraryInDirectory(platform::toUtf8(store.parent_path()));
    // The store keeps its own file name; only its neighbours take the usual ones. `/a/b/../x.edb`
    // gives the store `/a/x.edb` with `/a/Tavrine.ini` beside it.
    files.store = platform::toUtf8(store);
    return files;
}

Environment processEnvironment() {
    return [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
}

Platform currentPlatform() {
#ifdef _WIN32
    return Platform::Windows;
#else
    return Platform::Posix;
#endif
}

std::string userDataDirectory(const Environment& environment, Platform platform) {
    if (platform == Platform::Windows) {
        const std::string roaming = withoutTrailingSeparators(environment("APPDATA"));
        return roaming.empty() ? std::string() : roaming + "\\" + kDataFolderName;
    }
    // A relative base is not to be used, so the files never depend on the working directory.
    const auto absoluteBase = [&](const char* name) {
        const std::string value = environment(name);
        // A relative value counts as unset: with XDG_DATA_HOME=`data` the search goes on to HOME.
        return value.starts_with('/') ? value : std::string();
    };
    const std::string dataHome = absoluteBase("XDG_DATA_HOME");
    if (!dataHome.empty()) return withoutTrailingSeparators(dataHome) + "/" + kDataFolderName;
    const std::string home = absoluteBase("HOME");
    if (!home.empty()) return withoutTrailingSeparators(home) + "/.local/share/" + kDataFolderName;
    return {};
}

std::string installMarker(const std::string& programDirectory) {
    return platform::toUtf8(
        (platform::toPath(programDirectory) / platform::toPath(kInstallMarker)).lexically_normal());
}

bool isInstalledCopy(const std::string& programDirectory) {
    std::error_code error;
    // With the error code nothing is thrown; a marker that cannot be examined counts as absent.
    return fs::is_regular_file(platform::toPath(installMarker(programDirectory)), error);
}

bool isPortableDirectory(const std::string& programDirectory) {
    // Asked first, so an installed copy stays non-portable even when run by a user who may write
    // to its directory. For other copies an existing store is enough, even in a read-only
    // directory.
    if (isInstalledCopy(programDirectory)) return false;
    return platform::fileExists(libraryInDirectory(programDirectory).store) ||
           platform::mayWrite(programDirectory);
}

LibraryFiles defaultLibrary(const std::string& programDirectory, const Environment& environment,
                            Platform platform) {
    if (isPortableDirectory(programDirectory)) return libraryInDirectory(programDirectory);
    const std::string dataDirectory = userDataDirectory(environment, platform);
    if (dataDirectory.empty()) return libraryInDirectory(programDirectory);
    std::error_code error;  // a directory that cannot be made shows as the store's creation fault
    fs::create_directories(platform::toPath(dataDirectory), error);
    LibraryFiles files = libraryInDirectory(dataDirectory);
    const std::string besideProgram = libraryInDirectory(programDirectory).store;
    // Only an installed copy gets here with a store beside the program, as that store would have
    // made any other copy portable. Once the per-user store exists, the old one is no longer
    // named.
    if (!platform::fileExists(files.store) && platform::fileExists(besideProgram))
        files.storeLeftBehind = besideProgram;
    return files;
}

}  // namespace tavrine::platform
