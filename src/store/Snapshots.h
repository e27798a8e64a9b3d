#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/RecordFile.h"

// Snapshots of the store: checked copies in a directory beside it, one per start of the program
// when the store changed, thinned out as they age; and the way back to one of them when the store
// is damaged.
namespace tavrine::store {

// One snapshot file, "Tavrine-YYYYMMDD-HHMMSS.edb", and the local time in its name.
struct SnapshotFile {
    std::string path;
    std::time_t taken = 0;
};

// The snapshot directory of the store at `storePath`: "Tavrine.backup" beside it.
std::string snapshotDirectory(const std::string& storePath);

// The snapshots in `directory`, newest first: regular files, never links, named exactly
// "Tavrine-YYYYMMDD-HHMMSS.edb", whose time lies no later than a day after `now` (one from a clock
// that ran ahead would stay the newest for ever), and that open read-only as a snippet store.
// Anything else there is no snapshot: it is never offered, counted or removed.
std::vector<SnapshotFile> listSnapshots(const std::string& directory, std::time_t now);

// Of `newestFirst`, those to remove: all but the newest 10 and the newest of each of the 7 local
// days up to the day of `now`.
std::vector<SnapshotFile> expiredSnapshots(const std::vector<SnapshotFile>& newestFirst,
                                           std::time_t now);

// Whether the file opens read-only as an SQLite database that passes its quick check.
bool passesQuickCheck(const std::string& path);

// The newest snapshot in `directory` (as listSnapshots has them) that passes its quick check.
std::optional<SnapshotFile> newestGoodSnapshot(const std::string& directory, std::time_t now);

// Puts `snapshot` in the place of the store at `storePath`: the file there (and its journal) is
// renamed beside itself to "<name>.damaged-YYYYMMDD-HHMMSS" with the local time `now`, never
// removed or overwritten, and a copy of the snapshot takes its place. Returns the damaged file's
// new path, or nothing (and no change) when either step is impossible.
std::optional<std::string> restoreSnapshot(const std::string& storePath,
                                           const SnapshotFile& snapshot, std::time_t now);

// Takes back restoreSnapshot: the damaged file (and its journal) returns to `storePath` over the
// copy of the snapshot. False when it cannot be put back.
bool putBackDamaged(const std::string& storePath, const std::string& damaged);

// "YYYY-MM-DD HH:MM:SS", the local time as a message shows it.
std::string snapshotTimeText(std::time_t taken);

// Takes a snapshot of the open record file in steps, so the window stays responsive: the copy is
// made a few pages at a time for as long as a step's budget allows, while a thread of its own
// pushes what was copied to the disk as it goes; a worker thread then compares it with the newest
// snapshot (an equal copy is dropped), checks it and, when it is good, gives it its name and
// removes the expired snapshots. Destroying the job abandons it cleanly: only finished snapshots
// stay. Before it copies, it removes what killed runs left half-made
// ("Tavrine-YYYYMMDD-HHMMSS.edb.part" and its journals, regular files older than the store's lock,
// which no running instance writes).
class SnapshotJob {
  public:
    enum class Outcome { Running, Taken, Unchanged, Failed };
    // Why a job failed.
    enum class Failure {
        None,
        NoDirectory,  // something other than a directory is at the directory's place
        NotWritable,  // the directory or the snapshot's file cannot be made or written
        CopyFailed,   // the copy stopped (a full disk)
        CheckFailed,  // the copy did not pass its quick check
    };

    SnapshotJob(RecordFile& records, std::string directory, std::time_t now);
    ~SnapshotJob();
    SnapshotJob(const SnapshotJob&) = delete;
    SnapshotJob& operator=(const SnapshotJob&) = delete;

    // Works for about `budget` (at least one small piece, so a zero budget still gets to the end);
    // false once the job has ended.
    bool step(std::chrono::microseconds budget);
    Outcome outcome() const { return m_outcome; }
    Failure failure() const { return m_failure; }
    // What the lower layer said of a failure (UTF-8), for the log; empty unless Failed.
    const std::string& reason() const { return m_reason; }
    // The snapshot taken (empty unless the outcome is Taken).
    const std::string& takenPath() const { return m_finalPath; }

  private:
    class Writeback;

    bool prepareDirectory();
    void startCopy(RecordFile& records);
    bool copyFor(std::chrono::microseconds budget);
    void finishOnWorker();
    void end(Outcome outcome, Failure failure = Failure::None, std::string reason = {});
    void removeOwnPart();

    std::string m_directory;
    std::time_t m_now;
    std::string m_partPath;
    std::string m_finalPath;
    bool m_partIsOurs = false;
    std::unique_ptr<RecordFile::Copy> m_copy;
    std::unique_ptr<Writeback> m_writeback;  // lives as long as m_copy
    std::thread m_worker;
    std::atomic<bool> m_workerDone{false};
    std::atomic<Outcome> m_workerOutcome{Outcome::Running};
    std::atomic<Failure> m_workerFailure{Failure::None};
    std::string m_workerReason;  // written by the worker before m_workerDone
    Outcome m_outcome = Outcome::Running;
    Failure m_failure = Failure::None;
    std::string m_reason;
};

}  // namespace tavrine::store
