/*
 * Keeps a mirror of the rows table in memory, where a record's number is its 1-based position in
 * m_rows, while memo texts stay in the file and are read on demand. Changes to records check their
 * arguments first, then run through commitChange(), which brackets them with begin() and end().
 * Inside, the SQL goes first and the mirror follows once SQLite has accepted it. Transactions nest
 * by a depth count, and only the outermost end() commits or rolls back, reloading the mirror after
 * a rollback. Statements address rows by id, not by number.
 */
#include "store/RecordFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/Schema.h"
#include "store/Statement.h"
#include "text/Gbk.h"

// The record file proper: reads and writes by record number, transactions, the test seams and the
// reasons of failures.
namespace tavrine::store {
namespace {

// A value for a 32-bit integer field: a real is truncated toward zero; false when the value does
// not fit.
bool toInt32(const FieldValue& in, std::int64_t& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (const auto* n = std::get_if<std::int64_t>(&in)) {
        out = *n;
    } else if (const auto* d = std::get_if<double>(&in)) {
        // Truncation comes before the range test, so 2147483647.9 becomes 2147483647 and fits,
        // while 2147483648.0 is refused. The test must stay ahead of the cast, because casting a
        // double that is out of range is undefined.
        const double t = std::trunc(*d);
        if (!(t >= lo && t <= hi)) return false;  // also NaN
        out = static_cast<std::int64_t>(t);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

}  // namespace

RecordFile::RecordFile() = default;
// Destroying the object closes the file, and on a claimed file close() rolls back a transaction
// still open, so uncommitted changes are lost.
RecordFile::~RecordFile() {
    close();
}

void RecordFile::failCommitsForTesting(bool fail) {
    if (!m_db) return;
    // A commit hook that answers non-zero turns the COMMIT into a ROLLBACK.
    int (*refuse)(void*) = [](void*) { return 1; };
    // The hook stays until this is called with false or the file is closed. A refused COMMIT sends
    // end() down its rollback and reload path.
    sqlite3_commit_hook(m_db, fail ? refuse : nullptr, nullptr);
}

void RecordFile::failWritesForTesting(bool fail) {
    if (!m_db) return;
    // Setting an authorizer makes every prepared statement prepare again under it, so the kept
    // statements are refused too.
    int (*refuse)(void*, int, const char*, const char*, const char*, const char*) =
        [](void*, int action, const char*, const char*, const char*, const char*) {
            // Only row writes are denied. Reads and BEGIN still work, so a change fails inside its
            // transaction, and the reload that follows can still read the rows.
            const bool writes =
                action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
            return writes ? SQLITE_DENY : SQLITE_OK;
        };
    sqlite3_set_authorizer(m_db, fail ? refuse : nullptr, nullptr);
}

void RecordFile::watchRowWritesForTesting(
    std::function<void(const std::string&, std::int64_t)> watch) {
    if (!m_db) return;
    m_rowWatch = std::move(watch);
    // SQLite takes a plain function pointer, so the object travels as the context argument and
    // must stay at its address while the hook is set. An empty watch removes the hook, since
    // calling an empty std::function would throw.
    void (*report)(void*, int, const char*, const char*, sqlite3_int64) =
        [](void* self, int, const char*, const char* table, sqlite3_int64 id) {
            static_cast<RecordFile*>(self)->m_rowWatch(table, id);
        };
    sqlite3_update_hook(m_db, m_rowWatch ? report : nullptr, this);
}

// Sets no reason on failure. The caller names the operation through sqliteFailed(), before another
// call on the connection replaces SQLite's message.
bool RecordFile::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool RecordFile::sqliteFailed(std::string_view operation) const {
    return refused(operation, m_db ? sqlite3_errmsg(m_db) : "没有打开的数据库");
}

// The result is false on every path, so that a caller can record the reason and fail in one return
// statement.
bool RecordFile::refused(std::string_view operation, std::string_view why) const {
    m_lastError = std::string(operation) + ": " + std::string(why);
    return false;
}

// An UPDATE that matches no row still succeeds in SQLite, so the count is what reveals a vanished
// record. It belongs to the latest write on the connection, so this must directly follow the
// statement it checks.
bool RecordFile::changedRows(std::int64_t count, std::string_view operation) const {
    return sqlite3_changes64(m_db) == count || refused(operation, "记录已不在文件中");
}

// Memo fields have slot -1 and the others count up from 0: fields Text, Memo, Integer get slots 0,
// -1, 1, so field 3 is small[1]. The field number is not checked here; callers pass it through
// isField() or an equal range test first.
bool RecordFile::isMemo(int fieldNo) const {
    return m_slotOfField[fieldNo - 1] < 0;
}
int RecordFile::smallSlot(int fieldNo) const {
    return m_slotOfField[fieldNo - 1];
}

bool RecordFile::isField(int fieldNo) const {
    return fieldNo >= 1 && fieldNo <= static_cast<int>(m_fields.size());
}

// Gives nothing for an unknown record or field, and also for a memo that could not be read, in
// which case readMemo() has recorded the reason.
std::optional<FieldValue> RecordFile::valueAt(int recno, int fieldNo) const {
    if (!hasRecord(recno) || !isField(fieldNo)) return std::nullopt;
    const Row& row = m_rows[recno - 1];
    if (!isMemo(fieldNo)) return row.small[smallSlot(fieldNo)];
    std::optional<std::string> memo = readMemo(row, fieldNo);
    if (!memo) return std::nullopt;
    return FieldValue(std::move(*memo));
}

namespace {

// Nothing is converted: an integer asked for as text gives nothing, just as a missing value does.
template <class T>
std::optional<T> valueAs(std::optional<FieldValue> value) {
    T* typed = value ? std::get_if<T>(&*value) : nullptr;
    return typed ? std::optional<T>(std::move(*typed)) : std::nullopt;
}

}  // namespace

std::optional<std::string> RecordFile::textAt(int recno, int fieldNo) const {
    return valueAs<std::string>(valueAt(recno, fieldNo));
}

std::optional<std::int64_t> RecordFile::integerAt(int recno, int fieldNo) const {
    return valueAs<std::int64_t>(valueAt(recno, fieldNo));
}

std::optional<bool> RecordFile::logicalAt(int recno, int fieldNo) const {
    return valueAs<bool>(valueAt(recno, fieldNo));
}

std::optional<std::string> RecordFile::readMemo(const Row& row, int fieldNo) const {
    // Each memo field gets its own statement, prepared at its first read and kept for later ones.
    auto& stmt = m_stmts->selectMemo[fieldNo];
    if (!stmt)
        stmt = SqlStatement(m_db, "SELECT " + sqlIdentifier(m_fields[fieldNo - 1].name) +
                                      " FROM memos WHERE id = ?");
    if (!stmt) {
        sqliteFailed("读取备注");
        return std::nullopt;
    }
    stmt.bindInt(1, row.id);
    // No row is a record whose memo row a file opened read-only lacks: empty, as claim makes it.
    std::optional<std::string> value;
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) value = columnText(stmt.get(), 0);
    if (rc == SQLITE_DONE) value = std::string();
    if (!value) sqliteFailed("读取备注");
    // A statement left on its row would still count as running, and VACUUM in compact() refuses to
    // work beside one.
    sqlite3_reset(stmt.get());
    return value;
}

bool RecordFile::scanMemo(int fieldNo, int first,
                          const std::function<bool(int, const std::string&)>& visit) const {
    // When numbers were corrected only in memory, the recno column disagrees with the mirror and a
    // scan by it would report wrong records, so the caller gets false. These refusals record no
    // reason.
    if (!m_db || m_numbersOnlyInMemory || fieldNo < 1 ||
        fieldNo > static_cast<int>(m_fields.size()) || !isMemo(fieldNo))
        return false;
    // The join skips records that have no memo row, while records marked deleted are visited like
    // the others.
    SqlStatement s(m_db, "SELECT r.recno, m." + sqlIdentifier(m_fields[fieldNo - 1].name) +
                             " FROM rows r JOIN memos m ON m.id = r.id WHERE r.recno >= ?"
                             " ORDER BY r.recno");
    if (!s) return sqliteFailed("读取备注");
    s.bindInt(1, first);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        // A visitor that answers false ends the scan early, which still counts as success.
        if (!visit(sqlite3_column_int(s.get(), 0), columnText(s.get(), 1))) return true;
    }
    return rc == SQLITE_DONE || sqliteFailed("读取备注");
}

// `out` is written only on success. Apart from reals going into integer fields, the value must
// already have the field's type: the integer 1 is refused for a logical field. Text is fitted to
// the field's width rather than refused for its length.
bool RecordFile::convertForField(const FieldSpec& field, const FieldValue& in, FieldValue& out) {
    switch (field.type) {
        case FieldType::Integer: {
            std::int64_t n = 0;
            if (!toInt32(in, n)) return false;
            out = n;
            return true;
        }
        case FieldType::Logical:
            if (!std::holds_alternative<bool>(in)) return false;
            out = in;
            return true;
        case FieldType::Text:
            if (const auto* s = std::get_if<std::string>(&in)) {
                out = text::cutToBytes(*s, static_cast<size_t>(field.width));
                return true;
            }
            return false;
        case FieldType::Memo:
            if (!std::holds_alternative<std::string>(in)) return false;
            out = in;
            return true;
    }
    return false;
}

// A failed change marks the whole transaction, not just its own level. If one write inside an
// outer transaction fails and the next one succeeds in SQL, the second still reports false, and
// the outermost end() rolls both back.
bool RecordFile::commitChange(const std::function<bool()>& change) {
    if (!begin()) return false;
    if (!change()) m_transactionFailed = true;
    return end();
}

// A memo is written whether or not its record's memo row is there (a file opened without the
// full check is not searched for records that lack one), but only while the record's row is.
SqlStatement& RecordFile::updateStatement(int fieldNo) {
    auto& stmt = m_stmts->updateField[fieldNo];
    if (!stmt) {
        const std::string column = sqlIdentifier(m_fields[fieldNo - 1].name);
        // Both forms take the value as parameter 1 and the id as parameter 2, as storeValue()
        // binds them. The upsert sets only this column, leaving the record's other memos alone. If
        // the record's row is gone, the SELECT yields nothing, zero rows change, and changedRows()
        // reports it.
        stmt = SqlStatement(m_db, isMemo(fieldNo)
                                      ? "INSERT INTO memos(" + column +
                                            ", id) SELECT ?, id FROM rows"
                                            " WHERE id = ? ON CONFLICT(id) DO UPDATE SET " +
                                            column + " = excluded." + column
                                      : "UPDATE rows SET " + column + " = ? WHERE id = ?");
    }
    return stmt;
}

bool RecordFile::storeValue(int fieldNo, std::int64_t id, const FieldValue& value) {
    SqlStatement& stmt = updateStatement(fieldNo);
    stmt.bind(1, value);
    stmt.bindInt(2, id);
    return (stmt.run() || sqliteFailed("写入记录")) && changedRows(1, "写入记录");
}

bool RecordFile::write(int recno, int fieldNo, const FieldValue& value) {
    if (!m_db) return refused("写入记录", "没有打开的数据库");
    if (!hasRecord(recno) || !isField(fieldNo)) return refused("写入记录", "没有这条记录或字段");
    FieldValue converted;
    if (!convertForField(m_fields[fieldNo - 1], value, converted))
        return refused("写入记录", "值与字段的类型不符");
    Row& row = m_rows[recno - 1];
    const bool memo = isMemo(fieldNo);
    // The converted value is compared, so writing 3.7 to an integer field that holds 3 starts no
    // transaction. Memos are not in the mirror and are written without comparing.
    if (!memo && row.small[smallSlot(fieldNo)] == converted) return true;  // nothing changes
    return commitChange([&] {
        if (!storeValue(fieldNo, row.id, converted)) return false;
        if (!memo) row.small[smallSlot(fieldNo)] = std::move(converted);
        return true;
    });
}

std::optional<int> RecordFile::addRecord(const std::vector<FieldValue>& values) {
    const auto refuse = [this](std::string_view why) {
        refused("添加记录", why);
        return std::nullopt;
    };
    if (!m_db) return refuse("没有打开的数据库");
    if (values.size() > m_fields.size()) return refuse("值比字段多");
    // Values are converted before the transaction begins, so a bad one needs no rollback. Fields
    // beyond the given values get their type's empty value.
    std::vector<FieldValue> full;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        FieldValue v = emptyValue(m_fields[i].type);
        if (i < values.size() && !convertForField(m_fields[i], values[i], v))
            return refuse("值与字段的类型不符");
        full.push_back(std::move(v));
    }
    const bool added = commitChange([&] {
        Row row;
        auto& ins = m_stmts->insertRow;
        ins.bindInt(1, recordCount() + 1);
        // Parameter 1 is the record number; the small fields follow in field order with memos
        // skipped, matching the column list built in prepareStatements().
        int param = 2;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].type == FieldType::Memo) continue;
            ins.bind(param++, full[i]);
            row.small.push_back(full[i]);
        }
        if (!ins.run()) return sqliteFailed("添加记录");
        // SQLite assigns the id, and the memo row is then inserted under the same one.
        row.id = sqlite3_last_insert_rowid(m_db);
        m_stmts->insertMemo.bindInt(1, row.id);
        if (!m_stmts->insertMemo.run()) return sqliteFailed("添加记录");
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const auto* memo = std::get_if<std::string>(&full[i]);
            // The type test must come first: `memo` is null when the value is not a string. Empty
            // memos need no write beyond the row just inserted.
            if (m_fields[i].type != FieldType::Memo || memo->empty()) continue;
            if (!storeValue(static_cast<int>(i + 1), row.id, full[i])) return false;
        }
        m_rows.push_back(std::move(row));
        indexRow(recordCount());
        return true;
    });
    // Inside an outer transaction this number is provisional, since a later rollback removes the
    // record again.
    return added ? std::optional<int>(recordCount()) : std::nullopt;
}

