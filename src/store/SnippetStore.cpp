#include "store/SnippetStore.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/WorkBeat.h"
#include "store/PlaceOrder.h"
#include "store/SiblingKeys.h"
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

// Every live record's parent is a live record, the root or the top level, every one hangs from
// these (no cycle) and its kind is one of the eight: the tree of an unsettled store, which its
// places hold ("上级" is a creation-time index there).
bool hasPlaceStructure(const RecordFile& records) {
    for (int k = 1; k <= records.recordCount(); ++k) {
        if (records.isDeleted(k)) continue;
        const std::optional<std::int64_t> kind = records.integerAt(k, field::Icon);
        if (!kind || *kind < 0 || *kind >= kNodeKindCount) return false;
    }
    return preOrderOfPlaces(records).has_value();
}

bool hasTreeStructure(const RecordFile& records) {
    return records.isUnsettled() ? hasPlaceStructure(records) : hasNodeStructure(records);
}

// The place-parent of the children of tree item `parent`.
std::int64_t parentIdOf(const RecordFile& records, const tree::NodeTree& tree, int parent) {
    if (parent == 0) return RecordFile::kRootParent;
    if (parent < 0) return RecordFile::kTopLevelParent;
    return records.idOf(tree.value(parent));
}

// From the first item that does not hold its own record with its own "上级" on, a save is needed
// before the store holds this tree.
int firstUnstored(const RecordFile& records, const tree::NodeTree& tree) {
    for (int i = 1; i < tree.count(); ++i) {
        if (tree.value(i) != i || records.integerAt(i, field::Parent) != tree.parent(i)) return i;
    }
    return tree.count();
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

RecordFile::OpenResult SnippetStore::OpenStore(tree::NodeTree& tree, RecordFile::Access access,
                                               OpenOptions options) {
    close();
    const bool writable = access == RecordFile::Access::ReadWrite;
    // Only a store that this program closed cleanly, and that nobody changed since, is opened
    // without walking it whole; its seal goes before anything can write, so that a run that is
    // stopped leaves none.
    const std::int64_t now = std::time(nullptr);
    const std::optional<SealFacts> seal = writable ? validSeal(m_path) : std::nullopt;
    const bool fullCheck = !seal || !mayTrustSeal(*seal, now);
    if (writable) removeSeal(m_path);
    // A record file of another layout is not a snippet store; it is refused before anything in
    // it could change.
    const auto result = m_records.open(m_path, hasNodeRecordFields, hasTreeStructure, access,
                                       RecordFile::OpenChecks{fullCheck});
    if (result != RecordFile::OpenResult::Opened) return result;
    m_sealable = writable;
    m_sealFacts = fullCheck ? SealFacts{now, 0} : SealFacts{seal->checkedAt, seal->opensSince + 1};
    if (writable && !m_records.hasPlaces() && !migrate()) {
        platform::logFailure("升级数据库", m_records.lastError());
        m_records.close();
        return RecordFile::OpenResult::NotWritable;
    }
    if (writable && !m_records.isUnsettled()) m_records.purge();
    // The open's check has walked the tree already; should the load still fail, nothing is
    // settled from it.
    if (!LoadTree(tree)) {
        m_records.close();
        return RecordFile::OpenResult::NotAStore;
    }
    // Another program may have changed the tree without knowing of the places; a store that the
    // seal vouches for is as this program's settle left it, places right.
    if (writable && fullCheck && !m_records.isUnsettled() && !repairPlaces(tree))
        platform::logFailure("修复节点位置", m_records.lastError());
    // The last run did not get to its settle: it is made up for now, so that the file is at rest
    // again. A failure leaves the mark, and the next settle tries again.
    if (writable && options.settle && m_records.isUnsettled() && SaveTreeStructure(tree).empty())
        platform::logFailure("整理数据库结构", m_records.lastError());
    return result;
}

void SnippetStore::close() {
    const bool seal = m_sealable && m_records.isOpen() && !m_records.isUnsettled();
    m_records.close();
    m_sealable = false;
    if (seal) writeSeal(m_path, m_sealFacts);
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
    std::optional<std::vector<PlacedNode>> order;
    if (m_records.isUnsettled()) {
        order = preOrderOfPlaces(m_records);
        // Places that make no tree build none: the tree stays as it was rather than become a
        // tree that a settle would then write over the records.
        if (!order) {
            platform::logFailure("载入节点树", "节点位置不构成树");
            return false;
        }
    }
    tree::NodeTreeBatch batch(tree);
    tree.clear();
    tree.reserve(m_records.recordCount() + 1);
    if (order) {
        loadFromPlaces(tree, *order);
    } else {
        loadInRecordOrder(tree);
    }
    // What the load put in is where the file has it already.
    tree.takePlaceChanges();
    return true;
}

void SnippetStore::loadInRecordOrder(tree::NodeTree& tree) {
    const int n = m_records.recordCount();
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
        if (k % kBeatEvery == 0)
            platform::beat(static_cast<std::size_t>(k), static_cast<std::size_t>(n));
    }
    tree.setExpanded(0, true);
    for (int index : toExpand) tree.setExpanded(index, true);
    tree.markUnchangedBefore(stored);
}

