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

enum class ReadFailure { Unreadable, TooLarge };

// Every byte of the regular file at `path`, read through one buffer; nothing, with the reason in
// `failure`, when it cannot be opened or read or holds more than kMaxImportFileBytes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, ReadFailure& failure);

// Writes `bytes` to `path`, replacing any file there; true only when every byte reached it.
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavrine::exchange
