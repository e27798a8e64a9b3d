/*
 * Moves the selection by computing a target index from the selected one and handing it to the
 * tree, whose items are numbered in pre-order.
 */
#include "commands/Navigation.h"

#include "commands/NodeMoves.h"

namespace tavrine::commands {
namespace {

void selectSibling(tree::NodeTree& tree, SiblingDirection direction) {
    // −1, as when nothing is selected, leaves the selection alone.
    const int t = FindSibling(tree, tree.selected(), direction);
    if (t != -1) tree.setSelected(t);
}

}  // namespace

void GoToParent(tree::NodeTree& tree) {
    tree.setSelected(tree.parent(tree.selected()));
}

void GoToPreviousSibling(tree::NodeTree& tree) {
    selectSibling(tree, SiblingDirection::Previous);
}

void GoToNextSibling(tree::NodeTree& tree) {
    selectSibling(tree, SiblingDirection::Next);
}

void GoToFirst(tree::NodeTree& tree) {
    tree.setSelected(0);
}

void GoToLast(tree::NodeTree& tree) {
    tree.setSelected(tree.count() - 1);
}

void GoToPrevious(tree::NodeTree& tree) {
    const int s = tree.selected();
    // Of five items, 3 goes to 2, while the root and no selection (−1) both go to 4.
    tree.setSelected(s > 0 ? s - 1 : tree.count() - 1);
}

void GoToNext(tree::NodeTree& tree) {
    const int s = tree.selected();
    tree.setSelected(s < 0 || s == tree.count() - 1 ? 0 : s + 1);
}

}  // namespace tavrine::commands
