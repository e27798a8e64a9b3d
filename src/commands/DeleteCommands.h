#pragma once

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// The delete command on the selected item: a node without children goes at once, a node with
// children after a question; on the root (or no selection) it offers to empty the whole store.
// Records are only marked deleted; the text page of the deleted node is not written back.
void DeleteNode(state::StoreSession& session, state::StatusLine& status);

// Marks the records of item `index` and its whole branch deleted and removes them from the tree.
void DeleteBranch(state::StoreSession& session, int index);

// True when item `ancestor` lies on the path from item `item` up to the top level (an item is
// not its own descendant); false when either index names no item.
bool isDescendant(const tree::NodeTree& tree, int ancestor, int item);

}  // namespace tavrine::commands