bool RecordFile::markDeleted(int recno) {
    if (!m_db) return refused("标记删除", "没有打开的数据库");
    if (!hasRecord(recno)) return refused("标记删除", "没有这条记录");
    Row& row = m_rows[recno - 1];
    return commitChange([&] {
        m_stmts->markDeleted.bindInt(1, row.id);
        if (!m_stmts->markDeleted.run()) return sqliteFailed("标记删除");
        if (!changedRows(1, "标记删除")) return false;
        row.deleted = true;
        return true;
    });
}

bool RecordFile::markDeleted(std::span<const int> recnos) {
    if (!m_db) return refused("标记删除", "没有打开的数据库");
    // All numbers are checked before anything is written, so one unknown record refuses the whole
    // batch without a transaction.
    for (int recno : recnos)
        if (!hasRecord(recno)) return refused("标记删除", "没有这条记录");
    if (recnos.empty()) return true;
    return commitChange([&] {
        if (!storeDeletedMarks(recnos)) return false;
        for (int recno : recnos) m_rows[recno - 1].deleted = true;
        return true;
    });
}

// An unknown number also gives false, so this does not prove that the record exists.
bool RecordFile::isDeleted(int recno) const {
    return hasRecord(recno) && m_rows[recno - 1].deleted;
}

bool RecordFile::hasMarkedRecords() const {
    for (size_t k = 0; k < m_rows.size(); ++k)
        if (m_rows[k].deleted) return true;
    return false;
}

