/*
 * Converts trees to and from a compact text, for tests. Parser reads a text into records in
 * pre-order with the root at index 0, so a record's position is its tree index and parents can be
 * given as indices. From that list buildTree fills a tree directly, while parse drops the root and
 * fillStore and writeStore append the rest to a store. In the other direction Printer walks a tree
 * by its branch ends. Codes are read but not printed.
 */
#include "support/TreeNotation.h"

#include <map>
#include <string_view>

#include "store/RecordFile.h"
#include "store/SiblingKeys.h"
#include "text/Gbk.h"

namespace tavrine::testing {
namespace {

// A letter's position is the kind number: the parser gets the number with find, the printer gets
// the letter by indexing. Reordering the letters changes what existing notations mean.
constexpr std::string_view kPrefixes = "FCMIKPNT";  // by store::NodeKind value
constexpr std::string_view kNameEnds = ",()+=";
// A code may contain '+' and '=', which end a name. The '+' mark therefore has to come before the
// '=': "A=x+" is a collapsed item with the code "x+".
constexpr std::string_view kCodeEnds = ",()";
constexpr std::string_view kRootMark = "@";

// Shared by the parser and the printer, so that the printer leaves out just those prefixes the
// parser would supply. The root counts as a folder even without children.
int implicitKind(bool isRoot, bool hasChildren) {
    return isRoot || hasChildren ? 0 : 1;
}

// Reads the notation into the whole tree's items in pre-order, the root first: item i is tree
// item i and its "上级" the parent's tree index.
class Parser {
  public:
    Parser(std::string_view text, std::vector<store::NodeRecord>& out) : m_text(text), m_out(out) {}

    bool parseAll() {
        // The short form does not mention the root, so it is put in first and the items read get
        // parent 0. For "F(A,B)" the list becomes root 0, F 1 with parent 0, A 2 and B 3 with
        // parent 1. Empty text is the root alone.
        if (!isWholeForm()) {
            m_out.push_back(store::NodeRecord{store::rootItemText(), -1, 0, {}, false, {}});
            if (m_text.empty()) return true;
        }
        // In the whole form '@' is itself read as an item, at parent −1 like the items after its
        // branch. The position check rejects leftover text, such as the last ')' in "A)".
        return parseList(isWholeForm() ? -1 : 0) && m_pos == m_text.size();
    }

  private:
    bool parseList(int parentIndex) {
        do {
            if (!parseItem(parentIndex)) return false;
        } while (accept(','));
        return true;
    }

    bool parseItem(int parentIndex) {
        int kind = -1;
        // Only a ':' in second place makes a prefix; a later one belongs to the name. An unknown
        // letter before it is malformed, not part of a name.
        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ':') {
            const size_t k = kPrefixes.find(m_text[m_pos]);
            if (k == std::string_view::npos) return false;
            kind = static_cast<int>(k);
            m_pos += 2;
        }
        const std::string_view name = readUntil(kNameEnds);
        // This also rejects "A()", "A,,B" and a trailing comma, since a list has at least one
        // item.
        if (name.empty()) return false;
        const bool isRoot = m_out.empty();  // the whole form's first item, '@'
        if (isRoot && name != kRootMark) return false;
        store::NodeRecord record;
        record.name = isRoot ? store::rootItemText() : text::utf8ToGbk(name);
        record.parent = parentIndex;
        record.expanded = accept('+');
        record.code =
            accept('=') ? text::utf8ToGbk(readUntil(kCodeEnds)) : TreeNotation::codeOf(record.name);
        // The item goes in before its children to keep pre-order. It is reached by index
        // afterwards, because reading the children may reallocate the vector.
        const size_t self = m_out.size();
        m_out.push_back(record);
        const bool hasChildren = accept('(');
        if (hasChildren && (!parseList(static_cast<int>(self)) || !accept(')'))) return false;
        // The kind has to wait until here: without a prefix it depends on whether children
        // followed.
        m_out[self].icon = kind >= 0 ? kind : implicitKind(isRoot, hasChildren);
        return true;
    }

    // '@' alone or with its marks and branch.
    bool isWholeForm() const {
        // A '@' followed by anything but a mark, '(' or ',' is an ordinary name: "@x" is the short
        // form of one item called "@x".
        return m_text.starts_with(kRootMark) &&
               (m_text.size() == 1 ||
                std::string_view("+=(,").find(m_text[1]) != std::string_view::npos);
    }

    std::string_view readUntil(std::string_view ends) {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && ends.find(m_text[m_pos]) == std::string_view::npos) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    bool accept(char c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    std::string_view m_text;
    std::vector<store::NodeRecord>& m_out;
    size_t m_pos = 0;
};

// The whole tree's items, the root first; false when the text is malformed.
bool parseWhole(const std::string& notation, std::vector<store::NodeRecord>& items) {
    items.clear();
    return Parser(notation, items).parseAll();
}

char kindLetter(int kind) {
    const bool known = kind >= 0 && kind < static_cast<int>(kPrefixes.size());
    return known ? kPrefixes[static_cast<size_t>(kind)] : '?';
}

class Printer {
  public:
    Printer(const tree::NodeTree& tree, bool withExpansion)
        : m_tree(tree), m_withExpansion(withExpansion) {}

