#include "support/TreeNotation.h"

#include <string_view>

#include "store/SnippetStore.h"
#include "text/Gbk.h"

namespace tavrine::testing {
namespace {

constexpr std::string_view kPrefixes = "FCMIKPNT";  // by NodeKind value
constexpr std::string_view kDelimiters = ",()";

int implicitKind(bool hasChildren) {
    return hasChildren ? 0 : 1;
}

class Parser {
  public:
    Parser(std::string_view text, std::vector<NodeRecord>& out) : m_text(text), m_out(out) {}

    bool parseAll() {
        if (m_text.empty()) return true;
        return parseList(0) && m_pos == m_text.size();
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
        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ':') {
            const size_t k = kPrefixes.find(m_text[m_pos]);
            if (k == std::string_view::npos) return false;
            kind = static_cast<int>(k);
            m_pos += 2;
        }
        const size_t start = m_pos;
        while (m_pos < m_text.size() && kDelimiters.find(m_text[m_pos]) == std::string_view::npos) {
            ++m_pos;
        }
        if (m_pos == start) return false;
        const size_t self = m_out.size();
        NodeRecord record;
        record.name = text::utf8ToGbk(m_text.substr(start, m_pos - start));
        record.parent = parentIndex;
        m_out.push_back(record);
        bool hasChildren = false;
        if (accept('(')) {
            hasChildren = true;
            if (!parseList(static_cast<int>(self) + 1) || !accept(')')) return false;
        }
        m_out[self].icon = kind >= 0 ? kind : implicitKind(hasChildren);
        return true;
    }

    bool accept(char c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    std::string_view m_text;
    std::vector<NodeRecord>& m_out;
    size_t m_pos = 0;
};

void printBranch(const NodeTree& tree, int index, std::string& out) {
    const int kind = tree.picture(index);
    if (kind != implicitKind(tree.hasChildren(index))) {
        const bool known = kind >= 0 && kind < static_cast<int>(kPrefixes.size());
        out += known ? kPrefixes[static_cast<size_t>(kind)] : '?';
        out += ':';
    }
    out += text::gbkToUtf8(tree.text(index));
    if (!tree.hasChildren(index)) return;
    out += '(';
    const int end = tree.branchEnd(index);
    for (int child = index + 1; child < end; child = tree.branchEnd(child)) {
        if (child != index + 1) out += ',';
        printBranch(tree, child, out);
    }
    out += ')';
}

}  // namespace

bool TreeNotation::parse(const std::string& notation, std::vector<NodeRecord>& records) {
    records.clear();
    return Parser(notation, records).parseAll();
}

bool TreeNotation::writeStore(const std::string& storePath, const std::string& notation) {
    std::vector<NodeRecord> records;
    if (!parse(notation, records)) return false;
    SnippetStore store(storePath);
    NodeTree tree;
    if (!store.CreateStore() || store.OpenStore(tree) != RecordFile::OpenResult::Opened)
        return false;
    bool ok = true;
    for (const NodeRecord& r : records) ok = ok && store.addNode(r) != 0;
    store.close();
    return ok;
}

std::string TreeNotation::print(const NodeTree& tree) {
    std::string out;
    if (tree.count() == 0) return out;
    const int end = tree.branchEnd(0);
    for (int child = 1; child < end; child = tree.branchEnd(child)) {
        if (child != 1) out += ',';
        printBranch(tree, child, out);
    }
    return out;
}

}  // namespace tavrine::testing