bool RecordFile::clear() {
    if (!m_db) return refused("清空记录", "没有打开的数据库");
    return commitChange([&] {
        if (!exec("DELETE FROM memos") || !exec("DELETE FROM rows"))
            return sqliteFailed("清空记录");
        m_rows.clear();
        m_recnoOfId.clear();
        return true;
    });
}

bool RecordFile::begin() {
    if (!m_db) return refused("开始事务", "没有打开的数据库");
    // Inner levels only count. The state to restore is saved once, by the outermost begin().
    if (m_transactionDepth++ > 0) return true;
    m_transactionFailed = false;
    m_unsettledAtBegin = m_unsettled;
    m_versionAtBegin = m_version;
    if (!exec("BEGIN IMMEDIATE")) {
        // With the depth back at zero, a failed begin() must not be paired with an end().
        m_transactionDepth = 0;
        return sqliteFailed("开始事务");
    }
    return true;
}

bool RecordFile::end() {
    if (!m_db || m_transactionDepth == 0) return false;
    if (--m_transactionDepth > 0) return !m_transactionFailed;
    if (!m_transactionFailed && exec("COMMIT")) return true;
    // A failed change inside has said why already.
    if (!m_transactionFailed) sqliteFailed("提交更改");
    // The result is ignored because a COMMIT refused by the hook has already rolled back, leaving
    // nothing for this to undo.
    exec("ROLLBACK");
    m_unsettled = m_unsettledAtBegin;
    // The version must be restored before the reload: after a rolled-back addPlaces(), the table
    // has no place columns for loadRows() to select.
    m_version = m_versionAtBegin;
    reloadAfterFailure();
    return false;
}

