#include "store/SiblingKeys.h"

#include <algorithm>

namespace tavrine::store {
namespace {

// A respaced window must leave this much room per key, so that a run of inserts at one spot
// respaces again only after about sixteen halvings.
constexpr std::int64_t kRoomPerKey = std::int64_t{1} << 16;

// The keys of a window that holds every sibling: a gap each, as a first load deals them.
std::vector<std::int64_t> freshKeys(int count) {
    std::vector<std::int64_t> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int j = 1; j <= count; ++j) keys.push_back(kKeyGap * j);
    return keys;
}

}  // namespace

std::optional<std::vector<std::int64_t>> keysBetween(std::optional<std::int64_t> lo,
                                                     std::optional<std::int64_t> hi, int count) {
    const std::int64_t low = lo.value_or(0);
    std::vector<std::int64_t> keys;
    keys.reserve(static_cast<size_t>(std::max(count, 0)));
    if (!hi) {
        if (low < 0 || low >= kKeyLimit || (kKeyLimit - low) / kKeyGap <= count)
            return std::nullopt;
        for (int j = 1; j <= count; ++j) keys.push_back(low + kKeyGap * j);
        return keys;
    }
    // Keys outside the range the file deals out are broken data: respacing mends them.
    if (low < 0 || *hi <= low || *hi > kKeyLimit) return std::nullopt;
    const std::int64_t step = (*hi - low) / (count + 1);
    if (step < 1) return std::nullopt;
    for (int j = 1; j <= count; ++j) keys.push_back(low + step * j);
    return keys;
}

KeyedRun keyRun(std::span<const std::int64_t> keys, int at, int count) {
    const int n = static_cast<int>(keys.size());
    const auto keyBefore = [&](int i) { return i > 0 ? std::optional(keys[i - 1]) : std::nullopt; };
    const auto keyAt = [&](int i) { return i < n ? std::optional(keys[i]) : std::nullopt; };
    if (auto fitted = keysBetween(keyBefore(at), keyAt(at), count))
        return {at, at, std::move(*fitted)};
    // A window around the run, doubled until its range leaves room enough for all its keys.
    for (int reach = 1; reach < 2 * std::max(n, 1); reach *= 2) {
        const int first = std::max(0, at - reach), last = std::min(n, at + reach);
        if (first == 0 && last == n) break;
        const int total = last - first + count;
        const std::int64_t low = keyBefore(first).value_or(0);
        const std::optional<std::int64_t> high = keyAt(last);
        const bool roomy = high
                               ? low >= 0 && *high > low && *high <= kKeyLimit &&
                                     (*high - low) / (total + 1) >= kRoomPerKey
                               : low >= 0 && low < kKeyLimit && (kKeyLimit - low) / kKeyGap > total;
        if (!roomy) continue;
        if (auto spread = keysBetween(keyBefore(first), high, total))
            return {first, last, std::move(*spread)};
    }
    return {0, n, freshKeys(n + count)};
}

}  // namespace tavrine::store
