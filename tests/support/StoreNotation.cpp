/*
 * Converts between trees and a notation in which nesting is given by parentheses. Text is first
 * split into items with levels, then turned into records whose parents are item indexes, and these
 * fill either a store or a tree alone. The printer goes the other way, deriving the parentheses
 * from the change of level between neighbouring items.
 */
#include "support/StoreNotation.h"

#include <vector>

namespace tavrine::testing {
namespace {

// Levels count from 1, the level of the root and of the items beside it.
struct ParsedItem {
    std::string text;
    int level = 1;
    bool expanded = false;
};

bool isMark(char c) { return c == ',' || c == '(' || c == ')' || c == '+'; }

// Splits the notation into items with their levels, in pre-order.
std::vector<ParsedItem> parse(const std::string& notation) {
    std::vector<ParsedItem> items;
    int level = 1;
    size_t i = 0;
    while (i < notation.size()) {
        const char c = notation[i];
        if (c == '(') {
            ++level;
            ++i;
        } else if (c == ')') {
            --level;
            ++i;
        } else if (c == ',') {
            ++i;
        } else if (c == '+') {
            // The mark belongs to the item just read, so a '+' must never come before the first
            // item.
            items.back().expanded = true;
            ++i;
        } else {
            size_t end = i;
            while (end < notation.size() && !isMark(notation[end])) ++end;
            items.push_back({notation.substr(i, end - i), level, false});
            i = end;
        }
    }
    return items;
}

// The items of a notation as records in pre-order (the root first, though it has none).
std::vector<NodeRecord> records(const std::string& notation) {
    const std::vector<ParsedItem> items = parse(notation);
    std::vector<int> lastAtLevel;  // index of the last item seen at each level
    std::vector<NodeRecord> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const ParsedItem& item = items[i];
        // Cutting the list to the current level forgets deeper items, and the last slot becomes
        // this item's own. In "@+(F+(A,B),C),X" the levels are 1, 2, 3, 3, 2, 1: A and B find F
        // (1) as parent, C finds the root (0), and X gets -1.
        lastAtLevel.resize(static_cast<size_t>(item.level));
        lastAtLevel.back() = static_cast<int>(i);
        // In pre-order an item has children exactly when the next item lies deeper.
        const bool hasChildren = i + 1 < items.size() && items[i + 1].level > item.level;
        NodeRecord record;
        record.name = item.text;
        record.parent = item.level > 1 ? lastAtLevel[static_cast<size_t>(item.level) - 2] : -1;
        record.icon = hasChildren ? 0 : 1;
        record.code = codeOf(item.text);
        record.expanded = item.expanded;
        out.push_back(record);
    }
    return out;
}

}  // namespace

std::string printTree(const NodeTree& tree) {
    std::string out;
    for (int i = 0; i < tree.count(); ++i) {
        out += (i == 0 && tree.text(0) == rootItemText()) ? std::string("@") : tree.text(i);
        if (tree.isExpanded(i)) out += '+';
        // Past the last item the next level counts as 1, so that every parenthesis still open gets
        // closed.
        const int next = i + 1 < tree.count() ? tree.level(i + 1) : 1;
        if (next > tree.level(i)) {
            out += '(';
            continue;
        }
        // One ')' for each level left: from B at level 3 to C at level 2 is one, giving "B),C".
        for (int l = tree.level(i); l > next; --l) out += ')';
        if (i + 1 < tree.count()) out += ',';
    }
    return out;
}

std::string codeOf(const std::string& name) { return "code of " + name; }

void buildStore(SnippetStore& store, NodeTree& tree, const std::string& notation) {
    const std::vector<NodeRecord> all = records(notation);
    {
        RecordFile::Transaction transaction(store.records());
        // Starts at 1 because the root has no record. In a store that was empty, item k thus
        // becomes record k, and a parent of 0 means the root.
        for (size_t i = 1; i < all.size(); ++i) store.addNode(all[i]);
    }
    store.LoadTree(tree);
}

void buildTree(NodeTree& tree, const std::string& notation) {
    tree.clear();
    const std::vector<NodeRecord> all = records(notation);
    for (size_t i = 0; i < all.size(); ++i) {
        // The '@' is replaced by the real root text, which printTree looks for to write '@' again.
        const int index = tree.addItem(all[i].parent, i == 0 ? rootItemText() : all[i].name,
                                       all[i].icon, all[i].icon, static_cast<int>(i));
        tree.setExpanded(index, all[i].expanded);
    }
}

}  // namespace tavrine::testing