// After a rollback the in-memory mirror may hold changes that never reached the file.
void RecordFile::reloadAfterFailure() {
    // Reads the whole table again, so references into m_rows held from before the failure are no
    // longer valid.
    loadRows();
    m_transactionFailed = false;
}

RecordFile::Space RecordFile::space() const {
    if (!m_db) return {};
    const auto pragma = [this](const char* sql) {
        SqlStatement s(m_db, sql);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
    };
    const std::int64_t pageSize = pragma("PRAGMA page_size");
    return {pragma("PRAGMA page_count") * pageSize, pragma("PRAGMA freelist_count") * pageSize};
}

bool RecordFile::compact() {
    if (!m_db) return refused("压缩数据库", "没有打开的数据库");
    if (m_transactionDepth > 0 || m_recording) return refused("压缩数据库", "事务或记录进行中");
    // VACUUM copies the records into a new database and writes it back through the log as one
    // transaction; row ids of the tables (the mirror's ids) stay as they are.
    return exec("VACUUM") || sqliteFailed("压缩数据库");
}

std::optional<RecordFile::Place> RecordFile::placeOf(int recno) const {
    if (!hasRecord(recno)) return std::nullopt;
    // Without place columns in the file this still returns a value, the one a Row starts with, so
    // hasPlaces() is the test for real places.
    return m_rows[recno - 1].place;
}

