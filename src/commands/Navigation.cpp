#include "commands/Navigation.h"

#include "commands/NodeMoves.h"

namespace tavrine {
namespace {

void selectSibling(NodeTree& tree, SiblingDirection direction) {
    const int t = FindSibling(tree, tree.selected(), direction);
    if (t != -1) tree.setSelected(t);
}

}  // namespace

void GoToParent(NodeTree& tree) {
    tree.setSelected(tree.parent(tree.selected()));
}

void GoToPreviousSibling(NodeTree& tree) {
    selectSibling(tree, SiblingDirection::Previous);
}

void GoToNextSibling(NodeTree& tree) {
    selectSibling(tree, SiblingDirection::Next);
}

void GoToFirst(NodeTree& tree) {
    tree.setSelected(0);
}

void GoToLast(NodeTree& tree) {
    tree.setSelected(tree.count() - 1);
}

void GoToPrevious(NodeTree& tree) {
    const int s = tree.selected();
    tree.setSelected(s > 0 ? s - 1 : tree.count() - 1);
}

void GoToNext(NodeTree& tree) {
    const int s = tree.selected();
    tree.setSelected(s < 0 || s == tree.count() - 1 ? 0 : s + 1);
}

}  // namespace tavrine
