#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The seal of a store closed cleanly by this program: a small file in the snapshot directory
// that names the store as it was left (its identity, size, time of change and SQLite header).
// While the store still matches it, nobody has written to the store since, and the open may
// skip the integrity checks that walk the whole file; a full check is still made every few days
// and every few opens, for damage that nothing wrote.
namespace tavrine::store {

struct SealFacts {
    std::int64_t checkedAt = 0;  // when the last full check ran (seconds since 1970)
    int opensSince = 0;          // opens without one since
};

// Seals the closed store at `storePath`, as it is now, with `facts`; false (and no seal) when
// its log or rollback journal is beside it or the seal could not be written. The seal lives with
// the snapshots and is never the one to make their directory: a store that has none yet is
// checked whole at every open, as the first snapshot will make it soon.
bool writeSeal(const std::string& storePath, const SealFacts& facts);
// The facts of the seal of the store at `storePath` while the store matches it and has neither
// a log nor a journal beside it; nothing otherwise.
std::optional<SealFacts> validSeal(const std::string& storePath);
// Removes the seal; done before the first write of an open, so a run that is stopped leaves none.
void removeSeal(const std::string& storePath);
// Whether an open at `now` may rely on the seal instead of a full check: the last full check
// lies under 7 days back (and not ahead of the clock), with fewer than 30 opens since.
bool mayTrustSeal(const SealFacts& facts, std::int64_t now);

}  // namespace tavrine::store
