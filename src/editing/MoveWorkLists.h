#pragma once

#include <vector>

#include "store/ItemSnapshot.h"

namespace tavrine {

// The branches a move is working on, each in pre-order (its top item first). Empty between
// moves: every move that fills them empties them before it ends.
struct MoveWorkLists {
    std::vector<ItemSnapshot> SelectedBranch;
    std::vector<ItemSnapshot> SiblingBranch;
};

}  // namespace tavrine
