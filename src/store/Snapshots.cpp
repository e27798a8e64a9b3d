#include "store/Snapshots.h"

#include "platform/Files.h"
#include "store/QuickCheck.h"
#include "store/SnippetStore.h"

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace tavrine::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "Tavrine-";
constexpr const char* kSuffix = ".edb";
constexpr const char* kPartSuffix = ".part";
// What SQLite makes beside a file it writes; a half-made snapshot may have left any of them.
constexpr std::array<const char*, 4> kBesideSuffixes = {"", "-journal", "-wal", "-shm"};
constexpr const char* kRestoreSuffix = ".restore";
// A clock set back after a change of time zone or a wrong setting is no reason to skip a snapshot.
constexpr std::time_t kClockTolerance = 24 * 60 * 60;
constexpr std::size_t kKeepNewest = 10;
constexpr int kKeepDays = 7;
// Pages copied per call into SQLite: 64 KiB, a small fraction of a step's budget.
constexpr int kPagesPerPiece = 16;
// Pages copied between two writebacks: 32 MiB at the store's 4 KiB pages. With at most two of
// them unwritten, far below the amount of dirty pages at which the kernel starts to hold up the
// writing thread.
constexpr long kPagesPerWriteback = 8192;

// Fills a tm of the caller's own instead of the shared one of std::localtime, because the worker
// thread gets here too through listSnapshots and expiredSnapshots. The two platform calls take
// their arguments in opposite order.
std::tm localTime(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

std::string formatted(std::time_t t, const char* format) {
    const std::tm tm = localTime(t);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), format, &tm);
    return text.data();
}

// Gives 15 characters such as "20240305-070809"; timeOfName depends on this exact length and on
// the dash at index 8.
std::string stampText(std::time_t t) {
    return formatted(t, "%Y%m%d-%H%M%S");
}

// The time in a snapshot's file name, if it is one.
std::optional<std::time_t> timeOfName(const std::string& name) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    if (name.size() != prefix.size() + 15 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string stamp = name.substr(prefix.size(), 15);
    std::tm tm{};
    if (stamp[8] != '-' ||
        std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6) {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // Lets mktime work out whether daylight saving time applied at that local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime normalizes impossible dates instead of refusing them: "20240230-120000" becomes 1
    // March. Formatting the result again gives "20240301-120000", which differs from the name, so
    // the file is no snapshot.
    if (t == -1 || stampText(t) != stamp) return std::nullopt;
    return t;
}

// Whether the name is one that a half-made snapshot leaves: a snapshot's name with ".part" and
// one of the endings SQLite gives the files it makes beside it.
bool isPartialName(const std::string& name) {
    const std::size_t part = name.rfind(kPartSuffix);
    if (part == std::string::npos || !timeOfName(name.substr(0, part))) return false;
    const std::string ending = name.substr(part + std::string(kPartSuffix).size());
    return std::find(kBesideSuffixes.begin(), kBesideSuffixes.end(), ending) !=
           kBesideSuffixes.end();
}

// Removes the half-made snapshots that killed runs left: only regular files written before the
// store was locked, since a copy that a running instance makes is written to as it goes.
void removeStalePartials(const std::string& directory, fs::file_time_type lockedSince) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(platform::toPath(directory), ec)) {
        const std::string path = platform::toUtf8(entry.path());
        if (!isPartialName(platform::toUtf8(entry.path().filename())) ||
            !platform::isPlainFile(path))
            continue;
        const fs::file_time_type written = fs::last_write_time(entry.path(), ec);
        if (!ec && written < lockedSince) platform::removeFile(path);
    }
}

int dayNumber(std::time_t t) {
    const std::tm tm = localTime(t);
    return (tm.tm_year + 1900) * 400 + tm.tm_yday;
}

