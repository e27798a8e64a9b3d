#pragma once

#include <string>

#include "app/AppState.h"

namespace tavrine::testing {

// A compact text for the nodes under the root: "A(B(B1,B2),E)" is A with the children B and E,
// B with B1 and B2. A node is a folder unless its name has a kind suffix, "D:1" for code.
// Items beside the root follow as " + X(...)". Names are ASCII; every node's code is its name
// followed by " code".

// Appends one record per node to the open store of `state`, in pre-order with "上级" the
// parent's tree index, and loads the tree from the store. The tree ends with no selection.
void buildMoveTree(AppState& state, const std::string& notation);
// The tree in the same notation.
std::string printMoveTree(const NodeTree& tree);
// Every record's name and "上级" in record order, "A=0 E=1 B=1".
std::string printStoredParents(RecordFile& records);
// The code text a node built from the notation starts with.
std::string initialCode(const std::string& name);

}  // namespace tavrine::testing
