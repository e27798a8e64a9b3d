#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavrine::store {

// One way in which a store is damaged.
struct StoreFinding {
    enum class Problem {
        Integrity,        // SQLite's own check found the file damaged; `detail` says how
        Unreadable,       // a table of the schema is missing or cannot be read; `detail` says which
        ParentNotBefore,  // the "上级" of record `recno` names itself or a record after it
        KindOutOfRange,   // the "图标" of record `recno` is no kind 0 to 7
        MissingMemo,      // record `recno` has no row of code and remark
        RecordNumbers,    // the record numbers are not exactly 1 to n
        Unfinished,       // the check took longer than it may and was stopped
        ForeignObject,    // the schema holds `detail` ("trigger t on rows"), which no store has
        // In a store whose last run did not end (its tree is in the places):
        PlaceParentMissing,  // record `recno` hangs from the id `detail`, which no live record has
        PlaceCycle,          // record `recno` hangs from its own branch
    };
    Problem problem;
    int recno = 0;
    std::string detail;  // UTF-8
    friend bool operator==(const StoreFinding&, const StoreFinding&) = default;
};

struct StoreCheckResult {
    // Foreign: a store's schema with more in it, which opening refuses; the findings name it.
    // NeedsRecovery: a stopped writer's rollback journal lies beside it, which only opening it
    // to write plays back.
    enum class Outcome { Sound, Damaged, Missing, Locked, NotAStore, Foreign, NeedsRecovery };
    Outcome outcome = Outcome::Sound;
    std::vector<StoreFinding> findings;  // for Damaged and Foreign; the first kMaxFindings
};

// Checks the store file at `path`, which no program may be writing: SQLite's quick check and the
// schema's invariants (for a store whose last run did not end, those of its places instead of
// "上级"). Opens the file read-only and takes nothing away or adds anything beside it
// (a shared-memory file that the read had to create is removed again, one already there is only
// read). A file held by a running
// program is Locked; one that is no SQLite database or has no store's format mark is NotAStore.
// Stops once `budget` has run out, reporting Unfinished.
StoreCheckResult checkStore(const std::string& path,
                            std::chrono::milliseconds budget = std::chrono::seconds(60));

// Findings listed at most; a store damaged all through has as many as it has records.
inline constexpr std::size_t kMaxFindings = 100;

// A finding as one line of Chinese text, UTF-8.
std::string describeFinding(const StoreFinding& finding);

}  // namespace tavrine::store
