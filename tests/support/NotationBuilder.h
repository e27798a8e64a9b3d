#pragma once

#include <string>

#include "app/AppState.h"

namespace tavrine::testing {

// Adds nodes below the root from a notation such as "F(A,B(C))": items separated by commas, the
// children of an item in parentheses after it. An item with parentheses is a folder, any other a
// code snippet; "/k" after a name gives kind k instead ("B/2"). Names are UTF-8. The records go
// into the store and the structure is saved, as the commands leave it.
void buildTree(AppState& state, const std::string& notation);

// The tree below the root in the same notation, without kinds (UTF-8).
std::string treeText(const NodeTree& tree);

// Writes `code` (UTF-8) into the record of tree item `index`.
void setCode(AppState& state, int index, const std::string& code);

}  // namespace tavrine::testing
