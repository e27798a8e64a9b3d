#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Order keys among siblings: integers with room between neighbours, so that a node put between
// two others takes a key of its own and no sibling is written; only when the room runs out are
// the siblings around it given new keys, as few as it takes.
namespace tavrine::store {

// The room a key leaves before the next when keys are dealt out fresh.
constexpr std::int64_t kKeyGap = std::int64_t{1} << 32;
// Keys stay below this, so that adding a gap never overflows.
constexpr std::int64_t kKeyLimit = std::int64_t{1} << 62;

// `count` keys strictly between `lo` and `hi` (either may be absent: the run is then first or
// last among its siblings), spread evenly; after the last sibling, a gap each. Nothing when there
// is no room for them.
std::optional<std::vector<std::int64_t>> keysBetween(std::optional<std::int64_t> lo,
                                                     std::optional<std::int64_t> hi, int count);

// New keys for a run of `count` siblings put before sibling `at` of `keys` (the keys of the
// other siblings in their order; `at` may be their number), with as few of those others given new
// keys as room demands: the siblings [first, last) of `keys` and the run between them take
// `keys` of the result, in order (first == last == at when only the run is keyed).
struct KeyedRun {
    int first = 0;
    int last = 0;
    std::vector<std::int64_t> keys;  // last − first + count of them, strictly rising
};
KeyedRun keyRun(std::span<const std::int64_t> keys, int at, int count);

}  // namespace tavrine::store
