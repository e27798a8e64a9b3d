#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Every file operation of the core, on paths held as UTF-8 text (as Qt hands them over and as
// messages show them). A narrow file name is read in the ANSI code page on Windows, so a path
// with Chinese characters would go astray there; these functions make each one a
// std::filesystem::path from char8_t text, which reaches the system's wide file calls.
namespace tavrine::platform {

// The path that UTF-8 text names, with the platform's own separators.
std::filesystem::path toPath(std::string_view utf8);
// The UTF-8 text of a path.
std::string toUtf8(const std::filesystem::path& path);
// `name` inside `directory`, joined with the platform's separator.
std::string joinPath(std::string_view directory, std::string_view name);

// Every byte of the file; nothing when it cannot be opened or read to the end.
std::optional<std::string> readFile(std::string_view path);

enum class ReadFailure { Unreadable, TooLarge, Link };
// Every byte of the regular file at `path`, read through one buffer; nothing, with the reason in
// `failure`, when it is a link (never followed), cannot be opened or read or holds more than
// `maxBytes`.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                         ReadFailure& failure);
// The type of what `relative` ('/' separated) names inside `top`, looked at step by step without
// following a link: `symlink` when any step is a link, `not_found` when a step is missing,
// `not_found` too when a step before the last is no directory.
std::filesystem::file_type typeWithoutLinks(const std::filesystem::path& top,
                                            std::string_view relative);
// Creates or truncates the file and writes `bytes`; true only when every byte reached it.
bool writeFile(std::string_view path, std::string_view bytes);
// Renames `from` to `to`, replacing a file at `to` in one step (a plain rename does not on
// Windows); false when it cannot, and then both files are as they were.
bool replaceFile(std::string_view from, std::string_view to);
// Removes the file; false when there was none or it cannot be removed.
bool removeFile(std::string_view path);
// True when something (a file or a directory) is at the path.
bool fileExists(std::string_view path);
// True when this process may write to the file or into the directory.
bool mayWrite(std::string_view path);
// The file opened with a std::fopen mode; nullptr when it cannot be. The caller closes it.
std::FILE* openFile(std::string_view path, const char* mode);
// Creates the file, empty; false when anything (a dangling link too) is at the path already.
bool createNewFile(std::string_view path);
// Renames `from` to `to` only while nothing (a dangling link too) is at `to`; false, both as they
// were, otherwise.
bool renameToNewName(std::string_view from, std::string_view to);
#ifndef _WIN32
// Test seam: while on, renameToNewName meets a file system that can neither rename without
// replacing nor make a second name for a file, as some network and FUSE mounts answer.
void lackSafeRenamesForTesting(bool lack);
#endif
// True when the path itself, a link not followed, is a regular file.
bool isPlainFile(std::string_view path);

// Temporary files: each is made under `base` followed by a number, a name that nothing at that
// place has, and exclusively, so no existing file is ever opened, truncated or followed; the
// caller removes only what it got back. Nothing is returned (and no file left) on failure.
// An empty new file.
std::optional<std::string> createUniqueFile(std::string_view base);
// A new file holding `bytes`, written through the handle that made it.
std::optional<std::string> writeUniqueFile(std::string_view base, std::string_view bytes);
// A new file holding a copy of the file at `from`, copied in pieces.
std::optional<std::string> copyToUniqueFile(std::string_view from, std::string_view base);

// What tells one file from another: the volume it is on and its number there.
struct FileIdentity {
    std::uint64_t volume = 0, file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file at the path, a link followed; nothing when there is none.
std::optional<FileIdentity> identityOf(std::string_view path);

// What tells one written copy of a file from any other put at the same path later.
struct FileVersion {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // since the system's own epoch
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};
// The version of the file at the path itself, a link not followed; nothing when there is none.
std::optional<FileVersion> versionOf(std::string_view path);

}  // namespace tavrine::platform
