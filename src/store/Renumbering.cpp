#include <sqlite3.h>

#include <algorithm>

#include "platform/WorkBeat.h"
#include "store/RecordFile.h"
#include "store/Schema.h"
#include "store/Statement.h"

// Renumbering the records of a record file: a new order given by the caller, the purge of the
// records marked deleted, and the batched updates both write with.
namespace tavrine::store {
namespace {

// Records changed by one statement when many are renumbered; one statement per record takes
// about a third longer in all.
constexpr int kRowsPerUpdate = 100;

}  // namespace

// Updates up to kRowsPerUpdate rows, each matched by id to a row of the bound list; list rows
// left unbound are NULL and match nothing.
SqlStatement& RecordFile::rowsUpdateStatement(bool setRecno, int fieldNo) {
    auto& stmt = m_stmts->updateRows[{setRecno, fieldNo}];
    if (stmt) return stmt;
    std::string columns = "id", marks = "?", sets;
    if (setRecno) {
        columns += ", recno";
        marks += ", ?";
        sets = "recno = v.recno";
    }
    if (fieldNo > 0) {
        columns += ", value";
        marks += ", ?";
        sets +=
            (sets.empty() ? "" : ", ") + sqlIdentifier(m_fields[fieldNo - 1].name) + " = v.value";
    }
    std::string list;
    for (int k = 0; k < kRowsPerUpdate; ++k) list += (k ? ", (" : "(") + marks + ")";
    stmt = SqlStatement(m_db, "WITH v(" + columns + ") AS (VALUES " + list + ") UPDATE rows SET " +
                                  sets + " FROM v WHERE rows.id = v.id");
    return stmt;
}

// Writes the new numbers (when `setRecno`) and values of field `fieldNo` (when not 0) of
// `changes`, a batch of rows per statement, in id order: the rows are then found one after
// another in the table. In the order of their numbers, in a store whose records were added all
// over the tree, every write goes to another part of it, which takes about twice as long.
bool RecordFile::storeRows(const std::vector<RowChange>& changes, bool setRecno, int fieldNo) {
    if (changes.empty()) return true;
    SqlStatement& stmt = rowsUpdateStatement(setRecno, fieldNo);
    if (!stmt) return sqliteFailed("重新编号");
    const std::vector<const RowChange*> inIdOrder = byId(changes);
    for (size_t first = 0; first < inIdOrder.size(); first += kRowsPerUpdate) {
        const size_t end = std::min(inIdOrder.size(), first + kRowsPerUpdate);
        int param = 1;
        for (size_t k = first; k < end; ++k) {
            const RowChange& change = *inIdOrder[k];
            stmt.bindInt(param++, change.id);
            if (setRecno) stmt.bindInt(param++, change.recno);
            if (fieldNo > 0) stmt.bind(param++, change.value);
        }
        if (!stmt.run()) return sqliteFailed("重新编号");
        if (!changedRows(static_cast<std::int64_t>(end - first), "重新编号")) return false;
        platform::beat(end, inIdOrder.size());
    }
    return true;
}

// Writes the places of `places` (record number, place), a batch of rows per statement in id
// order, as storeRows does.
bool RecordFile::storePlaces(std::span<const std::pair<int, Place>> places) {
    SqlStatement& stmt = m_stmts->updatePlaces;
    if (!stmt) {
        std::string list;
        for (int k = 0; k < kRowsPerUpdate; ++k) list += k ? ", (?, ?, ?)" : "(?, ?, ?)";
        stmt = SqlStatement(m_db, "WITH v(id, parent, key) AS (VALUES " + list +
                                      ") UPDATE rows SET parent_id = v.parent, sibling_key = v.key"
                                      " FROM v WHERE rows.id = v.id");
    }
    if (!stmt) return sqliteFailed("保存节点位置");
    std::vector<std::pair<std::int64_t, Place>> inIdOrder;
    inIdOrder.reserve(places.size());
    for (const auto& [recno, place] : places) inIdOrder.emplace_back(m_rows[recno - 1].id, place);
    std::sort(inIdOrder.begin(), inIdOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t first = 0; first < inIdOrder.size(); first += kRowsPerUpdate) {
        const size_t end = std::min(inIdOrder.size(), first + kRowsPerUpdate);
        int param = 1;
        for (size_t k = first; k < end; ++k) {
            stmt.bindInt(param++, inIdOrder[k].first);
            stmt.bindInt(param++, inIdOrder[k].second.parentId);
            stmt.bindInt(param++, inIdOrder[k].second.key);
        }
        if (!stmt.run()) return sqliteFailed("保存节点位置");
        // Two places for one record would change one row only.
        if (!changedRows(static_cast<std::int64_t>(end - first), "保存节点位置")) return false;
        platform::beat(end, inIdOrder.size());
    }
    return true;
}

// Marks the rows of `recnos` deleted, a batch per statement.
bool RecordFile::storeDeletedMarks(std::span<const int> recnos) {
    SqlStatement& stmt = m_stmts->markDeletedRows;
    if (!stmt) {
        std::string list;
        for (int k = 0; k < kRowsPerUpdate; ++k) list += k ? ", ?" : "?";
        stmt = SqlStatement(m_db, "UPDATE rows SET deleted = 1 WHERE id IN (" + list + ")");
    }
    if (!stmt) return sqliteFailed("标记删除");
    std::vector<std::int64_t> ids;
    ids.reserve(recnos.size());
    for (int recno : recnos) ids.push_back(m_rows[recno - 1].id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (size_t first = 0; first < ids.size(); first += kRowsPerUpdate) {
        const size_t end = std::min(ids.size(), first + kRowsPerUpdate);
        for (size_t k = first; k < end; ++k) stmt.bindInt(static_cast<int>(k - first + 1), ids[k]);
        if (!stmt.run()) return sqliteFailed("标记删除");
        if (!changedRows(static_cast<std::int64_t>(end - first), "标记删除")) return false;
    }
    return true;
}

std::vector<const RecordFile::RowChange*> RecordFile::byId(const std::vector<RowChange>& changes) {
    std::vector<const RowChange*> sorted;
    sorted.reserve(changes.size());
    for (const RowChange& change : changes) sorted.push_back(&change);
    const auto idLess = [](const RowChange* a, const RowChange* b) { return a->id < b->id; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), idLess))
        std::sort(sorted.begin(), sorted.end(), idLess);
    return sorted;
}

