#pragma once

#include <span>

#include "store/RecordFile.h"
#include "tree/NodeTree.h"

namespace tavrine::state {

// Brings `tree` to what the records say after a change that kept every record number (an undo
// or redo), touching only the items of the records in `touched` (ascending, as
// RecordFile::applyChanges gives them): items whose records are gone or marked deleted are
// removed, records without an item get one where their place puts it, items whose place changed
// move, and names, pictures and expand states follow their records. The view sees inserts,
// removals and moves. False when the tree cannot be patched so: more than a quarter of the
// records touched, or a place that names no item or disagrees with the tree after the patch;
// the tree may then be half patched and must be loaded again. False too for a file without places.
bool patchTree(tree::NodeTree& tree, const store::RecordFile& records,
               std::span<const int> touched);

}  // namespace tavrine::state