void SnippetStore::loadFromPlaces(tree::NodeTree& tree, const std::vector<PlacedNode>& order) {
    tree.appendItem(1, rootItemText(), 0, 0, 0, true);
    for (size_t k = 0; k < order.size(); ++k) {
        const int recno = order[k].recno;
        const int icon = static_cast<int>(m_records.integerAt(recno, field::Icon).value_or(0));
        tree.appendItem(order[k].level,
                        m_records.textAt(recno, field::Name).value_or(std::string()), icon, icon,
                        recno, m_records.logicalAt(recno, field::Expanded).value_or(false));
        if ((k + 1) % kBeatEvery == 0) platform::beat(k + 1, order.size());
    }
    tree.markUnchangedBefore(firstUnstored(m_records, tree));
}

// A store of version 1 gets its places from the tree its record order gives, purged first as
// every open purges, all in one commit.
bool SnippetStore::migrate() {
    RecordFile::Transaction transaction(m_records);
    tree::NodeTree loaded;
    if (m_records.purge() && LoadTree(loaded) && m_records.addPlaces() && repairPlaces(loaded))
        return transaction.commit();
    transaction.rollback();
    return false;
}

bool SnippetStore::repairPlaces(const tree::NodeTree& tree) {
    if (!m_records.hasPlaces()) return true;
    // By parent index + 1 (the top level at 0): whether its children's places are wrong, the last
    // key seen among them, and the next fresh row.
    const auto slots = static_cast<size_t>(tree.count()) + 1;
    std::vector<bool> wrong(slots, false);
    std::vector<std::optional<std::int64_t>> lastKey(slots);
    for (int i = 1; i < tree.count(); ++i) {
        const size_t slot = static_cast<size_t>(tree.parent(i) + 1);
        const RecordFile::Place place = placeOfItem(tree, i);
        if (place.parentId != parentIdOf(m_records, tree, tree.parent(i)) ||
            (lastKey[slot] && place.key <= *lastKey[slot]))
            wrong[slot] = true;
        lastKey[slot] = place.key;
    }
    std::vector<int> nextRow(slots, 0);
    std::vector<std::pair<int, RecordFile::Place>> places;
    for (int i = 1; i < tree.count(); ++i) {
        const size_t slot = static_cast<size_t>(tree.parent(i) + 1);
        if (!wrong[slot]) continue;
        const RecordFile::Place fresh{parentIdOf(m_records, tree, tree.parent(i)),
                                      kKeyGap * ++nextRow[slot]};
        if (placeOfItem(tree, i) != fresh) places.push_back({tree.value(i), fresh});
    }
    return m_records.setPlaces(places);
}

std::vector<int> SnippetStore::SaveTreeStructure(tree::NodeTree& tree) {
    if (!m_records.isOpen()) return {};
    RecordFile::Transaction transaction(m_records);
    if (!SavePlaces(tree)) {
        transaction.rollback();
        return {};
    }
    const int n = m_records.recordCount();
    // The items before the first change hold their records, in order, with their parents; the
    // records marked deleted lie behind them.
    const int first = std::max(1, tree.changedFrom());
    if (!m_records.isUnsettled() && first >= tree.count() && !m_records.hasMarkedRecords()) {
        std::vector<int> same(static_cast<size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) same[k] = k;
        return transaction.commit() ? same : std::vector<int>{};
    }
    std::vector<int> order;
    std::vector<FieldValue> parents;
    order.reserve(static_cast<size_t>(std::max(0, tree.count() - first)));
    parents.reserve(order.capacity());
    for (int i = first; i < tree.count(); ++i) {
        order.push_back(tree.value(i));
        parents.emplace_back(std::int64_t{tree.parent(i)});
    }
    std::vector<int> oldToNew = m_records.renumberFrom(first, order, field::Parent, parents);
    if (oldToNew.empty() || !m_records.purge() || !m_records.clearUnsettled()) {
        transaction.rollback();
        return {};
    }
    // The items keep their old record numbers unless the file really holds the new ones.
    if (!transaction.commit()) return {};
    const int live = tree.count() - 1;
    for (int& recno : oldToNew)
        if (recno > live) recno = 0;  // purged
    for (int i = first; i < tree.count(); ++i) tree.setValue(i, i);
    tree.markUnchangedBefore(tree.count());
    return oldToNew;
}

