/*
 * Reads and writes whole files and inspects paths for export and import, reporting links instead
 * of following them when reading. Conversion between UTF-8 and system paths is left to platform,
 * and failures come back as an empty result, a ReadFailure, a file type or false.
 */
#include "exchange/FileAccess.h"

#include <array>
#include <fstream>

#include "platform/Files.h"

namespace tavrine::exchange {

std::filesystem::path pathFromUtf8(std::string_view utf8) { return platform::toPath(utf8); }

std::string utf8FromPath(const std::filesystem::path& path) { return platform::toUtf8(path); }

std::optional<std::string> readWholeFile(const std::filesystem::path& path, ReadFailure& failure) {
    // Unreadable is the answer for each early return below unless a more exact reason replaces it
    // first.
    failure = ReadFailure::Unreadable;
    std::error_code ec;
    // What a link points to may lie anywhere; a pipe or a device would block the reader or never
    // end.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::symlink) failure = ReadFailure::Link;
    if (status.type() != std::filesystem::file_type::regular) return std::nullopt;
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
    // The last block is usually short: read() then fails, but gcount() still tells how many bytes
    // came, so a 70000-byte file gives 65536 and then 4464.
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

std::filesystem::file_type typeWithoutLinks(const std::filesystem::path& top,
                                            std::string_view relative) {
    namespace fs = std::filesystem;
    fs::path at = top;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = relative.find('/', start);
        // For the last step `end` is npos, and substr clamps the oversized length to what is left.
        at /= pathFromUtf8(relative.substr(start, end - start));
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(at, ec).type();
        if (end == std::string_view::npos || type == fs::file_type::symlink) return type;
        if (type != fs::file_type::directory) return fs::file_type::not_found;
        start = end + 1;
    }
}

bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show only here; a test before it
    // would miss that.
    out.close();
    return !out.fail();
}

}  // namespace tavrine::exchange