bool RecordFile::setPlaces(std::span<const std::pair<int, Place>> places) {
    if (!m_db) return refused("保存节点位置", "没有打开的数据库");
    if (!hasPlaces()) return refused("保存节点位置", "数据库版本没有节点位置");
    for (const auto& [recno, place] : places)
        if (!hasRecord(recno)) return refused("保存节点位置", "没有这条记录");
    if (places.empty()) return true;
    return commitChange([&] {
        if (!storePlaces(places)) return false;
        for (const auto& [recno, place] : places) m_rows[recno - 1].place = place;
        return true;
    });
}

bool RecordFile::markUnsettled() {
    if (!m_db) return refused("标记结构未整理", "没有打开的数据库");
    if (!hasPlaces()) return refused("标记结构未整理", "数据库版本没有节点位置");
    // Once the mark is set, further calls cost no transaction.
    return m_unsettled || commitChange([&] { return storeFormat(true); });
}

bool RecordFile::clearUnsettled() {
    if (!m_db) return refused("标记结构已整理", "没有打开的数据库");
    return !m_unsettled || commitChange([&] { return storeFormat(false); });
}

bool RecordFile::addPlaces() {
    if (!m_db) return refused("升级数据库", "没有打开的数据库");
    if (hasPlaces()) return true;
    return commitChange([&] {
        // Adding a column with a constant default rewrites no row.
        const std::string add = "ALTER TABLE rows ADD COLUMN ";
        // The columns and the version number change in one transaction, so the file cannot claim
        // the new version without having the columns.
        if (!exec((add + "parent_id INTEGER NOT NULL DEFAULT 0").c_str()) ||
            !exec((add + "sibling_key INTEGER NOT NULL DEFAULT 0").c_str()) ||
            !exec(("UPDATE meta SET value = '" + std::to_string(kPlacesVersion) +
                   "' WHERE key = 'version'")
                      .c_str()))
            return sqliteFailed("升级数据库");
        // Counts the row changed by the UPDATE of meta, the last statement run, so a file without
        // a version entry is not upgraded.
        if (!changedRows(1, "升级数据库")) return false;
        // The statements prepared before know no place columns.
        m_stmts->updatePlaces = SqlStatement();
        m_version = kPlacesVersion;
        return true;
    });
}

// Writes the mark inside the open transaction; its end keeps it or takes it back.
bool RecordFile::storeFormat(bool unsettled) {
    SqlStatement s(m_db, "UPDATE meta SET value = ? WHERE key = 'format'");
    if (!s) return sqliteFailed("写入数据库标记");
    s.bind(1, std::string(formatValue(unsettled)));
    if (!s.run()) return sqliteFailed("写入数据库标记");
    if (!changedRows(1, "写入数据库标记")) return false;
    m_unsettled = unsettled;
    return true;
}

std::int64_t RecordFile::idOf(int recno) const {
    return hasRecord(recno) ? m_rows[recno - 1].id : 0;
}

int RecordFile::recnoOf(std::int64_t id) const {
    const int recno = m_recnoOfId.find(id);
    // The index's answer counts only if the row at that number carries the id; otherwise the
    // result is 0, which is no record's number.
    return hasRecord(recno) && m_rows[recno - 1].id == id ? recno : 0;
}

// Numbers are positions in m_rows, so the index has to be rebuilt whenever rows are loaded or
// moved.
void RecordFile::indexAllRows() {
    m_recnoOfId.clear();
    m_recnoOfId.reserve(m_rows.size());
    for (int k = 1; k <= recordCount(); ++k) indexRow(k);
}

RecordFile::Transaction::Transaction(RecordFile& file) : m_file(file), m_open(file.begin()) {}

// Leaving the scope commits, even by an early return or an exception, so changes to be dropped
// need an explicit rollback() first. The RecordFile must outlive this object.
RecordFile::Transaction::~Transaction() {
    commit();
}

// A second call ends nothing again and returns the first result.
bool RecordFile::Transaction::commit() {
    if (m_open) m_committed = m_file.end();
    m_open = false;
    return m_committed;
}

void RecordFile::Transaction::rollback() {
    if (m_open) {
        // In a nested transaction this dooms the outer one too: end() only lowers the depth here,
        // and the outermost end() does the rollback. After a commit(), rollback() undoes nothing.
        m_file.m_transactionFailed = true;
        m_file.end();
    }
    m_open = false;
    m_committed = false;
}

}  // namespace tavrine::store
