/*
 * Converts paths between UTF-8 and the platform's form, and reads and writes whole files as plain
 * bytes, with failures returned as an empty optional or false.
 */
#include "exchange/FileAccess.h"

#include <array>
#include <fstream>

#include "platform/Files.h"

namespace tavrine::exchange {

std::filesystem::path pathFromUtf8(std::string_view utf8) { return platform::toPath(utf8); }

std::string utf8FromPath(const std::filesystem::path& path) { return platform::toUtf8(path); }

std::optional<std::string> readWholeFile(const std::filesystem::path& path, ReadFailure& failure) {
    // Holds for every early return below, unless the size limit replaces it.
    failure = ReadFailure::Unreadable;
    std::error_code ec;
    // A pipe or a device would block the reader or never end.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    if (size > kMaxImportFileBytes) {
        failure = ReadFailure::TooLarge;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::array<char, 65536> buffer;
    // The last block is usually short, which makes read() fail; gcount() still lets its bytes in.
    // A file of 70000 bytes arrives as 65536 and 4464.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // The file may have grown since it was measured.
        if (bytes.size() > kMaxImportFileBytes) {
            failure = ReadFailure::TooLarge;
            return std::nullopt;
        }
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so an error such as a full disk may show only now,
    // before fail() is asked.
    out.close();
    return !out.fail();
}

}  // namespace tavrine::exchange
