/*
 * Works out where the store, settings and page file of a library live, from a directory, from a
 * store's path, or from the program's directory and the environment. In the last case a portable
 * program directory wins, then the per-user data directory, then the program's directory again
 * when the environment gives no base. Each way goes through libraryInDirectory, which keeps the
 * settings and the page file beside the store.
 */
#include "app/FileLocations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreName = "Tavrine.edb";
constexpr const char* kSettingsName = "Tavrine.ini";
constexpr const char* kPageName = "$ide.Html";
constexpr const char* kDataFolderName = "Tavrine";
constexpr const char* kInstalledMarkerName = "Tavrine.installed";

// A path made of separators alone comes back empty, so a base of "/" followed by "/Tavrine" gives
// "/Tavrine" and not "//Tavrine".
std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

LibraryFiles libraryInDirectory(const std::string& directory) {
    using platform::joinPath;
    // The values are positional and must keep the order of the fields in LibraryFiles.
    return {joinPath(directory, kStoreName), joinPath(directory, kSettingsName),
            joinPath(directory, kPageName)};
}

LibraryFiles libraryOfStore(const std::string& storePath) {
    std::error_code error;
    fs::path store = fs::absolute(platform::toPath(storePath), error);
    if (error) store = platform::toPath(storePath);
    // Resolves "." and ".." by text alone, without following links: "/a/b/../x.edb" becomes
    // "/a/x.edb", and the settings file is then "/a/Tavrine.ini".
    store = store.lexically_normal();
    LibraryFiles files = libraryInDirectory(platform::toUtf8(store.parent_path()));
    files.store = platform::toUtf8(store);
    return files;
}

Environment processEnvironment() {
    return [](const char* name) {
        const char* value = std::getenv(name);
        // A string must not be built from null, so an unset variable reads the same as one set to
        // nothing.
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
        return value.starts_with('/') ? value : std::string();
    };
    const std::string dataHome = absoluteBase("XDG_DATA_HOME");
    if (!dataHome.empty()) return withoutTrailingSeparators(dataHome) + "/" + kDataFolderName;
    const std::string home = absoluteBase("HOME");
    if (!home.empty()) return withoutTrailingSeparators(home) + "/.local/share/" + kDataFolderName;
    return {};
}

bool isPortableDirectory(const std::string& programDirectory) {
    // An administrator (or anyone under Wine) may write an installed copy's directory too.
    if (platform::fileExists(platform::joinPath(programDirectory, kInstalledMarkerName)))
        return false;
    // An existing store is enough even where the directory cannot be written, so a library already
    // beside the program is not passed over for another place.
    return platform::fileExists(libraryInDirectory(programDirectory).store) ||
           platform::mayWrite(programDirectory);
}

LibraryFiles defaultLibrary(const std::string& programDirectory, const Environment& environment,
                            Platform platform) {
    if (isPortableDirectory(programDirectory)) return libraryInDirectory(programDirectory);
    const std::string dataDirectory = userDataDirectory(environment, platform);
    if (dataDirectory.empty()) return libraryInDirectory(programDirectory);
    std::error_code error;  // a directory that cannot be made shows as the store's creation fault
    // Reached only for a copy that is not portable, so a portable one makes no directory for the
    // user.
    fs::create_directories(platform::toPath(dataDirectory), error);
    return libraryInDirectory(dataDirectory);
}

}  // namespace tavrine