// Two copies of one database hold the same pages; only the header's change counters and the
// library version that wrote them may differ.
bool sameDatabase(const std::string& a, const std::string& b) {
    std::ifstream fa(platform::toPath(a), std::ios::binary),
        fb(platform::toPath(b), std::ios::binary);
    if (!fa || !fb) return false;
    std::array<char, 65536> ba{}, bb{};
    // Compares block by block. A short read ends the loop; files of an exact multiple of 65536
    // bytes end with a read of 0 bytes on both sides.
    for (std::size_t offset = 0;; offset += ba.size()) {
        fa.read(ba.data(), ba.size());
        fb.read(bb.data(), bb.size());
        if (fa.gcount() != fb.gcount()) return false;
        const auto n = static_cast<std::size_t>(fa.gcount());
        if (offset == 0 && n >= 100) {
            // Overwriting these bytes in one buffer with those of the other hides them from the
            // comparison below. They occur only in the first block.
            for (std::size_t k : {24, 25, 26, 27, 92, 93, 94, 95, 96, 97, 98, 99}) ba[k] = bb[k];
        }
        if (!std::equal(ba.begin(), ba.begin() + static_cast<std::ptrdiff_t>(n), bb.begin()))
            return false;
        if (n < ba.size()) return true;
    }
}

// A copy takes the journal mode of its store; a snapshot is a file of its own, with no journal
// beside it. Leaving the mode folds the copy's journal into it. `why` gets SQLite's message when
// it fails.
bool withoutJournal(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    const bool ok =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return ok;
}

void removeQuietly(const std::string& path) {
    platform::removeFile(path);
}

// A file opened for writing its cached pages back to the disk, without changing what it holds.
class SyncHandle {
  public:
    explicit SyncHandle(const std::string& path) {
#ifdef _WIN32
        m_handle = CreateFileW(platform::toPath(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    }
    ~SyncHandle() {
#ifdef _WIN32
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
#else
        if (m_fd >= 0) ::close(m_fd);
#endif
    }
    SyncHandle(const SyncHandle&) = delete;
    SyncHandle& operator=(const SyncHandle&) = delete;

    // Writes what was appended to the file since the last call to the disk. On Linux only the
    // data is written, not the file system's journal, which a full sync would commit while the
    // copy goes on appending.
    void writeBack() {
#ifdef _WIN32
        if (m_handle != INVALID_HANDLE_VALUE) FlushFileBuffers(m_handle);
#else
        struct stat status {};
        if (m_fd < 0 || fstat(m_fd, &status) != 0 || status.st_size <= m_written) return;
        sync_file_range(
            m_fd, m_written, status.st_size - m_written,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_written = status.st_size;
#endif
    }

  private:
#ifdef _WIN32
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
    off_t m_written = 0;
#endif
};

// Drops a finished snapshot from the system's cache, where it would push out pages of the store:
// it is read again only when a later snapshot is compared with it. Not before its checks, which
// would then read it back from the disk.
void dropFromCache(const std::string& path) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
#else
    (void)path;
#endif
}

}  // namespace

std::string snapshotDirectory(const std::string& storePath) {
    return platform::toUtf8(platform::toPath(storePath).parent_path() / "Tavrine.backup");
}

std::vector<SnapshotFile> listSnapshots(const std::string& directory, std::time_t now) {
    std::vector<SnapshotFile> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(platform::toPath(directory), ec)) {
        const auto taken = timeOfName(platform::toUtf8(entry.path().filename()));
        const std::string path = platform::toUtf8(entry.path());
        if (taken && *taken <= now + kClockTolerance && platform::isPlainFile(path) &&
            SnippetStore::isStoreFile(path)) {
            found.push_back({path, *taken});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const SnapshotFile& a, const SnapshotFile& b) { return a.taken > b.taken; });
    return found;
}

std::vector<SnapshotFile> expiredSnapshots(const std::vector<SnapshotFile>& newestFirst,
                                           std::time_t now) {
    const int today = dayNumber(now);
    std::set<int> daysKept;
    std::vector<SnapshotFile> expired;
    for (std::size_t k = 0; k < newestFirst.size(); ++k) {
        const int day = dayNumber(newestFirst[k].taken);
        const bool recentDay = day <= today && today - day < kKeepDays;
        // The insert runs for the newest ten as well, so a day they already cover keeps no further
        // file. With 12 snapshots all from today, k = 0 claims the day and k = 10 and 11 expire.
        // The input must be newest first, or the file kept for a day would not be its newest.
        const bool firstOfItsDay = recentDay && daysKept.insert(day).second;
        if (k >= kKeepNewest && !firstOfItsDay) expired.push_back(newestFirst[k]);
    }
    return expired;
}

bool passesQuickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    const bool whole =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        passesQuickCheck(db);
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths;
    // closing a null one does nothing.
    sqlite3_close(db);
    return whole;
}

