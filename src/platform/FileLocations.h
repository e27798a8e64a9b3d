#pragma once

#include <functional>
#include <string>

// Where a library's files live. Paths are held as the file system takes them (UTF-8 bytes, the
// same as Qt hands the program's directory over); only a message turns one into GBK text.
namespace tavrine::platform {

// The files of one library: the store and, beside it, its settings and its page file.
struct LibraryFiles {
    std::string store;
    std::string settings;
    std::string page;
    // A store that an earlier version kept beside the program and that this library does not
    // use (empty: none); the user is told where it is, it is never moved.
    std::string storeLeftBehind;
};

// The library under its usual names in `directory` (no trailing separator).
LibraryFiles libraryInDirectory(const std::string& directory);
// The store at `storePath`, made absolute, with the settings and the page file beside it under
// their usual names.
LibraryFiles libraryOfStore(const std::string& storePath);

// The value of an environment variable, empty when it is not set.
using Environment = std::function<std::string(const char* name)>;
Environment processEnvironment();

enum class Platform { Posix, Windows };
Platform currentPlatform();

// The per-user data directory of the program: $XDG_DATA_HOME/Tavrine, else
// $HOME/.local/share/Tavrine; %APPDATA%\Tavrine on Windows. Empty when the environment names no
// usable base (unset, empty or relative).
std::string userDataDirectory(const Environment& environment, Platform platform);

// Where an install puts its marker for a program in `programDirectory`: the same place relative to
// the program's directory as in the install's layout (bin/ and share/ of one prefix).
std::string installMarker(const std::string& programDirectory);
// Whether the program in `programDirectory` is an installed copy (`cmake --install` or the
// package), as its marker tells; decided by the install, never by who runs it.
bool isInstalledCopy(const std::string& programDirectory);

// A portable copy keeps its library beside the program: it is no installed copy, and its
// directory already holds the store or may be written to.
bool isPortableDirectory(const std::string& programDirectory);

// The library used when the command line names none: beside the program when its directory is
// portable, else (an installed copy above all) in the per-user data directory, which is created
// when missing. Without a per-user directory the program's directory is kept, and the store's
// creation reports the fault. A per-user library that has no store yet names the store left
// beside the program, if any.
LibraryFiles defaultLibrary(const std::string& programDirectory, const Environment& environment,
                            Platform platform);

}  // namespace tavrine::platform
