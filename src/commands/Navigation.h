#pragma once

#include "tree/NodeTree.h"

namespace tavrine::commands {

// The navigation commands: each sets the tree's selected index, which shows the node.
// The parent; for the root −1, which clears the selection.
void GoToParent(tree::NodeTree& tree);
// The previous or next item on the same level within the parent, if there is one.
void GoToPreviousSibling(tree::NodeTree& tree);
void GoToNextSibling(tree::NodeTree& tree);
// The root; the last item in pre-order.
void GoToFirst(tree::NodeTree& tree);
void GoToLast(tree::NodeTree& tree);
// One step back or forward through all items in pre-order, collapsed or not, wrapping around.
void GoToPrevious(tree::NodeTree& tree);
void GoToNext(tree::NodeTree& tree);

}  // namespace tavrine::commands