bool RecordFile::purge() {
    if (!m_db) return refused("清除已删除的记录", "没有打开的数据库");
    std::vector<int> kept;  // old numbers of the records that stay, in order
    for (int k = 1; k <= recordCount(); ++k)
        if (!m_rows[k - 1].deleted) kept.push_back(k);
    if (static_cast<int>(kept.size()) == recordCount()) return true;
    return commitChange([&] {
        if (!exec("DELETE FROM memos WHERE id IN (SELECT id FROM rows WHERE deleted <> 0)") ||
            !exec("DELETE FROM rows WHERE deleted <> 0")) {
            return sqliteFailed("清除已删除的记录");
        }
        std::vector<RowChange> moved;
        for (size_t k = 0; k < kept.size(); ++k) {
            const int recno = static_cast<int>(k + 1);
            if (kept[k] != recno) moved.push_back({m_rows[kept[k] - 1].id, recno, {}});
        }
        if (!storeRows(moved, true, 0)) return false;
        // The kept rows close up in place, so no second mirror is built.
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k] == static_cast<int>(k + 1)) continue;
            m_rows[k] = std::move(m_rows[kept[k] - 1]);
            indexRow(static_cast<int>(k + 1));
        }
        m_rows.resize(kept.size());
        return true;
    });
}

std::vector<int> RecordFile::renumber(const std::vector<int>& order) {
    return renumberRows(1, order, 0, {});
}