std::optional<SnapshotFile> newestGoodSnapshot(const std::string& directory, std::time_t now) {
    for (const SnapshotFile& s : listSnapshots(directory, now))
        if (passesQuickCheck(s.path)) return s;
    return std::nullopt;
}

std::optional<std::string> restoreSnapshot(const std::string& storePath,
                                           const SnapshotFile& snapshot, std::time_t now) {
    const std::string damaged = storePath + ".damaged-" + stampText(now);
    if (platform::fileExists(damaged) || platform::fileExists(damaged + "-wal"))
        return std::nullopt;
    const std::optional<std::string> incoming =
        platform::copyToUniqueFile(snapshot.path, storePath + kRestoreSuffix);
    if (!incoming) return std::nullopt;
    if (!platform::renameToNewName(storePath, damaged)) {
        platform::removeFile(*incoming);
        return std::nullopt;
    }
    // The journal beside the damaged file belongs to it, not to the snapshot: a copy that opened
    // with it would take its frames for its own.
    const bool journalMoved = !platform::fileExists(storePath + "-wal") ||
                              platform::renameToNewName(storePath + "-wal", damaged + "-wal");
    if (!journalMoved || !platform::renameToNewName(*incoming, storePath)) {
        putBackDamaged(storePath, damaged);
        platform::removeFile(*incoming);
        return std::nullopt;
    }
    return damaged;
}

bool putBackDamaged(const std::string& storePath, const std::string& damaged) {
    if (!platform::replaceFile(damaged, storePath)) return false;
    // When moving the journal is what failed, it still lies beside the store and nothing has to
    // come back.
    if (!platform::fileExists(damaged + "-wal")) return true;
    // Only a journal of its own comes back over whatever lies at the store's journal place.
    return platform::replaceFile(damaged + "-wal", storePath + "-wal");
}

std::string snapshotTimeText(std::time_t taken) {
    return formatted(taken, "%Y-%m-%d %H:%M:%S");
}

// Writes the copy back to the disk on a thread of its own every kPagesPerWriteback pages, and holds
// the copy back while the disk is behind. Left to the kernel, a gigabyte of dirty pages would make
// it block whichever thread writes next, the window's, for hundreds of milliseconds at a time.
class SnapshotJob::Writeback {
  public:
    explicit Writeback(const std::string& path) : m_file(path), m_thread([this] { run(); }) {}
    ~Writeback() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;

    // False while a writeback runs and another one's worth has been copied since it began: the
    // copy then waits for the disk, and the window's thread never does.
    bool keepsUp() const { return m_sinceLast < kPagesPerWriteback || !m_running; }
    // `pages` more were copied into the file.
    void copied(long pages) {
        m_sinceLast += pages;
        if (m_sinceLast < kPagesPerWriteback || m_running) return;
        m_sinceLast = 0;
        {
            std::lock_guard lock(m_mutex);
            m_running = true;
        }
        m_wake.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_running || m_stopping; });
            if (m_stopping) return;
            lock.unlock();
            m_file.writeBack();
            lock.lock();
            m_running = false;
        }
    }

    SyncHandle m_file;
    long m_sinceLast = 0;  // the window's thread's own count
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_running{false};  // set by the window's thread, cleared by this one
    bool m_stopping = false;
    std::thread m_thread;  // last, so it starts once everything it uses is made
};

SnapshotJob::SnapshotJob(RecordFile& records, std::string directory, std::time_t now)
    : m_directory(std::move(directory)), m_now(now) {
    m_finalPath = platform::joinPath(m_directory, kPrefix + stampText(now) + kSuffix);
    m_partPath = m_finalPath + kPartSuffix;
    if (prepareDirectory()) startCopy(records);
}

void SnapshotJob::startCopy(RecordFile& records) {
    removeStalePartials(m_directory, records.lockedSince());
    if (platform::fileExists(m_finalPath)) return end(Outcome::Unchanged);
    // SQLite would take a journal it finds beside the copy for the copy's own.
    for (const char* ending : kBesideSuffixes)
        if (platform::fileExists(m_partPath + ending))
            return end(Outcome::Failed, Failure::NotWritable, "副本旁已有日志文件");
    m_partIsOurs = platform::createNewFile(m_partPath);
    if (m_partIsOurs) m_copy = records.startCopy(m_partPath);
    if (m_copy) m_writeback = std::make_unique<Writeback>(m_partPath);
    if (!m_copy) {
        removeOwnPart();
        end(Outcome::Failed, Failure::NotWritable,
            m_partIsOurs ? records.lastError() : "无法新建副本文件");
    }
}

