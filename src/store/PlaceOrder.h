#pragma once

#include <optional>
#include <vector>

#include "store/RecordFile.h"

// The tree that the places of a record file describe, in pre-order: what a store whose run was
// not settled (killed, or copied mid-run) loads from.
namespace tavrine::store {

// One node of that tree: its record and its indent level (2 under the root item, 1 for the top
// level beside it).
struct PlacedNode {
    int recno = 0;
    int level = 0;
};

// The live records (not marked deleted) as nodes in pre-order: the root item's children by
// (key, id), each followed by its branch, then the top level's likewise. Nothing when a live
// record's parent is no live record, the root or the top level, or when some live records hang
// from each other in a cycle that the walk never reaches.
std::optional<std::vector<PlacedNode>> preOrderOfPlaces(const RecordFile& records);

}  // namespace tavrine::store
