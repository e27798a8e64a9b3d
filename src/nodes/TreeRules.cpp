#include "nodes/TreeRules.h"

#include "store/NodeRecord.h"

namespace tavrine::nodes {

// Keeps the invariant that only folders have children: a new node goes into a folder or the
// root, and beside any other node.
int parentForNewNodeAt(const tree::NodeTree& tree, int item) {
    const int p = tree.isValid(item) ? item : 0;
    return tree.picture(p) == static_cast<int>(store::NodeKind::Folder) ? p : tree.parent(p);
}

int parentForNewNode(const tree::NodeTree& tree) {
    return parentForNewNodeAt(tree, tree.selected());
}

}  // namespace tavrine::nodes
