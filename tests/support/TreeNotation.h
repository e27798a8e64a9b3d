#pragma once

#include <string>
#include <vector>

#include "store/NodeRecord.h"
#include "store/SnippetStore.h"
#include "tree/NodeTree.h"

namespace tavrine::testing {

// Trees written as text, for tests. Items in pre-order, siblings separated by ',', an item's
// children in parentheses after it. An item is an optional kind prefix, its name (UTF-8 here, GBK
// in the tree and the store), '+' when it is expanded, an optional "=code" and its children:
// "F:Docs+=notes(A,B)". The code runs to the next ',', '(' or ')'; without one an item's code is
// codeOf(name), "A=" gives it none.
// Kind prefixes: F folder, C code, M command, I interface, K class module, P method, N constant,
// T type. Without a prefix an item with children is a folder and any other a code item; the root
// is a folder.
// The whole form starts with the root "易语言代码", written '@'; the items at the top level after
// the root's branch follow it: "@+(F+(A,B),C),X". Any other text is the short form of the items
// under a collapsed root: "F(A),B" is "@(F(A),B)".
class TreeNotation {
  public:
    // The records of the items after the root, in pre-order; "上级" holds the parent's tree index
    // (the root is 0, −1 at the top level). Empty text gives no records; malformed text gives
    // false.
    static bool parse(const std::string& notation, std::vector<store::NodeRecord>& records);
    // Appends the records to the open, empty `store` in one commit and loads `tree` from it; false
    // when the text is malformed or a record could not be added.
    static bool fillStore(store::SnippetStore& store, tree::NodeTree& tree, const std::string& notation);
    // Creates the store at `storePath` holding the tree and closes it again; false when the text
    // is malformed or the store could not be written.
    static bool writeStore(const std::string& storePath, const std::string& notation);
    // Replaces `tree` by the notation's tree alone, the root included; each item's value is its
    // tree index. False (and `tree` empty) when the text is malformed.
    static bool buildTree(tree::NodeTree& tree, const std::string& notation);

    // The whole form of `tree` with every mark, "@+(F(A),B)"; item 0 is written '@' when it is
    // the root. A prefix appears where the picture differs from the kind the text without it would
    // give, followed by the selected picture's letter where that differs ("CF:D").
    static std::string print(const tree::NodeTree& tree);
    // As print without the expansion marks, in the short form when the root is the only item at
    // the top level: "F(A),B".
    static std::string printItems(const tree::NodeTree& tree);

    // The code an item without "=code" gets: "code of " and its name (GBK).
    static std::string codeOf(const std::string& name);
};

}  // namespace tavrine::testing