std::vector<int> RecordFile::renumber(const std::vector<int>& order, int fieldNo,
                                      const std::vector<FieldValue>& valuesByNewNumber) {
    return renumberFrom(1, order, fieldNo, valuesByNewNumber);
}

std::vector<int> RecordFile::renumberFrom(int first, const std::vector<int>& order, int fieldNo,
                                          const std::vector<FieldValue>& valuesByNewNumber) {
    const int n = recordCount();
    if (!m_db || !isField(fieldNo) || isMemo(fieldNo) || first < 1 || first > n + 1 ||
        valuesByNewNumber.size() > static_cast<size_t>(n - first + 1)) {
        refused("重新编号", "字段或编号范围无效");
        return {};
    }
    return renumberRows(first, order, fieldNo, valuesByNewNumber);
}

// Old → new numbers for `order` from number `first` on (index 0 unused), the records from `first`
// on that are not listed following in their old order; empty when `order` names a record before
// `first` or past the last, or one twice.
std::vector<int> RecordFile::numbering(int first, const std::vector<int>& order) const {
    const int n = recordCount();
    std::vector<int> oldToNew(static_cast<size_t>(n) + 1, 0);
    for (int old = 1; old < first && old <= n; ++old) oldToNew[old] = old;
    int next = first;
    for (int old : order) {
        if (old < first || old > n || oldToNew[old] != 0) return {};
        oldToNew[old] = next++;
    }
    for (int old = first; old <= n; ++old)
        if (oldToNew[old] == 0) oldToNew[old] = next++;
    return oldToNew;
}

// The renumbering from record `first` on, with field `fieldNo` (0: none) set from `values` by
// new number, each value converted as `write` does; the records before `first` are not looked
// at. A record that keeps its number is written
// only when its value changes, and then without its number, which spares the update of the
// record-number index.
std::vector<int> RecordFile::renumberRows(int first, const std::vector<int>& order, int fieldNo,
                                          const std::vector<FieldValue>& values) {
    if (!m_db) {
        refused("重新编号", "没有打开的数据库");
        return {};
    }
    std::vector<int> oldToNew = numbering(first, order);
    if (oldToNew.empty()) {
        refused("重新编号", "次序中有无效或重复的记录号");
        return {};
    }
    const int n = recordCount();
    const int slot = fieldNo > 0 ? smallSlot(fieldNo) : -1;
    std::vector<RowChange> moved, revalued;
    for (int old = first; old <= n; ++old) {
        const Row& row = m_rows[old - 1];
        const int recno = oldToNew[old];
        const bool hasValue = slot >= 0 && recno - first < static_cast<int>(values.size());
        FieldValue value;
        if (hasValue && !convertForField(m_fields[fieldNo - 1], values[recno - first], value)) {
            refused("重新编号", "值与字段的类型不符");
            return {};
        }
        if (!hasValue && slot >= 0 && recno != old) value = row.small[slot];
        if (recno != old) {
            moved.push_back({row.id, recno, std::move(value)});
        } else if (hasValue && row.small[slot] != value) {
            revalued.push_back({row.id, recno, std::move(value)});
        }
    }
    const bool ok = commitChange([&] {
        if (!storeRows(moved, true, fieldNo) || !storeRows(revalued, false, fieldNo)) return false;
        // The moved records take each other's places; the others stay where they are.
        std::vector<Row> taken;
        taken.reserve(moved.size());
        for (int old = first; old <= n; ++old)
            if (oldToNew[old] != old) taken.push_back(std::move(m_rows[old - 1]));
        for (size_t k = 0; k < moved.size(); ++k) {
            m_rows[moved[k].recno - 1] = std::move(taken[k]);
            indexRow(moved[k].recno);
        }
        for (auto* list : {&moved, &revalued}) {
            if (slot < 0) break;
            for (RowChange& c : *list) m_rows[c.recno - 1].small[slot] = std::move(c.value);
        }
        return true;
    });
    return ok ? oldToNew : std::vector<int>{};
}

}  // namespace tavrine::store
