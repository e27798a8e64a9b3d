#pragma once

#include <functional>
#include <string>

// Where a library's files live. Paths are held as the file system takes them (UTF-8 bytes, the
// same as Qt hands the program's directory over); only a message turns one into GBK text.
namespace tavrine {

// The files of one library: the store and, beside it, its settings and its page file.
struct LibraryFiles {
    std::string store;
    std::string settings;
    std::string page;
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

// A portable copy keeps its library beside the program: its directory already holds the store
// or may be written to. A copy that the installer put in place, marked by a file
// "Tavrine.installed" beside the program, is never portable.
bool isPortableDirectory(const std::string& programDirectory);

// The library used when the command line names none: beside the program when its directory is
// portable, else in the per-user data directory, which is created when missing. Without a
// per-user directory the program's directory is kept, and the store's creation reports the fault.
LibraryFiles defaultLibrary(const std::string& programDirectory, const Environment& environment,
                            Platform platform);

}  // namespace tavrine
