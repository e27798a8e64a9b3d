#include "store/SnippetStore.h"

#include <algorithm>

#include "platform/WorkBeat.h"
#include "text/Gbk.h"

namespace tavrine::store {

const std::string& rootItemText() {
    static const std::string text = text::utf8ToGbk("易语言代码");
    return text;
}

namespace {

// Loading a record takes microseconds; a beat every thousand is often enough for the eye.
constexpr int kBeatEvery = 1000;

// The six NodeRecord fields, in field-number order.
const std::vector<FieldSpec>& nodeRecordFields() {
    static const std::vector<FieldSpec> fields = {
        {text::utf8ToGbk("名称"), FieldType::Text, kNameWidth},
        {text::utf8ToGbk("上级"), FieldType::Integer, 0},
        {text::utf8ToGbk("图标"), FieldType::Integer, 0},
        {text::utf8ToGbk("代码"), FieldType::Memo, 0},
        {text::utf8ToGbk("展开"), FieldType::Logical, 0},
        {text::utf8ToGbk("备注"), FieldType::Memo, 0},
    };
    return fields;
}

bool hasNodeRecordFields(const std::vector<FieldSpec>& fields) {
    const auto& expected = nodeRecordFields();
    if (fields.size() != expected.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name != expected[i].name || fields[i].type != expected[i].type ||
            fields[i].width != expected[i].width) {
            return false;
        }
    }
    return true;
}

// Every node's parent comes before it in pre-order ("上级" is the tree index of an earlier item,
// or −1 and below for the top level) and its kind is one of the eight; the loader could not build
// the tree of anything else.
bool hasNodeStructure(const RecordFile& records) {
    int index = 0;
    for (int k = 1; k <= records.recordCount(); ++k) {
        if (records.isDeleted(k)) continue;
        ++index;
        const std::optional<std::int64_t> parent = records.integerAt(k, field::Parent);
        const std::optional<std::int64_t> kind = records.integerAt(k, field::Icon);
        if (!parent || !kind || *parent >= index || *kind < 0 || *kind >= kNodeKindCount)
            return false;
    }
    return true;
}

}  // namespace

bool isMostlyFree(const RecordFile::Space& space) {
    constexpr std::int64_t kWorthFreeBytes = std::int64_t{8} << 20;
    return space.free > kWorthFreeBytes && space.free * 4 > space.total;
}

bool SnippetStore::compactIfMostlyFree() {
    return !isMostlyFree(m_records.space()) || m_records.compact();
}

bool SnippetStore::isStoreFile(const std::string& path) {
    return RecordFile::looksLikeStore(path, hasNodeRecordFields);
}

bool SnippetStore::CreateStore(std::string* reason) {
    return RecordFile::create(m_path, nodeRecordFields(), reason);
}

RecordFile::OpenResult SnippetStore::OpenStore(tree::NodeTree& tree, RecordFile::Access access) {
    // A record file of another layout is not a snippet store; it is refused before anything in
    // it could change.
    const auto result = m_records.open(m_path, hasNodeRecordFields, hasNodeStructure, access);
    if (result != RecordFile::OpenResult::Opened) return result;
    if (access == RecordFile::Access::ReadWrite) m_records.purge();
    LoadTree(tree);
    return result;
}

std::optional<NodeRecord> SnippetStore::readNode(int recno) const {
    std::optional<std::string> name = m_records.textAt(recno, field::Name);
    std::optional<std::string> code = m_records.textAt(recno, field::Code);
    std::optional<std::string> remark = m_records.textAt(recno, field::Remark);
    if (!name || !code || !remark) return std::nullopt;
    const std::optional<std::int64_t> parent = m_records.integerAt(recno, field::Parent);
    const std::optional<std::int64_t> icon = m_records.integerAt(recno, field::Icon);
    const std::optional<bool> expanded = m_records.logicalAt(recno, field::Expanded);
    if (!parent || !icon || !expanded) return std::nullopt;
    return NodeRecord{
        std::move(*name), static_cast<int>(*parent), static_cast<int>(*icon), std::move(*code),
        *expanded,        std::move(*remark)};
}

bool SnippetStore::LoadTree(tree::NodeTree& tree) {
    tree::NodeTreeBatch batch(tree);
    tree.clear();
    const int n = m_records.recordCount();
    tree.reserve(n + 1);
    tree.addItem(-1, rootItemText(), 0, 0, 0);
    std::vector<int> toExpand;
    // From the first item that does not hold its own record with its own "上级" (one added
    // before others moves them all) on, a save is needed before the store holds this tree.
    int stored = n + 1;
    for (int k = 1; k <= n; ++k) {
        // Only left by a purge that failed; a save keeps them behind every live record, so
        // skipping them shifts no index that a "上级" names.
        if (m_records.isDeleted(k)) continue;
        // The small fields come from the mirror, which holds them for every record.
        const int parent = static_cast<int>(m_records.integerAt(k, field::Parent).value_or(0));
        const int icon = static_cast<int>(m_records.integerAt(k, field::Icon).value_or(0));
        const int index =
            tree.addItem(parent < tree.count() ? parent : -1,
                         m_records.textAt(k, field::Name).value_or(std::string()), icon, icon, k);
        if (index < stored && (index != k || tree.parent(index) != parent)) stored = index;
        if (m_records.logicalAt(k, field::Expanded).value_or(false)) toExpand.push_back(index);
        if (k % kBeatEvery == 0) platform::beat(static_cast<std::size_t>(k), static_cast<std::size_t>(n));
    }
    tree.setExpanded(0, true);
    for (int index : toExpand) tree.setExpanded(index, true);
    tree.markUnchangedBefore(stored);
    return true;
}

std::vector<int> SnippetStore::SaveTreeStructure(tree::NodeTree& tree) {
    if (!m_records.isOpen()) return {};
    // The items before the first change hold their records, in order, with their parents.
    const int first = std::max(1, tree.changedFrom());
    std::vector<int> order;
    std::vector<FieldValue> parents;
    order.reserve(static_cast<size_t>(std::max(0, tree.count() - first)));
    parents.reserve(order.capacity());
    for (int i = first; i < tree.count(); ++i) {
        order.push_back(tree.value(i));
        parents.emplace_back(std::int64_t{tree.parent(i)});
    }
    std::vector<int> oldToNew = m_records.renumberFrom(first, order, field::Parent, parents);
    // The items keep their old record numbers unless the file really holds the new ones.
    if (oldToNew.empty()) return {};
    for (int i = first; i < tree.count(); ++i) tree.setValue(i, i);
    tree.markUnchangedBefore(tree.count());
    return oldToNew;
}

bool SnippetStore::SavePlaces(tree::NodeTree& tree) {
    tree.takePlaceChanges();
    return m_records.isOpen();
}

int SnippetStore::addNode(const NodeRecord& r) {
    return m_records
        .addRecord(
            {r.name, std::int64_t{r.parent}, std::int64_t{r.icon}, r.code, r.expanded, r.remark})
        .value_or(0);
}

}  // namespace tavrine::store
