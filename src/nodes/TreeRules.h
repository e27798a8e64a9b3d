#pragma once

#include "tree/NodeTree.h"

namespace tavrine::nodes {

// Where a new node goes: the selected folder, the root when nothing is selected, or else the
// parent of the selected node, so that only folders ever get children.
int parentForNewNode(const tree::NodeTree& tree);
// The same for a new node placed at `item` rather than at the selection.
int parentForNewNodeAt(const tree::NodeTree& tree, int item);

}  // namespace tavrine::nodes
