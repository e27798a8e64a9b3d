#include "state/TreePatch.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/NodeRecord.h"
#include "tree/ItemSnapshot.h"

namespace tavrine::state {
namespace {

using store::RecordFile;

// Siblings stand in the order of their places' keys, twins in the order of their records' ids.
struct SiblingOrder {
    std::int64_t key = 0;
    std::int64_t id = 0;
    auto operator<=>(const SiblingOrder&) const = default;
};

class Patch {
  public:
    Patch(tree::NodeTree& tree, const RecordFile& records) : m_tree(tree), m_records(records) {}

    bool run(std::span<const int> touched) {
        // Without places the records say nothing the patch could follow.
        if (!m_records.hasPlaces()) return false;
        if (touched.size() * 4 > static_cast<std::size_t>(m_records.recordCount())) return false;
        if (!removeGone(touched)) return false;
        std::vector<int> arrived, stayed;
        for (int recno : touched) {
            if (!isLive(recno)) continue;
            (m_tree.indexOfValue(recno) < 0 ? arrived : stayed).push_back(recno);
        }
        if (!addArrived(arrived)) return false;
        for (int recno : stayed)
            if (!moveIntoPlace(recno)) return false;
        for (int recno : stayed) followRecord(recno);
        // An arrived branch stands as its keys order it; only its top meets other items.
        for (const std::vector<int>* checked : {&stayed, &m_arrivedTops})
            for (int recno : *checked)
                if (!standsInPlace(recno)) return false;
        // The file holds these places already: the next save has nothing of them to store.
        m_tree.takePlaceChanges();
        return true;
    }

  private:
    using Children = std::unordered_map<int, std::vector<int>>;

    bool isLive(int recno) const {
        return m_records.hasRecord(recno) && !m_records.isDeleted(recno);
    }

    SiblingOrder orderOf(int recno) const {
        return {m_records.placeOf(recno).value_or(RecordFile::Place{}).key, m_records.idOf(recno)};
    }
    SiblingOrder orderAt(int index) const { return orderOf(m_tree.value(index)); }

    // The index of the item that record `recno`'s place names as its parent: the root item, −1
    // for the top level; nothing when no item holds the parent's record.
    std::optional<int> parentIndexOf(int recno) const {
        const std::int64_t parentId =
            m_records.placeOf(recno).value_or(RecordFile::Place{}).parentId;
        if (parentId == RecordFile::kRootParent) return 0;
        if (parentId == RecordFile::kTopLevelParent) return -1;
        const int parentRecno = recnoOf(parentId);
        const int index = parentRecno > 0 ? m_tree.indexOfValue(parentRecno) : -1;
        if (index <= 0) return std::nullopt;
        return index;
    }

    // Numbers do not change while the patch runs, and the touched rows share few parents.
    int recnoOf(std::int64_t id) const {
        const auto [at, added] = m_recnoOfId.try_emplace(id, 0);
        if (added) at->second = m_records.recnoOf(id);
        return at->second;
    }

    // The root item stands first at the top level, before every record's item.
    static int firstRow(int parent) { return parent < 0 ? 1 : 0; }

