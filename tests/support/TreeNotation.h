#pragma once

#include <string>
#include <vector>

#include "store/NodeRecord.h"
#include "store/NodeTree.h"

namespace tavrine::testing {

// Trees written as text, for tests: the items under the root, e.g. "F:Docs(C:a,C:b),Notes".
// An item is an optional kind prefix and a name (UTF-8 here, GBK in the store), then its
// children in parentheses. Prefixes: F folder, C code, M command, I interface, K class module,
// P method, N constant, T type. Without a prefix an item with children is a folder and any other
// item code, so "F(A,B(C))" reads as folders F and B and code items A and C.
class TreeNotation {
  public:
    // The records of the tree in pre-order, "上级" holding tree indices (the root is 0). Empty
    // text gives no records; malformed text gives false.
    static bool parse(const std::string& notation, std::vector<NodeRecord>& records);
    // Creates the store at `storePath` holding the tree; false when the text is malformed or the
    // store could not be written.
    static bool writeStore(const std::string& storePath, const std::string& notation);
    // The items under the root in the same form; a prefix appears only where the kind differs
    // from the one the form without it would give.
    static std::string print(const NodeTree& tree);
};

}  // namespace tavrine::testing
