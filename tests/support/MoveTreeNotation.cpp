/*
 * Turns a one-line notation into stored records and a loaded tree, and prints trees and stored
 * parents back as text for comparison. The reader adds records only; buildMoveTree then has the
 * store load the tree from them. Parents are therefore written as the tree indexes the nodes will
 * have, which works because records are added in pre-order. The printers walk the loaded tree
 * branch by branch.
 */
#include "support/MoveTreeNotation.h"

namespace tavrine::testing {
namespace {

// Reads the notation in one pass, adding each node as it is read.
class NotationReader {
  public:
    NotationReader(AppState& state, const std::string& text) : m_state(state), m_text(text) {}

    void readForest() {
        // Parent 0 is the root, which the notation does not mention; items after " + " get parent
        // -1 and so stand beside it.
        readSiblings(0);
        while (consume(" + ")) readNode(-1);
    }

  private:
    // An empty notation adds nothing, as the loop ends before the first node is read.
    void readSiblings(int parentIndex) {
        while (m_pos < m_text.size()) {
            readNode(parentIndex);
            if (!consume(",")) return;
        }
    }

    void readNode(int parentIndex) {
        std::string name;
        // A space ends a name too, which keeps the " + " between top-level items out of it.
        while (m_pos < m_text.size() &&
               std::string("(),: ").find(m_text[m_pos]) == std::string::npos) {
            name += m_text[m_pos++];
        }
        int kind = 0;
        // The kind is a single digit: for "D:1", '1' - '0' gives 1. Without a suffix it stays 0.
        if (consume(":")) kind = m_text[m_pos++] - '0';
        // Numbered before the children are read, so that they can name it as their parent.
        // "A(B(B1,B2),E)" gives A 1, B 2, B1 3, B2 4 and E 5, with the parents 0, 1, 2, 2 and 1.
        const int index = m_nextIndex++;
        m_state.store.addNode(NodeRecord{name, parentIndex, kind, initialCode(name), false, {}});
        if (consume("(")) {
            readSiblings(index);
            consume(")");
        }
    }

    // Moves on only when the whole token matches, so a failed try costs nothing and the caller can
    // test for another.
    bool consume(const std::string& token) {
        if (m_text.compare(m_pos, token.size(), token) != 0) return false;
        m_pos += token.size();
        return true;
    }

    AppState& m_state;
    const std::string& m_text;
    size_t m_pos = 0;
    int m_nextIndex = 1;
};

std::string itemText(const NodeTree& tree, int index) {
    std::string out = tree.text(index);
    if (tree.picture(index) != 0) out += ":" + std::to_string(tree.picture(index));
    // Shown only when the two pictures differ: picture 1 with selected picture 2 prints "D:1/2".
    if (tree.selectedPicture(index) != tree.picture(index))
        out += "/" + std::to_string(tree.selectedPicture(index));
    return out;
}

std::string printChildren(const NodeTree& tree, int parentIndex) {
    std::string out;
    const int end = tree.branchEnd(parentIndex);
    // branchEnd(c) is the index just past c's whole branch, so each step lands on the next sibling
    // and skips the descendants.
    for (int c = parentIndex + 1; c < end; c = tree.branchEnd(c)) {
        if (!out.empty()) out += ",";
        out += itemText(tree, c);
        if (tree.hasChildren(c)) out += "(" + printChildren(tree, c) + ")";
    }
    return out;
}

}  // namespace

std::string initialCode(const std::string& name) {
    return name + " code";
}

void buildMoveTree(AppState& state, const std::string& notation) {
    NotationReader(state, notation).readForest();
    state.store.LoadTree(state.tree);
}

std::string printMoveTree(const NodeTree& tree) {
    if (tree.count() == 0) return {};
    std::string out = printChildren(tree, 0);
    // What follows the root's branch is beside the root, not under it.
    for (int top = tree.branchEnd(0); top < tree.count(); top = tree.branchEnd(top)) {
        out += " + " + itemText(tree, top);
        if (tree.hasChildren(top)) out += "(" + printChildren(tree, top) + ")";
    }
    return out;
}

std::string printStoredParents(RecordFile& records) {
    std::string out;
    // Record numbers start at 1. The walk moves the file's current record and leaves it on the
    // last one.
    for (int k = 1; k <= records.recordCount(); ++k) {
        records.goTo(k);
        if (!out.empty()) out += " ";
        out += records.readText(field::Name) + "=" +
               std::to_string(records.readInteger(field::Parent));
    }
    return out;
}

}  // namespace tavrine::testing
