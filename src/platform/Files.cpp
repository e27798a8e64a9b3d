/*
 * Carries out file operations on UTF-8 paths, turning each into a native path right before the
 * library or system call. A call that fails is reported as false, a null pointer or an empty
 * optional, without the reason. lookUp has one body for each platform and fills the same
 * FileVersion in both; identityOf and versionOf rest on it and differ in whether a link is
 * followed.
 */
#include "platform/Files.h"

#include <array>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrine::platform {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and
// low 5 give 4294967301.
std::uint64_t joined(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// What the system knows of the file at the path (of a link itself unless `followLinks`).
std::optional<FileVersion> lookUp(std::string_view path, bool followLinks) {
    // No access asked for: the attributes only, whoever holds the file open.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Backup semantics are what lets CreateFileW open a directory; without that flag a lookup of
    // one would fail.
    const HANDLE file = CreateFileW(toPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    // Closed before the result is looked at, so that both returns below leave no handle open.
    CloseHandle(file);
    if (!known) return std::nullopt;
    const std::uint64_t written = joined(info.ftLastWriteTime.dwHighDateTime,
                                         info.ftLastWriteTime.dwLowDateTime);
    return FileVersion{{info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow)},
                       joined(info.nFileSizeHigh, info.nFileSizeLow),
                       static_cast<std::int64_t>(written) * 100};
}
#else
std::optional<FileVersion> lookUp(std::string_view path, bool followLinks) {
    struct stat info {};
    const fs::path native = toPath(path);
    if ((followLinks ? ::stat(native.c_str(), &info) : ::lstat(native.c_str(), &info)) != 0)
        return std::nullopt;
    // The seconds are widened before they are multiplied: 3 s and 5 ns become 3000000005.
    return FileVersion{{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
                       static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                           info.st_mtim.tv_nsec};
}
#endif

}  // namespace

fs::path toPath(std::string_view utf8) {
    fs::path path(std::u8string(utf8.begin(), utf8.end()));
    // Turns '/' into '\' on Windows and changes nothing on POSIX.
    path.make_preferred();
    return path;
}

std::string toUtf8(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string joinPath(std::string_view directory, std::string_view name) {
    // The path operator drops `directory` when `name` is absolute: on POSIX, "a" and "/b" give
    // "/b". An empty directory gives the name alone.
    return toUtf8(toPath(directory) / toPath(name));
}

std::optional<std::string> readFile(std::string_view path) {
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    // Read through the stream, not its buffer: a read error (a directory, a failing device)
    // then sets the bad bit instead of throwing out of the buffer.
    std::string bytes;
    std::array<char, 65536> buffer;
    // The last block is usually short, so read fails although bytes arrived; gcount keeps them. A
    // file of 70000 bytes gives 65536, then 4464 with a failed read, then 0, which ends the loop.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
        bytes.append(buffer.data(), static_cast<size_t>(in.gcount()));
    // Reaching the end sets the eof and fail bits too, so only the bad bit tells an error. An
    // empty file gives an empty string, not nothing.
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeFile(std::string_view path, std::string_view bytes) {
    std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the state has to
    // be tested afterwards.
    out.close();
    return !out.fail();
}

bool replaceFile(std::string_view from, std::string_view to) {
#ifdef _WIN32
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy,
    // which would not be one step. Write-through makes the call wait until the move is on disk.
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
    // An empty directory is removed as well; one with entries stays and gives false.
    return fs::remove(toPath(path), error);
}

bool fileExists(std::string_view path) {
    std::error_code error;
    // Links are followed, so a dangling link counts as nothing here, although createNewFile
    // refuses its path.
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
    // Mode strings are plain ASCII, so widening them character by character is exact.
    const std::string_view narrowMode(mode);
    return _wfopen(toPath(path).c_str(),
                   std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
#else
    return std::fopen(toPath(path).c_str(), mode);
#endif
}

bool createNewFile(std::string_view path) {
#ifdef _WIN32
    // CREATE_NEW makes the test and the creation one step, so of two processes trying the same
    // path only one gets true.
    const HANDLE file = CreateFileW(toPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
#else
    // O_EXCL with O_CREAT does the same here and does not follow a link at the path. The umask may
    // narrow the 0644.
    const int file = ::open(toPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return false;
    ::close(file);
    return true;
#endif
}

std::optional<FileIdentity> identityOf(std::string_view path) {
    // The link is followed so that a link and its target compare as the same file.
    const std::optional<FileVersion> version = lookUp(path, true);
    if (!version) return std::nullopt;
    return version->identity;
}

std::optional<FileVersion> versionOf(std::string_view path) { return lookUp(path, false); }

}  // namespace tavrine::platform
