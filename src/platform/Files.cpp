#include "platform/Files.h"

#include <array>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavrine::platform {

namespace fs = std::filesystem;

fs::path toPath(std::string_view utf8) {
    fs::path path(std::u8string(utf8.begin(), utf8.end()));
    path.make_preferred();
    return path;
}

std::string toUtf8(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string joinPath(std::string_view directory, std::string_view name) {
    return toUtf8(toPath(directory) / toPath(name));
}

std::optional<std::string> readFile(std::string_view path) {
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    // Read through the stream, not its buffer: a read error (a directory, a failing device)
    // then sets the bad bit instead of throwing out of the buffer.
    std::string bytes;
    std::array<char, 65536> buffer;
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
        bytes.append(buffer.data(), static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeFile(std::string_view path, std::string_view bytes) {
    std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

bool replaceFile(std::string_view from, std::string_view to) {
#ifdef _WIN32
    return MoveFileExW(toPath(from).c_str(), toPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    std::error_code error;
    fs::rename(toPath(from), toPath(to), error);
    return !error;
#endif
}

bool removeFile(std::string_view path) {
    std::error_code error;
    return fs::remove(toPath(path), error);
}

bool fileExists(std::string_view path) {
    std::error_code error;
    return fs::exists(toPath(path), error);
}

bool mayWrite(std::string_view path) {
#ifdef _WIN32
    return _waccess(toPath(path).c_str(), 2) == 0;
#else
    return access(toPath(path).c_str(), W_OK) == 0;
#endif
}

std::FILE* openFile(std::string_view path, const char* mode) {
#ifdef _WIN32
    const std::string_view narrowMode(mode);
    return _wfopen(toPath(path).c_str(),
                   std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
#else
    return std::fopen(toPath(path).c_str(), mode);
#endif
}

}  // namespace tavrine::platform