    // The row among the children of `parent` at which an item of `order` belongs, counted without
    // the child at `skippedRow` (−1: none), the item itself when it moves among its siblings.
    int rowFor(int parent, const SiblingOrder& order, int skippedRow) const {
        int lo = firstRow(parent);
        int hi = m_tree.childCount(parent) - (skippedRow >= 0 ? 1 : 0);
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int actual = skippedRow >= 0 && mid >= skippedRow ? mid + 1 : mid;
            if (orderAt(m_tree.child(parent, actual)) < order) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // The items of the records that are gone from the file or marked deleted go, each branch at
    // once from its top; a branch that would take a live record's item along is no such branch.
    bool removeGone(std::span<const int> touched) {
        std::vector<std::pair<int, std::uint32_t>> gone;  // index, id
        for (int recno : touched) {
            if (isLive(recno)) continue;
            const int index = m_tree.indexOfValue(recno);
            if (index > 0) gone.emplace_back(index, m_tree.idOf(index));
        }
        std::sort(gone.begin(), gone.end());
        for (const auto& [indexBefore, id] : gone) {
            const int index = m_tree.indexOfId(id);
            if (index < 0) continue;  // gone with its ancestor
            for (int i = index; i < m_tree.branchEnd(index); ++i)
                if (isLive(m_tree.value(i))) return false;
            m_tree.removeItem(index);
        }
        return true;
    }

    tree::ItemSnapshot snapshotOf(int recno, int level) const {
        const int icon =
            static_cast<int>(m_records.integerAt(recno, store::field::Icon).value_or(0));
        return {m_records.textAt(recno, store::field::Name).value_or(std::string()),
                icon,
                icon,
                recno,
                level,
                m_records.logicalAt(recno, store::field::Expanded).value_or(false)};
    }

    // The branch of `top` among the arrived records, in pre-order.
    std::vector<tree::ItemSnapshot> branchOf(int top, const Children& children) const {
        std::vector<tree::ItemSnapshot> items;
        std::vector<std::pair<int, int>> pending{{top, 1}};  // recno, level
        while (!pending.empty()) {
            const auto [recno, level] = pending.back();
            pending.pop_back();
            items.push_back(snapshotOf(recno, level));
            const auto found = children.find(recno);
            if (found == children.end()) continue;
            for (auto child = found->second.rbegin(); child != found->second.rend(); ++child)
                pending.emplace_back(*child, level + 1);
        }
        return items;
    }

    // Records without an item get one: each branch of them whose top's parent has an item goes
    // in with one insertion, in its place among that item's children.
    bool addArrived(const std::vector<int>& arrived) {
        if (arrived.empty()) return true;
        std::unordered_map<std::int64_t, int> recnoOfId;
        for (int recno : arrived) recnoOfId.emplace(m_records.idOf(recno), recno);
        Children children;
        std::vector<int> tops;
        for (int recno : arrived) {
            const auto parent =
                recnoOfId.find(m_records.placeOf(recno).value_or(RecordFile::Place{}).parentId);
            if (parent == recnoOfId.end()) {
                tops.push_back(recno);
            } else {
                children[parent->second].push_back(recno);
            }
        }
        for (auto& [parent, rows] : children) {
            std::sort(rows.begin(), rows.end(),
                      [&](int a, int b) { return orderOf(a) < orderOf(b); });
        }
        std::size_t added = 0;
        m_arrivedTops = tops;
        for (int top : tops) {
            const std::optional<int> parent = parentIndexOf(top);
            if (!parent) return false;
            const std::vector<tree::ItemSnapshot> branch = branchOf(top, children);
            const int row = rowFor(*parent, orderOf(top), -1);
            const int at = row < m_tree.childCount(*parent) ? m_tree.child(*parent, row)
                           : *parent < 0                    ? m_tree.count()
                                                            : m_tree.branchEnd(*parent);
            const int level = *parent < 0 ? 1 : m_tree.level(*parent) + 1;
            const int before = m_tree.count();
            m_tree.insertItems(at, level, branch);
            if (m_tree.count() != before + static_cast<int>(branch.size())) return false;
            added += branch.size();
        }
        // Records whose parents form a ring, or lie under no item, were left out.
        return added == arrived.size();
    }

    // Whether the item of record `recno` stands under the item its place names, between the
    // siblings its key puts it between.
    bool standsInPlace(int recno) const {
        const int index = m_tree.indexOfValue(recno);
        const std::optional<int> parent = parentIndexOf(recno);
        if (index <= 0 || !parent || m_tree.parent(index) != *parent) return false;
        const int row = m_tree.row(index);
        if (row < firstRow(*parent)) return false;
        const SiblingOrder order = orderOf(recno);
        if (row > firstRow(*parent) && !(orderAt(m_tree.child(*parent, row - 1)) < order))
            return false;
        return row + 1 >= m_tree.childCount(*parent) ||
               order < orderAt(m_tree.child(*parent, row + 1));
    }

    bool moveIntoPlace(int recno) {
        if (standsInPlace(recno)) return true;
        const int index = m_tree.indexOfValue(recno);
        const std::optional<int> parent = parentIndexOf(recno);
        if (!parent) return false;
        const int skippedRow = m_tree.parent(index) == *parent ? m_tree.row(index) : -1;
        return m_tree.moveBranch(index, *parent, rowFor(*parent, orderOf(recno), skippedRow)) >= 0;
    }

    void followRecord(int recno) {
        const int index = m_tree.indexOfValue(recno);
        const tree::ItemSnapshot now = snapshotOf(recno, 0);
        if (m_tree.textView(index) != now.text) m_tree.setText(index, now.text);
        if (m_tree.picture(index) != now.picture || m_tree.selectedPicture(index) != now.picture)
            m_tree.setPicture(index, now.picture, now.selectedPicture);
        m_tree.setExpanded(index, now.expanded);
    }

    tree::NodeTree& m_tree;
    const RecordFile& m_records;
    mutable std::unordered_map<std::int64_t, int> m_recnoOfId;
    std::vector<int> m_arrivedTops;
};

}  // namespace

bool patchTree(tree::NodeTree& tree, const store::RecordFile& records,
               std::span<const int> touched) {
    return Patch(tree, records).run(touched);
}

}  // namespace tavrine::state