SnapshotJob::~SnapshotJob() {
    if (m_worker.joinable()) m_worker.join();
    if (m_copy || m_outcome == Outcome::Running) {
        m_copy.reset();
        m_writeback.reset();
        removeOwnPart();
    }
}

// The snapshot directory, made when missing; false (the job ended) when there is none to use.
bool SnapshotJob::prepareDirectory() {
    const fs::path directory = platform::toPath(m_directory);
    std::error_code ec;
    fs::create_directories(directory, ec);
    const std::string made = ec.message();
    if (fs::is_directory(directory, ec)) return true;
    end(Outcome::Failed, fs::exists(directory, ec) ? Failure::NoDirectory : Failure::NotWritable,
        "建立快照目录: " + made);
    return false;
}

bool SnapshotJob::step(std::chrono::microseconds budget) {
    if (m_outcome != Outcome::Running) return false;
    if (m_copy) return copyFor(budget);
    if (!m_workerDone) return true;
    m_worker.join();
    end(m_workerOutcome, m_workerFailure, m_workerReason);
    return false;
}

// Copies piece after piece until the budget is spent or the copy ends; false when the job ended
// with it.
bool SnapshotJob::copyFor(std::chrono::microseconds budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    for (;;) {
        if (!m_writeback->keepsUp()) return true;
        switch (m_copy->step(kPagesPerPiece)) {
            case RecordFile::Copy::Progress::More:
                m_writeback->copied(kPagesPerPiece);
                if (std::chrono::steady_clock::now() >= until) return true;
                break;
            case RecordFile::Copy::Progress::Failed: {
                std::string reason = m_copy->error();
                m_copy.reset();
                m_writeback.reset();
                removeOwnPart();
                end(Outcome::Failed, Failure::CopyFailed, std::move(reason));
                return false;
            }
            case RecordFile::Copy::Progress::Done:
                m_copy.reset();
                // The last writeback may still be running: the worker waits for it, not the window.
                m_worker = std::thread([this, writeback = std::move(m_writeback)]() mutable {
                    writeback.reset();
                    finishOnWorker();
                });
                return true;
        }
    }
}

// Reads and checks whole files, which would hold up the window.
void SnapshotJob::finishOnWorker() {
    Outcome outcome = Outcome::Failed;
    Failure failure = Failure::None;
    std::string reason;
    const std::vector<SnapshotFile> before = listSnapshots(m_directory, m_now);
    if (!withoutJournal(m_partPath, reason)) {
        failure = Failure::CopyFailed;
        reason = "并入副本的日志: " + reason;
    } else if (!before.empty() && sameDatabase(before.front().path, m_partPath)) {
        outcome = Outcome::Unchanged;
    } else if (!passesQuickCheck(m_partPath)) {
        failure = Failure::CheckFailed;
        reason = "副本未通过完整性检查";
    } else if (!platform::renameToNewName(m_partPath, m_finalPath)) {
        failure = Failure::NotWritable;
        reason = "副本无法改为快照的名字";
    } else {
        outcome = Outcome::Taken;
        m_partIsOurs = false;
        dropFromCache(m_finalPath);
        // Only a good new snapshot lets an older one go.
        for (const SnapshotFile& old : expiredSnapshots(listSnapshots(m_directory, m_now), m_now))
            removeQuietly(old.path);
    }
    if (outcome != Outcome::Taken) removeOwnPart();
    m_workerOutcome = outcome;
    m_workerFailure = failure;
    m_workerReason = std::move(reason);
    m_workerDone = true;
}

void SnapshotJob::end(Outcome outcome, Failure failure, std::string reason) {
    m_outcome = outcome;
    m_failure = failure;
    m_reason = std::move(reason);
    if (outcome != Outcome::Taken) m_finalPath.clear();
}

void SnapshotJob::removeOwnPart() {
    if (m_partIsOurs) removeQuietly(m_partPath);
    m_partIsOurs = false;
}

}  // namespace tavrine::store
