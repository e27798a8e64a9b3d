/*
 * Builds the store and the tree side by side from a notation, and prints the tree back. Each item
 * becomes a record first, and the record's number is then kept as the value of its tree item;
 * setCode relies on that link to find the record. Once all items are in, buildTree saves the
 * structure in one go.
 */
#include "support/NotationBuilder.h"

#include "app/Shell.h"
#include "support/FakeDesktop.h"

namespace tavrine::testing {
namespace {

class NotationReader {
public:
    NotationReader(AppState& state, const std::string& text) : m_state(state), m_text(text) {}

    // Reads the items up to a ')' or the end, adding them under `parent`.
    void readItems(int parent) {
        // Stops at the ')' without taking it; readItem, which opened the list, steps over it.
        while (m_pos < m_text.size() && m_text[m_pos] != ')') {
            readItem(parent);
            if (m_pos < m_text.size() && m_text[m_pos] == ',') ++m_pos;
        }
    }

private:
    void readItem(int parent) {
        // At the end of the text nothing is found: substr then takes the whole rest, and the
        // position is set to the text's size.
        const size_t end = m_text.find_first_of(",()/", m_pos);
        const std::string name = m_text.substr(m_pos, end - m_pos);
        m_pos = end == std::string::npos ? m_text.size() : end;
        int kind = -1;
        if (peek('/')) {
            // One digit after the slash, so two characters are skipped: "B/2" gives kind 2.
            kind = m_text[m_pos + 1] - '0';
            m_pos += 2;
        }
        const bool hasChildren = peek('(');
        // Only an item without "/k" is judged by its parentheses: in "F(A,B(C))", F and B get 0, A
        // and C get 1. An explicit kind wins even when children follow.
        if (kind < 0) kind = hasChildren ? 0 : 1;
        // The record has to come before the tree item, which needs its number. `parent` is a tree
        // index in both calls.
        const int recno = m_state.store.addNode({gbk(name), parent, kind, {}, false, {}});
        const int index = m_state.tree.addItem(parent, gbk(name), kind, kind, recno);
        if (!hasChildren) return;
        ++m_pos;
        readItems(index);
        ++m_pos;  // ')'
    }

    bool peek(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    AppState& m_state;
    const std::string& m_text;
    size_t m_pos = 0;
};

void appendChildren(const NodeTree& tree, int parent, std::string& out) {
    bool first = true;
    // Steps over whole branches, so only direct children are met here; the recursive call prints
    // the deeper ones.
    for (int i = parent + 1; i < tree.branchEnd(parent); i = tree.branchEnd(i)) {
        if (!first) out += ',';
        first = false;
        out += utf8(tree.text(i));
        if (!tree.hasChildren(i)) continue;
        out += '(';
        appendChildren(tree, i, out);
        out += ')';
    }
}

}  // namespace

void buildTree(AppState& state, const std::string& notation) {
    NotationReader(state, notation).readItems(0);
    saveTreeStructure(state);
}

std::string treeText(const NodeTree& tree) {
    std::string out;
    if (tree.count() > 0) appendChildren(tree, 0, out);
    return out;
}

void setCode(AppState& state, int index, const std::string& code) {
    // The tree item's value is its record number. This also makes that record the current one.
    state.store.records().goTo(state.tree.value(index));
    state.store.records().write(field::Code, gbk(code));
}

}  // namespace tavrine::testing