bool SnippetStore::SavePlaces(tree::NodeTree& tree) {
    if (!m_records.isOpen()) return false;
    const std::vector<std::uint32_t> ids = tree.takePlaceChanges();
    // A file without places (opened read-only before its migration) is settled by every save.
    if (!m_records.hasPlaces()) return true;
    std::unordered_set<int> changed;
    for (std::uint32_t id : ids) {
        const int index = tree.indexOfId(id);
        if (index > 0) changed.insert(index);
    }
    RecordFile::Transaction transaction(m_records);
    std::unordered_set<int> placed;
    for (int index : changed) {
        if (!placed.contains(index) && !placeRun(tree, index, changed, placed)) {
            transaction.rollback();
            return false;
        }
    }
    const bool structureChanged = !changed.empty() || tree.changedFrom() < tree.count();
    if (structureChanged && !m_records.markUnsettled()) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

// Gives the run of adjacent changed siblings around `index` keys between its unchanged
// neighbours' and writes those that are not in place already. A sibling whose stored parent is
// not its parent is taken for changed too.
bool SnippetStore::placeRun(const tree::NodeTree& tree, int index,
                            const std::unordered_set<int>& changed,
                            std::unordered_set<int>& placed) {
    const int parent = tree.parent(index);
    const std::int64_t parentId = parentIdOf(m_records, tree, parent);
    // The root item is the top level's first row and has no record.
    const int firstRow = parent < 0 ? 1 : 0;
    const int rows = tree.childCount(parent);
    const auto placeAt = [&](int row) { return placeOfItem(tree, tree.child(parent, row)); };
    const auto keeps = [&](int row) {
        const int item = tree.child(parent, row);
        return !changed.contains(item) && placeAt(row).parentId == parentId;
    };
    int begin = tree.row(index), end = begin + 1;
    while (begin > firstRow && !keeps(begin - 1)) --begin;
    while (end < rows && !keeps(end)) ++end;
    for (int row = begin; row < end; ++row) placed.insert(tree.child(parent, row));
    const std::optional<std::int64_t> lo =
        begin > firstRow ? std::optional(placeAt(begin - 1).key) : std::nullopt;
    const std::optional<std::int64_t> hi =
        end < rows ? std::optional(placeAt(end).key) : std::nullopt;
    if (isInPlace(tree, parent, parentId, begin, end, lo, hi)) return true;

    // The keys of the siblings that stay, the run to go before the `at`-th of them.
    std::vector<int> kept;
    std::vector<std::int64_t> keys;
    int at = 0;
    if (auto fitted = keysBetween(lo, hi, end - begin)) {
        keys = std::move(*fitted);
    } else {
        for (int row = firstRow; row < rows; ++row) {
            if (row >= begin && row < end) continue;
            if (!keeps(row)) continue;
            if (row < begin) ++at;
            kept.push_back(tree.child(parent, row));
            keys.push_back(placeAt(row).key);
        }
    }
    std::vector<int> items;  // the items that take `keys`, in order
    if (kept.empty() && keys.size() == static_cast<size_t>(end - begin)) {
        for (int row = begin; row < end; ++row) items.push_back(tree.child(parent, row));
    } else {
        const KeyedRun run = keyRun(keys, at, end - begin);
        for (int k = run.first; k < at; ++k) items.push_back(kept[k]);
        for (int row = begin; row < end; ++row) items.push_back(tree.child(parent, row));
        for (int k = at; k < run.last; ++k) items.push_back(kept[k]);
        keys = run.keys;
    }
    std::vector<std::pair<int, RecordFile::Place>> places;
    places.reserve(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        places.push_back({tree.value(items[k]), {parentId, keys[k]}});
    return m_records.setPlaces(places);
}

// Whether the rows [begin, end) of `parent`'s children hold `parentId` and keys that rise
// strictly between `lo` and `hi`, as a branch moved back where it was does.
bool SnippetStore::isInPlace(const tree::NodeTree& tree, int parent, std::int64_t parentId,
                             int begin, int end, std::optional<std::int64_t> lo,
                             std::optional<std::int64_t> hi) const {
    // Keys are dealt from above 0: a new record's 0 is no place yet.
    std::int64_t previous = lo.value_or(0);
    for (int row = begin; row < end; ++row) {
        const RecordFile::Place place = placeOfItem(tree, tree.child(parent, row));
        if (place.parentId != parentId || place.key <= previous) return false;
        previous = place.key;
    }
    return !hi || previous < *hi;
}

int SnippetStore::addNode(const NodeRecord& r) {
    return m_records
        .addRecord(
            {r.name, std::int64_t{r.parent}, std::int64_t{r.icon}, r.code, r.expanded, r.remark})
        .value_or(0);
}

}  // namespace tavrine::store
