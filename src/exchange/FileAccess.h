#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file operations of export and import. Paths come and go as UTF-8 text.
namespace tavrine::exchange {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

// The largest file an import reads.
inline constexpr std::uintmax_t kMaxImportFileBytes = 64ull * 1024 * 1024;

enum class ReadFailure { Unreadable, TooLarge, Link };

// Every byte of the regular file at `path`, read through one buffer; nothing, with the reason in
// `failure`, when it is a link (never followed), cannot be opened or read or holds more than
// kMaxImportFileBytes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, ReadFailure& failure);

// The type of what `relative` (a manifest path, '/' separated) names inside `top`, looked at
// step by step without following a link: `symlink` when any step is a link, `not_found` when a
// step is missing, `not_found` too when a step before the last is no directory.
std::filesystem::file_type typeWithoutLinks(const std::filesystem::path& top,
                                            std::string_view relative);

// Writes `bytes` to `path`, replacing any file there; true only when every byte reached it.
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavrine::exchange
