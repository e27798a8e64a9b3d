#include "store/Probe.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"

namespace tavrine::store {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

// Whether the log beside a database holds anything.
bool hasLog(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::toPath(path + "-wal"), ec);
    return !ec && size > 0;
}

// Whether the file is whole as far as its header tells: an SQLite file that holds at least its
// first page and, without a log whose frames may still have to extend it after a crash, every
// page the header counts. A cut-off file would open and lose records silently, and SQLite takes
// a file shorter than a page for an empty database and deletes the log beside it.
bool isWholeDatabase(const std::string& path, bool withLog) {
    unsigned char header[100];
    FILE* f = platform::openFile(path, "rb");
    if (!f) return false;
    const size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    const std::uint32_t pageSize =
        header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8) | header[17];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::toPath(path), ec);
    if (ec || size < pageSize) return false;
    const std::uint32_t pages = bigEndian32(header + 28);
    const bool countValid = pages != 0 && bigEndian32(header + 24) == bigEndian32(header + 92);
    return withLog || !countValid || size >= std::uint64_t{pageSize} * pages;
}

bool isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// A URI that opens `path` as unchangeable: no lock is taken and no log or journal is read or
// written, so looking at a file cannot alter it or what lies beside it. Empty when the path has
// no absolute form.
std::string unchangeableUri(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::toPath(path), ec);
    if (ec) return {};
    const std::u8string generic = absolute.generic_u8string();
    // A Windows path begins with its drive ("C:/..."), and a URI's path with a slash.
    std::string uri = generic.starts_with(u8'/') ? "file://" : "file:///";
    for (const char8_t c : generic) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("/-._~", c) != nullptr;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

namespace {

constexpr auto kQueryTimeLimit = std::chrono::seconds(1);
constexpr int kStepsPerClockLook = 10000;

}  // namespace

// While set, a statement on `db` that runs for longer than kQueryTimeLimit is interrupted: a file
// made to keep a query running forever must not hold up the start. The clock restarts with every
// statement.
void limitQueryTime(sqlite3* db, Deadline* deadline) {
    *deadline = std::chrono::steady_clock::now() + kQueryTimeLimit;
    int (*restart)(unsigned, void*, void*, void*) = [](unsigned, void* d, void*, void*) {
        *static_cast<Deadline*>(d) = std::chrono::steady_clock::now() + kQueryTimeLimit;
        return 0;
    };
    int (*expired)(void*) = [](void* d) {
        return std::chrono::steady_clock::now() > *static_cast<Deadline*>(d) ? 1 : 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, restart, deadline);
    sqlite3_progress_handler(db, kStepsPerClockLook, expired, deadline);
}

void unlimitQueryTime(sqlite3* db) {
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

// Settings for a connection to a file not yet known to be a store: nothing in its schema runs
// with more than plain rights, no query runs unbounded, and closing never copies a log into it.
void guardConnection(sqlite3* db, Deadline* deadline) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    limitQueryTime(db, deadline);
}

namespace {

// The extended result code of a first read of the file through a read-only connection in
// exclusive mode, which takes a shared lock and can neither play back a journal nor make a log
// or shared memory beside the file, so the look changes nothing.
int firstReadOnlyLook(const std::string& path) {
    sqlite3* db = nullptr;
    int code = SQLITE_CANTOPEN;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        Deadline deadline;
        guardConnection(db, &deadline);
        sqlite3_busy_timeout(db, 0);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        code = sqlite3_extended_errcode(db);
    }
    sqlite3_close(db);
    return code;
}

}  // namespace

// Whether another connection holds the file, as a running instance holds its store: a damaged
// store that is in use is that instance's, not one to recover in its place.
bool heldElsewhere(const std::string& path) {
    return isBusy(firstReadOnlyLook(path) & 0xff);
}

// Whether a writer that was stopped left a rollback journal that the first read of any
// connection that may write would play back into the file.
bool hasHotJournal(const std::string& path) {
    return platform::fileExists(path + "-journal") &&
           firstReadOnlyLook(path) == SQLITE_READONLY_ROLLBACK;
}

}  // namespace tavrine::store
