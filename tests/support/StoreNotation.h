#pragma once

#include <string>

#include "store/NodeTree.h"
#include "store/SnippetStore.h"

namespace tavrine::testing {

// A compact text for trees: items in pre-order, siblings separated by ',', an item's children in
// '(' ')', '+' after the text of an expanded item, and the root item "易语言代码" written '@'.
// Items at the top level after the root's branch follow it: "@+(F+(A,B),C),X".
std::string printTree(const NodeTree& tree);

// Fills an open, empty store with one record per item of `notation` (which starts with the
// root '@'), in pre-order: name = the item's text, "上级" = its parent's index, picture 0 for an
// item with children and 1 otherwise, code = codeOf(name), "展开" from '+'. Then loads `tree`.
void buildStore(SnippetStore& store, NodeTree& tree, const std::string& notation);

// Builds `tree` alone from `notation` (which starts with the root '@'): value = pre-order
// index, picture as buildStore gives it.
void buildTree(NodeTree& tree, const std::string& notation);

// The code text buildStore gives a node named `name`.
std::string codeOf(const std::string& name);

}  // namespace tavrine::testing
