#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "platform/Process.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#endif

namespace tavrine::platform {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
bool g_lackSafeRenames = false;

// What a file system answers for a call that it does not have.
bool lacksTheCall(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == ENOTSUP ||
           error == EOPNOTSUPP;
}

// A way to give a file a name that nothing has; 0, or the errno of its failure.
using RenameWay = int (*)(const char* from, const char* to);

int renameWithoutReplacing(const char* from, const char* to) {
    if (g_lackSafeRenames) return ENOSYS;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// A second name, which cannot take the place of anything, then the first one removed.
int linkThenUnlink(const char* from, const char* to) {
    if (g_lackSafeRenames) return EPERM;
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

// For a file system with neither of the ways above (some network and FUSE mounts): a look, then a
// rename, which would replace what another process put at `to` in between. The program's own
// targets are fresh names in its own directories, where only a process of the same user could
// do that, so the window is accepted there rather than failing every snapshot and recovery.
int renameWhileAbsent(const char* from, const char* to) {
    struct stat status;
    if (::lstat(to, &status) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from, to) == 0 ? 0 : errno;
}
#endif

#ifdef _WIN32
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

// A file made exclusively and written through the handle that made it, so what is written can
// reach no other file, whatever is put at its name meanwhile.
class NewFile {
  public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() { close(); }

    // Makes the file; false when it cannot be, `taken` telling whether something was at the path.
    bool create(const fs::path& path, bool& taken);
    bool write(std::string_view bytes);
    // True when the file was made and every byte reached it.
    bool close();

  private:
#ifdef _WIN32
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool isOpen() const {
        return m_file != INVALID_HANDLE_VALUE;
    }
#else
    int m_file = -1;
    bool isOpen() const {
        return m_file >= 0;
    }
#endif
    bool m_failed = false;
};

#ifdef _WIN32
bool NewFile::create(const fs::path& path, bool& taken) {
    m_file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    const DWORD error = GetLastError();
    taken = !isOpen() && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    return isOpen();
}

bool NewFile::write(std::string_view bytes) {
    while (isOpen() && !m_failed && !bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        m_failed = WriteFile(m_file, bytes.data(), piece, &written, nullptr) == 0 || written == 0;
        bytes.remove_prefix(written);
    }
    return isOpen() && !m_failed;
}

bool NewFile::close() {
    if (!isOpen()) return false;
    const bool closed = CloseHandle(m_file) != 0;
    m_file = INVALID_HANDLE_VALUE;
    return closed && !m_failed;
}
#else
bool NewFile::create(const fs::path& path, bool& taken) {
    m_file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    taken = !isOpen() && errno == EEXIST;
    return isOpen();
}

bool NewFile::write(std::string_view bytes) {
    while (isOpen() && !m_failed && !bytes.empty()) {
        const ssize_t written = ::write(m_file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        m_failed = written <= 0;
        if (!m_failed) bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return isOpen() && !m_failed;
}

bool NewFile::close() {
    if (!isOpen()) return false;
    const bool closed = ::close(m_file) == 0;
    m_file = -1;
    return closed && !m_failed;
}
#endif

// A new file under `base` and a number, filled by `fill`; removed again when that fails.
std::optional<std::string> makeUniqueFile(std::string_view base,
                                          const std::function<bool(NewFile&)>& fill) {
    // Enough tries to pass every name that files left by killed runs of this process id hold.
    constexpr int kTries = 100;
    const std::string stem = std::string(base) + std::to_string(processId());
    for (int k = 0; k < kTries; ++k) {
        const std::string name = k == 0 ? stem : stem + "-" + std::to_string(k);
        NewFile file;
        bool taken = false;
        if (!file.create(toPath(name), taken)) {
            if (taken) continue;
            return std::nullopt;
        }
        const bool filled = fill(file);
        if (file.close() && filled) return name;
        removeFile(name);
        return std::nullopt;
    }
    return std::nullopt;
}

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

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                         ReadFailure& failure) {
    failure = ReadFailure::Unreadable;
    std::error_code ec;
    // What a link points to may lie anywhere; a pipe or a device would block the reader or never
    // end.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::symlink) failure = ReadFailure::Link;
    if (status.type() != std::filesystem::file_type::regular) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    if (size > maxBytes) {
        failure = ReadFailure::TooLarge;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::array<char, 65536> buffer;
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // The file may have grown since it was measured.
        if (bytes.size() > maxBytes) {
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
        at /= toPath(relative.substr(start, end - start));
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(at, ec).type();
        if (end == std::string_view::npos || type == fs::file_type::symlink) return type;
        if (type != fs::file_type::directory) return fs::file_type::not_found;
        start = end + 1;
    }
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
    NewFile file;
    bool taken = false;
    return file.create(toPath(path), taken) && file.close();
}

bool renameToNewName(std::string_view from, std::string_view to) {
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING a file at `to` makes the move fail.
    return MoveFileExW(toPath(from).c_str(), toPath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
#else
    const fs::path source = toPath(from), target = toPath(to);
    // The first way the file system has: each of the others answers that it lacks the call.
    for (const RenameWay way : {renameWithoutReplacing, linkThenUnlink, renameWhileAbsent}) {
        const int error = way(source.c_str(), target.c_str());
        if (error == 0) return true;
        if (!lacksTheCall(error)) return false;
    }
    return false;
#endif
}

#ifndef _WIN32
void lackSafeRenamesForTesting(bool lack) { g_lackSafeRenames = lack; }
#endif

bool isPlainFile(std::string_view path) {
    std::error_code error;
    return fs::symlink_status(toPath(path), error).type() == fs::file_type::regular;
}

std::optional<std::string> createUniqueFile(std::string_view base) {
    return makeUniqueFile(base, [](NewFile&) { return true; });
}

std::optional<std::string> writeUniqueFile(std::string_view base, std::string_view bytes) {
    return makeUniqueFile(base, [bytes](NewFile& file) { return file.write(bytes); });
}

std::optional<std::string> copyToUniqueFile(std::string_view from, std::string_view base) {
    std::ifstream in(toPath(from), std::ios::binary);
    if (!in) return std::nullopt;
    return makeUniqueFile(base, [&in](NewFile& file) {
        std::vector<char> buffer(std::size_t{1} << 20);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            if (!file.write({buffer.data(), static_cast<std::size_t>(in.gcount())})) return false;
        }
        return !in.bad();
    });
}

std::optional<FileIdentity> identityOf(std::string_view path) {
    // The link is followed so that a link and its target compare as the same file.
    const std::optional<FileVersion> version = lookUp(path, true);
    if (!version) return std::nullopt;
    return version->identity;
}

std::optional<FileVersion> versionOf(std::string_view path) { return lookUp(path, false); }

}  // namespace tavrine::platform
