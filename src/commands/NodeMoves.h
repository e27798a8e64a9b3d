#pragma once

#include <vector>

#include "state/AppState.h"
#include "tree/ItemSnapshot.h"
#include "tree/NodeTree.h"

namespace tavrine {

enum class SiblingDirection { Previous, Next };

// The nearest item before or after `index` on its level without leaving its parent; −1 when
// there is none, for −1 and for a tree of one item. The previous sibling of the root is 0.
int FindSibling(const NodeTree& tree, int index, SiblingDirection direction);

// A copy of item `index` with its current level.
ItemSnapshot TakeSnapshot(const NodeTree& tree, int index);
// Gives item `index` the snapshot's text, pictures, value and expanded state (not its level).
void ApplySnapshot(NodeTree& tree, int index, const ItemSnapshot& snapshot);

// Replaces the list's contents with snapshots of item `index` and its branch, in pre-order.
bool CollectBranch(const NodeTree& tree, int index, std::vector<ItemSnapshot>& list);
// Removes every item below `index`, leaving the item.
void DeleteDescendants(NodeTree& tree, int index);
// Adds the list's branch to the tree as the last child of `parentIndex` (as a top-level item for
// −1) and returns the index of its top item. In place, item `parentIndex` already shows the
// list's top item: only the items below it are added, and the result is `parentIndex` + 1.
// −1 for an empty list.
int RebuildBranch(NodeTree& tree, int parentIndex, bool inPlace,
                  const std::vector<ItemSnapshot>& list);

// Makes item `index` a folder (picture 0), also in its record; nothing is written for the root.
void MarkAsFolder(AppState& state, int index);

// The move commands on the selected node and its branch. Each ends by saving the tree structure,
// so a restart shows the tree as the move left it.
// Swaps with the previous sibling.
void MoveNodeUp(AppState& state);
// Swaps with the next sibling.
void MoveNodeDown(AppState& state);
// Becomes the last child of the previous sibling, which becomes a folder.
void MoveNodeRight(AppState& state);
// Becomes the last sibling of its parent's parent: two levels up.
void MoveNodeLeft(AppState& state);

// A place for a branch: before child `row` of item `parent`, counted among the children the
// parent has while the branch is still where it was; the child count is after the last child.
struct BranchPlace {
    int parent = 0;
    int row = 0;
};

// Whether item `index` with its branch may go to `place`: the root never moves, nothing goes into
// its own branch, and the top level, where the root stands first, takes nothing new.
bool CanMoveBranchTo(const NodeTree& tree, int index, BranchPlace place);
// Moves item `index` with its branch to `place` as one step, as the commands above do: a snippet
// that receives it becomes a folder, the moved node is selected and shown, and the structure is
// stored. A place that is refused, or where the branch already stands, changes nothing.
void MoveBranchTo(AppState& state, int index, BranchPlace place);

class CommandDispatcher;
// Registers the four move commands.
void registerMoveCommands(CommandDispatcher& commands);

}  // namespace tavrine