    // Items `first` and its following siblings up to `end`, each with its branch.
    void printSiblings(int first, int end) {
        // branchEnd skips an item's descendants, so the loop visits siblings only; printItem
        // writes the descendants by calling back with the range from index + 1 to the branch end.
        for (int i = first; i < end; i = m_tree.branchEnd(i)) {
            if (i != first) m_out += ',';
            printItem(i);
        }
    }
    std::string& text() { return m_out; }

  private:
    void printItem(int index) {
        const int picture = m_tree.picture(index);
        const int selected = m_tree.selectedPicture(index);
        const bool isRoot = index == 0;
        // A differing selected picture forces the prefix even where the first letter alone could
        // be left out. The parser takes one letter before ':', so the two-letter form is for
        // comparing output, not for reading back.
        if (picture != implicitKind(isRoot, m_tree.hasChildren(index)) || selected != picture) {
            m_out += kindLetter(picture);
            if (selected != picture) m_out += kindLetter(selected);
            m_out += ':';
        }
        const bool named = isRoot && m_tree.text(0) == store::rootItemText();
        m_out += named ? std::string(kRootMark) : text::gbkToUtf8(m_tree.text(index));
        if (m_withExpansion && m_tree.isExpanded(index)) m_out += '+';
        if (!m_tree.hasChildren(index)) return;
        m_out += '(';
        printSiblings(index + 1, m_tree.branchEnd(index));
        m_out += ')';
    }

    const tree::NodeTree& m_tree;
    bool m_withExpansion;
    std::string m_out;
};

}  // namespace

bool TreeNotation::parse(const std::string& notation, std::vector<store::NodeRecord>& records) {
    if (!parseWhole(notation, records)) return false;
    // A successful parse has at least the root, so begin() is valid. Parents keep their numbering:
    // records[0] is tree item 1. On failure the vector keeps whatever was read so far.
    records.erase(records.begin());
    return true;
}

namespace {

// The places of records 1, 2, … made from `records` in an empty store, as the program keeps them
// while it runs: each under its parent's record, the siblings a key gap apart.
bool storePlaces(store::RecordFile& file, const std::vector<store::NodeRecord>& records) {
    if (!file.hasPlaces()) return true;
    std::vector<std::pair<int, store::RecordFile::Place>> places;
    std::map<int, std::int64_t> lastKey;  // by parent index
    for (size_t k = 0; k < records.size(); ++k) {
        const int parent = records[k].parent;
        // Relies on the records being in the store already, numbered from 1, so that a parent's
        // tree index is also its record number for idOf.
        const std::int64_t parentId = parent >= 1   ? file.idOf(parent)
                                      : parent == 0 ? store::RecordFile::kRootParent
                                                    : store::RecordFile::kTopLevelParent;
        // A parent's counter starts at 0, so its first child gets kKeyGap and its second 2 *
        // kKeyGap, however many deeper records lie between them.
        places.emplace_back(static_cast<int>(k + 1),
                            store::RecordFile::Place{parentId, lastKey[parent] += store::kKeyGap});
    }
    return file.setPlaces(places);
}

}  // namespace

bool TreeNotation::fillStore(store::SnippetStore& store, tree::NodeTree& tree, const std::string& notation) {
    std::vector<store::NodeRecord> records;
    if (!parse(notation, records)) return false;
    bool ok = true;
    {
        // The inner block ends the transaction before LoadTree reads the store. After the first
        // failure no further record is added, but the tree is still loaded.
        store::RecordFile::Transaction transaction(store.records());
        for (const store::NodeRecord& r : records) ok = ok && store.addNode(r) != 0;
        ok = ok && storePlaces(store.records(), records);
    }
    store.LoadTree(tree);
    return ok;
}

bool TreeNotation::writeStore(const std::string& storePath, const std::string& notation) {
    store::SnippetStore store(storePath);
    tree::NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != store::RecordFile::OpenResult::Opened)
        return false;
    const bool ok = fillStore(store, tree, notation);
    store.close();
    return ok;
}

bool TreeNotation::buildTree(tree::NodeTree& tree, const std::string& notation) {
    // Clearing comes before parsing, so malformed text leaves an empty tree.
    tree.clear();
    std::vector<store::NodeRecord> items;
    if (!parseWhole(notation, items)) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        const store::NodeRecord& item = items[i];
        // Pre-order guarantees that the parent is already in the tree when its child is added.
        const int index =
            tree.addItem(item.parent, item.name, item.icon, item.icon, static_cast<int>(i));
        tree.setExpanded(index, item.expanded);
    }
    return true;
}

std::string TreeNotation::print(const tree::NodeTree& tree) {
    Printer printer(tree, true);
    printer.printSiblings(0, tree.count());
    return printer.text();
}

std::string TreeNotation::printItems(const tree::NodeTree& tree) {
    Printer printer(tree, false);
    // The short form can stand only for a tree whose root branch reaches the end. With other items
    // at the top level, or another first item, printing starts at item 0 instead. A lone root
    // gives empty text.
    const bool shortForm =
        tree.count() > 0 && tree.text(0) == store::rootItemText() && tree.branchEnd(0) == tree.count();
    if (shortForm) {
        printer.printSiblings(1, tree.count());
    } else {
        printer.printSiblings(0, tree.count());
    }
    return printer.text();
}

std::string TreeNotation::codeOf(const std::string& name) {
    return "code of " + name;
}

}  // namespace tavrine::testing
