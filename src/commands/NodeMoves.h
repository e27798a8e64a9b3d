#pragma once

#include <vector>

#include "state/AppState.h"
#include "state/StoreSession.h"
#include "tree/NodeTree.h"

namespace tavrine::commands {

enum class SiblingDirection { Previous, Next };

// The nearest item before or after `index` on its level without leaving its parent; −1 when
// there is none, for −1 and for a tree of one item. The previous sibling of the root is 0.
int FindSibling(const tree::NodeTree& tree, int index, SiblingDirection direction);

// Makes item `index` a folder (picture 0), also in its record; nothing is written for the root.
void MarkAsFolder(state::StoreSession& session, int index);

// The move commands on the selected node and its branch. Each ends by saving the tree structure,
// so a restart shows the tree as the move left it.
// Swaps with the previous sibling.
void MoveNodeUp(state::StoreSession& session);
// Swaps with the next sibling.
void MoveNodeDown(state::StoreSession& session);
// Becomes the last child of the previous sibling, which becomes a folder.
void MoveNodeRight(state::StoreSession& session);
// Becomes the last sibling of its parent's parent: two levels up.
void MoveNodeLeft(state::StoreSession& session);

// A place for a branch: before child `row` of item `parent`, counted among the children the
// parent has while the branch is still where it was; the child count is after the last child.
struct BranchPlace {
    int parent = 0;
    int row = 0;
};

// Whether item `index` with its branch may go to `place`: the root never moves, nothing goes into
// its own branch, and the top level, where the root stands first, takes nothing new.
bool CanMoveBranchTo(const tree::NodeTree& tree, int index, BranchPlace place);
// Moves item `index` with its branch to `place` as one step, as the commands above do: a snippet
// that receives it becomes a folder, the moved node is selected and shown, and the structure is
// stored. A place that is refused, or where the branch already stands, changes nothing.
void MoveBranchTo(state::StoreSession& session, int index, BranchPlace place);

}  // namespace tavrine::commands
