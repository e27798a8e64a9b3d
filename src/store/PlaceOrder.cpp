#include "store/PlaceOrder.h"

#include <algorithm>
#include <unordered_map>

namespace tavrine::store {
namespace {

// Buckets of children, one per possible parent: the root item, the top level, then one per record.
constexpr int kRootBucket = 0;
constexpr int kTopLevelBucket = 1;
int bucketOfRecord(int recno) {
    return recno + 1;
}

// Each live record's bucket, by record number (index 0 unused); −1 for a record marked deleted.
// Nothing when a parent is no live record.
std::optional<std::vector<int>> parentBuckets(const RecordFile& records) {
    const int n = records.recordCount();
    std::unordered_map<std::int64_t, int> liveRecnoOfId;
    liveRecnoOfId.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k)
        if (!records.isDeleted(k)) liveRecnoOfId.emplace(records.idOf(k), k);
    std::vector<int> bucket(static_cast<size_t>(n) + 1, -1);
    for (int k = 1; k <= n; ++k) {
        if (records.isDeleted(k)) continue;
        const std::int64_t parentId = records.placeOf(k)->parentId;
        if (parentId == RecordFile::kRootParent) {
            bucket[k] = kRootBucket;
        } else if (parentId == RecordFile::kTopLevelParent) {
            bucket[k] = kTopLevelBucket;
        } else {
            const auto parent = liveRecnoOfId.find(parentId);
            if (parent == liveRecnoOfId.end()) return std::nullopt;
            bucket[k] = bucketOfRecord(parent->second);
        }
    }
    return bucket;
}

// The children of every bucket, back to back in sibling order (a counting sort by bucket, each
// bucket then sorted by key and id): the children of bucket b are children[first[b]..first[b+1]).
struct Children {
    std::vector<int> first;
    std::vector<int> children;
};

Children childrenByBucket(const RecordFile& records, const std::vector<int>& bucket) {
    const int n = records.recordCount();
    Children out;
    out.first.assign(static_cast<size_t>(bucketOfRecord(n)) + 2, 0);
    for (int k = 1; k <= n; ++k)
        if (bucket[k] >= 0) ++out.first[bucket[k] + 1];
    for (size_t b = 1; b < out.first.size(); ++b) out.first[b] += out.first[b - 1];
    out.children.resize(static_cast<size_t>(out.first.back()));
    std::vector<int> next(out.first.begin(), out.first.end() - 1);
    for (int k = 1; k <= n; ++k)
        if (bucket[k] >= 0) out.children[next[bucket[k]]++] = k;
    const auto siblingOrder = [&records](int a, int b) {
        const std::int64_t ka = records.placeOf(a)->key, kb = records.placeOf(b)->key;
        return ka != kb ? ka < kb : records.idOf(a) < records.idOf(b);
    };
    for (size_t b = 0; b + 1 < out.first.size(); ++b)
        std::sort(out.children.begin() + out.first[b], out.children.begin() + out.first[b + 1],
                  siblingOrder);
    return out;
}

// Appends the branch below bucket `start` in pre-order, its children at `level`, without
// recursion: a deep chain of records must not exhaust the stack.
void walk(const Children& tree, int start, int level, std::vector<PlacedNode>& out) {
    struct Pending {
        int next, end, level;
    };
    std::vector<Pending> stack = {{tree.first[start], tree.first[start + 1], level}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        const int recno = tree.children[top.next++];
        const int childLevel = top.level;
        out.push_back({recno, childLevel});
        const int b = bucketOfRecord(recno);
        if (tree.first[b] < tree.first[b + 1])
            stack.push_back({tree.first[b], tree.first[b + 1], childLevel + 1});
    }
}

}  // namespace

std::optional<std::vector<PlacedNode>> preOrderOfPlaces(const RecordFile& records) {
    const std::optional<std::vector<int>> bucket = parentBuckets(records);
    if (!bucket) return std::nullopt;
    const Children children = childrenByBucket(records, *bucket);
    std::vector<PlacedNode> order;
    order.reserve(children.children.size());
    walk(children, kRootBucket, 2, order);
    walk(children, kTopLevelBucket, 1, order);
    // A cycle hangs from none of the two starts.
    if (order.size() != children.children.size()) return std::nullopt;
    return order;
}

}  // namespace tavrine::store
