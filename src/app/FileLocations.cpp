#include "app/FileLocations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavrine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreName = "Tavrine.edb";
constexpr const char* kSettingsName = "Tavrine.ini";
constexpr const char* kPageName = "$ide.Html";
constexpr const char* kDataFolderName = "Tavrine";

fs::path toPath(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string fromPath(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

bool mayWrite(const std::string& directory) {
#ifdef _WIN32
    return _access(directory.c_str(), 2) == 0;
#else
    return access(directory.c_str(), W_OK) == 0;
#endif
}

}  // namespace

LibraryFiles libraryInDirectory(const std::string& directory) {
    const std::string prefix = directory + "/";
    return {prefix + kStoreName, prefix + kSettingsName, prefix + kPageName};
}

LibraryFiles libraryOfStore(const std::string& storePath) {
    std::error_code error;
    fs::path store = fs::absolute(toPath(storePath), error);
    if (error) store = toPath(storePath);
    store = store.lexically_normal();
    const std::string directory = fromPath(store.parent_path());
    LibraryFiles files = libraryInDirectory(withoutTrailingSeparators(directory));
    files.store = fromPath(store);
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
        return value.starts_with('/') ? value : std::string();
    };
    const std::string dataHome = absoluteBase("XDG_DATA_HOME");
    if (!dataHome.empty()) return withoutTrailingSeparators(dataHome) + "/" + kDataFolderName;
    const std::string home = absoluteBase("HOME");
    if (!home.empty()) return withoutTrailingSeparators(home) + "/.local/share/" + kDataFolderName;
    return {};
}

bool isPortableDirectory(const std::string& programDirectory) {
    std::error_code error;
    const fs::path store = toPath(libraryInDirectory(programDirectory).store);
    return fs::exists(store, error) || mayWrite(programDirectory);
}

LibraryFiles defaultLibrary(const std::string& programDirectory, const Environment& environment,
                            Platform platform) {
    if (isPortableDirectory(programDirectory)) return libraryInDirectory(programDirectory);
    const std::string dataDirectory = userDataDirectory(environment, platform);
    if (dataDirectory.empty()) return libraryInDirectory(programDirectory);
    std::error_code error;  // a directory that cannot be made shows as the store's creation fault
    fs::create_directories(toPath(dataDirectory), error);
    return libraryInDirectory(dataDirectory);
}

}  // namespace tavrine
