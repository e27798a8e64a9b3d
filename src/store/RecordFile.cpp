#include "store/RecordFile.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "text/Gbk.h"

namespace tavrine {
namespace {

constexpr const char* kFormatName = "tavrine-store";
constexpr int kSchemaVersion = 1;

std::string sqlIdentifier(const std::string& gbkName) {
    std::string name = text::gbkToUtf8(gbkName);
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

const char* typeName(FieldType t) {
    switch (t) {
        case FieldType::Text: return "text";
        case FieldType::Integer: return "integer";
        case FieldType::Memo: return "memo";
        case FieldType::Logical: return "logical";
    }
    return "text";
}

bool parseType(const std::string& s, FieldType& out) {
    for (FieldType t : {FieldType::Text, FieldType::Integer, FieldType::Memo, FieldType::Logical}) {
        if (s == typeName(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

FieldValue emptyValue(FieldType t) {
    switch (t) {
        case FieldType::Integer: return std::int64_t{0};
        case FieldType::Logical: return false;
        default: return std::string();
    }
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(Statement&& o) noexcept : m_stmt(o.m_stmt) { o.m_stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(m_stmt, o.m_stmt);
        return *this;
    }
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int i, const FieldValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            const std::string utf8 = text::gbkToUtf8(*s);
            sqlite3_bind_text(m_stmt, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            sqlite3_bind_int64(m_stmt, i, *n);
        } else if (const auto* b = std::get_if<bool>(&v)) {
            sqlite3_bind_int(m_stmt, i, *b ? 1 : 0);
        } else {
            sqlite3_bind_double(m_stmt, i, std::get<double>(v));
        }
    }
    void bindInt(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    // Runs a statement that returns no rows; the statement is reset for the next use.
    bool run() {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    if (!p) return {};
    return text::utf8ToGbk(std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s, col))));
}

FieldValue columnValue(sqlite3_stmt* s, int col, FieldType t) {
    switch (t) {
        case FieldType::Integer: return std::int64_t{sqlite3_column_int(s, col)};
        case FieldType::Logical: return sqlite3_column_int(s, col) != 0;
        default: return columnText(s, col);
    }
}

}  // namespace

struct RecordFile::Statements {
    std::map<int, Statement> updateField;  // by field number
    std::map<int, Statement> selectMemo;
    Statement insertRow;
    Statement insertMemo;
    Statement markDeleted;
    Statement setRecno;
};

RecordFile::RecordFile() = default;
RecordFile::~RecordFile() { close(); }

bool RecordFile::create(const std::string& path, const std::vector<FieldSpec>& fields) {
    std::error_code ec;
    if (fields.empty() || std::filesystem::exists(path, ec)) return false;
    for (const auto& f : fields) {
        if (f.name.empty() || f.name.size() > 16) return false;
        if (f.type == FieldType::Text && (f.width < 1 || f.width > 1024)) return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        std::filesystem::remove(path, ec);
        return false;
    }
    std::string smallCols, memoCols, viewCols = "r.recno AS recno";
    for (const auto& f : fields) {
        const std::string col = sqlIdentifier(f.name);
        if (f.type == FieldType::Memo) {
            memoCols += ", " + col + " TEXT NOT NULL DEFAULT ''";
            viewCols += ", m." + col + " AS " + col;
        } else {
            smallCols += ", " + col +
                         (f.type == FieldType::Text ? " TEXT NOT NULL DEFAULT ''"
                                                    : " INTEGER NOT NULL DEFAULT 0");
            viewCols += ", r." + col + " AS " + col;
        }
    }
    viewCols += ", r.deleted AS deleted";
    std::string sql =
        "PRAGMA journal_mode=WAL;"
        "BEGIN;"
        "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
        " width INTEGER NOT NULL);"
        "CREATE TABLE rows(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL,"
        " deleted INTEGER NOT NULL DEFAULT 0" + smallCols + ");"
        "CREATE INDEX rows_by_recno ON rows(recno);"
        "CREATE TABLE memos(id INTEGER PRIMARY KEY REFERENCES rows(id) ON DELETE CASCADE" +
        memoCols + ");"
        "CREATE VIEW records AS SELECT " + viewCols +
        " FROM rows r JOIN memos m ON m.id = r.id ORDER BY r.recno;";
    sql += "INSERT INTO meta VALUES('format', '" + std::string(kFormatName) + "');";
    sql += "INSERT INTO meta VALUES('version', '" + std::to_string(kSchemaVersion) + "');";
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        Statement insertField(db, "INSERT INTO fields VALUES(?, ?, ?, ?)");
        for (size_t i = 0; ok && i < fields.size(); ++i) {
            insertField.bindInt(1, static_cast<std::int64_t>(i + 1));
            insertField.bind(2, fields[i].name);
            insertField.bind(3, std::string(typeName(fields[i].type)));
            insertField.bindInt(4, fields[i].width);
            ok = insertField.run();
        }
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) {
        std::filesystem::remove(path, ec);
        std::filesystem::remove(path + "-wal", ec);
        std::filesystem::remove(path + "-shm", ec);
    }
    return ok;
}

RecordFile::OpenResult RecordFile::open(const std::string& path) {
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::filesystem::exists(path, ec) ? OpenResult::NotAStore : OpenResult::Missing;
    }
    // An empty file would be taken for an empty database and written to; it is not a store.
    if (std::filesystem::file_size(path, ec) == 0) return OpenResult::NotAStore;
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        close();
        return OpenResult::NotAStore;
    }
    sqlite3_busy_timeout(m_db, 0);
    // Exclusive locking before the first access: the lock is held until close, so a second
    // instance cannot open the same store, and WAL runs without shared memory.
    exec("PRAGMA locking_mode=EXCLUSIVE");
    Statement format(m_db, "SELECT value FROM meta WHERE key = 'format'");
    if (!format) {
        const int code = sqlite3_errcode(m_db);
        close();
        return (code == SQLITE_BUSY || code == SQLITE_LOCKED) ? OpenResult::Locked
                                                              : OpenResult::NotAStore;
    }
    const int rc = sqlite3_step(format.get());
    const bool isStore = rc == SQLITE_ROW && columnText(format.get(), 0) == kFormatName;
    const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    format = Statement();
    if (!isStore) {
        close();
        return busy ? OpenResult::Locked : OpenResult::NotAStore;
    }
    // Taking the write lock now makes it ours until close.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("BEGIN EXCLUSIVE") || !exec("COMMIT")) {
        close();
        return OpenResult::Locked;
    }
    if (!loadSchema() || !loadRows()) {
        close();
        return OpenResult::NotAStore;
    }
    return OpenResult::Opened;
}

void RecordFile::close() {
    m_stmts.reset();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_fields.clear();
    m_slotOfField.clear();
    m_rows.clear();
    m_current = 0;
    m_transactionDepth = 0;
    m_transactionFailed = false;
}

bool RecordFile::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool RecordFile::loadSchema() {
    Statement s(m_db, "SELECT name, type, width FROM fields ORDER BY no");
    if (!s) return false;
    int slots = 0;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        FieldSpec f;
        f.name = columnText(s.get(), 0);
        if (!parseType(columnText(s.get(), 1), f.type)) return false;
        f.width = sqlite3_column_int(s.get(), 2);
        m_slotOfField.push_back(f.type == FieldType::Memo ? -1 : slots++);
        m_fields.push_back(std::move(f));
    }
    if (m_fields.empty()) return false;
    m_stmts = std::make_unique<Statements>();
    std::string cols, marks;
    for (const auto& f : m_fields) {
        if (f.type == FieldType::Memo) continue;
        cols += ", " + sqlIdentifier(f.name);
        marks += ", ?";
    }
    m_stmts->insertRow = Statement(m_db, "INSERT INTO rows(recno, deleted" + cols +
                                             ") VALUES(?, 0" + marks + ")");
    m_stmts->insertMemo = Statement(m_db, "INSERT INTO memos(id) VALUES(?)");
    m_stmts->markDeleted = Statement(m_db, "UPDATE rows SET deleted = 1 WHERE id = ?");
    m_stmts->setRecno = Statement(m_db, "UPDATE rows SET recno = ? WHERE id = ?");
    return m_stmts->insertRow && m_stmts->insertMemo && m_stmts->markDeleted && m_stmts->setRecno;
}

bool RecordFile::loadRows() {
    std::string cols;
    for (const auto& f : m_fields)
        if (f.type != FieldType::Memo) cols += ", " + sqlIdentifier(f.name);
    Statement s(m_db, "SELECT id, deleted" + cols + " FROM rows ORDER BY recno, id");
    if (!s) return false;
    m_rows.clear();
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(s.get(), 0);
        row.deleted = sqlite3_column_int(s.get(), 1) != 0;
        int col = 2;
        for (const auto& f : m_fields)
            if (f.type != FieldType::Memo) row.small.push_back(columnValue(s.get(), col++, f.type));
        m_rows.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

bool RecordFile::isMemo(int fieldNo) const { return m_slotOfField[fieldNo - 1] < 0; }
int RecordFile::smallSlot(int fieldNo) const { return m_slotOfField[fieldNo - 1]; }

bool RecordFile::goTo(int recno) {
    if (recno < 1 || recno > recordCount()) return false;
    m_current = recno;
    return true;
}

FieldValue RecordFile::read(int fieldNo) const {
    if (fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size())) return std::string();
    const FieldType type = m_fields[fieldNo - 1].type;
    if (m_current < 1 || m_current > recordCount()) return emptyValue(type);
    const Row& row = m_rows[m_current - 1];
    if (!isMemo(fieldNo)) return row.small[smallSlot(fieldNo)];
    auto& stmt = m_stmts->selectMemo[fieldNo];
    if (!stmt) stmt = Statement(m_db, "SELECT " + sqlIdentifier(m_fields[fieldNo - 1].name) + " FROM memos WHERE id = ?");
    stmt.bindInt(1, row.id);
    std::string value;
    if (sqlite3_step(stmt.get()) == SQLITE_ROW) value = columnText(stmt.get(), 0);
    sqlite3_reset(stmt.get());
    return value;
}

bool RecordFile::scanMemo(int fieldNo, int first,
                          const std::function<bool(int, const std::string&)>& visit) const {
    if (!m_db || fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size()) || !isMemo(fieldNo))
        return false;
    Statement s(m_db, "SELECT r.recno, m." + sqlIdentifier(m_fields[fieldNo - 1].name) +
                          " FROM rows r JOIN memos m ON m.id = r.id WHERE r.recno >= ?"
                          " ORDER BY r.recno");
    if (!s) return false;
    s.bindInt(1, first);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (!visit(sqlite3_column_int(s.get(), 0), columnText(s.get(), 1))) return true;
    }
    return rc == SQLITE_DONE;
}

std::string RecordFile::readText(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

std::int64_t RecordFile::readInteger(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? *n : 0;
}

bool RecordFile::readLogical(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* b = std::get_if<bool>(&v);
    return b && *b;
}

bool RecordFile::convertForField(const FieldSpec& field, const FieldValue& in, FieldValue& out) {
    switch (field.type) {
        case FieldType::Integer:
            if (const auto* n = std::get_if<std::int64_t>(&in)) {
                out = std::int64_t{static_cast<std::int32_t>(*n)};
                return true;
            }
            if (const auto* d = std::get_if<double>(&in)) {
                out = std::int64_t{static_cast<std::int32_t>(static_cast<std::int64_t>(*d))};
                return true;
            }
            return false;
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

bool RecordFile::write(int fieldNo, const FieldValue& value) {
    if (!m_db || fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size())) return false;
    if (m_current < 1 || m_current > recordCount()) return false;
    FieldValue converted;
    if (!convertForField(m_fields[fieldNo - 1], value, converted)) return false;
    Row& row = m_rows[m_current - 1];
    const bool memo = isMemo(fieldNo);
    if (!memo && row.small[smallSlot(fieldNo)] == converted) return true;  // nothing changes
    auto& stmt = m_stmts->updateField[fieldNo];
    if (!stmt) {
        stmt = Statement(m_db, std::string("UPDATE ") + (memo ? "memos" : "rows") + " SET " +
                                   sqlIdentifier(m_fields[fieldNo - 1].name) + " = ? WHERE id = ?");
    }
    if (!begin()) return false;
    stmt.bind(1, converted);
    stmt.bindInt(2, row.id);
    const bool ok = stmt.run();
    if (!ok) m_transactionFailed = true;
    if (ok && !memo) row.small[smallSlot(fieldNo)] = std::move(converted);
    end();
    return ok;
}

bool RecordFile::addRecord(const std::vector<FieldValue>& values) {
    if (!m_db || values.size() > m_fields.size()) return false;
    Row row;
    std::vector<FieldValue> full;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        FieldValue v = emptyValue(m_fields[i].type);
        if (i < values.size() && !convertForField(m_fields[i], values[i], v)) return false;
        full.push_back(std::move(v));
    }
    if (!begin()) return false;
    auto& ins = m_stmts->insertRow;
    ins.bindInt(1, recordCount() + 1);
    int param = 2;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].type == FieldType::Memo) continue;
        ins.bind(param++, full[i]);
        row.small.push_back(full[i]);
    }
    bool ok = ins.run();
    row.id = sqlite3_last_insert_rowid(m_db);
    if (ok) {
        m_stmts->insertMemo.bindInt(1, row.id);
        ok = m_stmts->insertMemo.run();
    }
    for (size_t i = 0; ok && i < m_fields.size(); ++i) {
        if (m_fields[i].type != FieldType::Memo || std::get<std::string>(full[i]).empty()) continue;
        auto& stmt = m_stmts->updateField[static_cast<int>(i + 1)];
        if (!stmt) stmt = Statement(m_db, "UPDATE memos SET " + sqlIdentifier(m_fields[i].name) + " = ? WHERE id = ?");
        stmt.bind(1, full[i]);
        stmt.bindInt(2, row.id);
        ok = stmt.run();
    }
    if (ok) {
        m_rows.push_back(std::move(row));
        m_current = recordCount();
    } else {
        m_transactionFailed = true;
    }
    end();
    return ok;
}

bool RecordFile::markDeleted() {
    if (!m_db || m_current < 1 || m_current > recordCount()) return false;
    Row& row = m_rows[m_current - 1];
    if (!begin()) return false;
    m_stmts->markDeleted.bindInt(1, row.id);
    const bool ok = m_stmts->markDeleted.run();
    if (ok) row.deleted = true;
    else m_transactionFailed = true;
    end();
    return ok;
}

bool RecordFile::isDeleted(int recno) const {
    return recno >= 1 && recno <= recordCount() && m_rows[recno - 1].deleted;
}

bool RecordFile::purge() {
    if (!m_db) return false;
    std::vector<int> order;
    for (int k = 1; k <= recordCount(); ++k)
        if (!m_rows[k - 1].deleted) order.push_back(k);
    if (static_cast<int>(order.size()) == recordCount()) return true;
    Transaction t(*this);
    bool ok = exec("DELETE FROM memos WHERE id IN (SELECT id FROM rows WHERE deleted <> 0)") &&
              exec("DELETE FROM rows WHERE deleted <> 0");
    if (!ok) {
        m_transactionFailed = true;
        return false;
    }
    std::vector<Row> kept;
    for (int k : order) kept.push_back(std::move(m_rows[k - 1]));
    m_rows = std::move(kept);
    // Rows keep their old numbers in the file until renumbered; write the new ones.
    for (int k = 1; ok && k <= recordCount(); ++k) {
        m_stmts->setRecno.bindInt(1, k);
        m_stmts->setRecno.bindInt(2, m_rows[k - 1].id);
        ok = m_stmts->setRecno.run();
    }
    if (!ok) m_transactionFailed = true;
    m_current = 0;
    return ok;
}

bool RecordFile::clear() {
    if (!m_db) return false;
    Transaction t(*this);
    if (!exec("DELETE FROM memos") || !exec("DELETE FROM rows")) {
        m_transactionFailed = true;
        return false;
    }
    m_rows.clear();
    m_current = 0;
    return true;
}

std::vector<int> RecordFile::renumber(const std::vector<int>& order) {
    if (!m_db) return {};
    const int n = recordCount();
    std::vector<int> oldToNew(static_cast<size_t>(n) + 1, 0);
    int next = 1;
    for (int old : order) {
        if (old < 1 || old > n || oldToNew[old] != 0) return {};
        oldToNew[old] = next++;
    }
    for (int old = 1; old <= n; ++old)
        if (oldToNew[old] == 0) oldToNew[old] = next++;
    Transaction t(*this);
    bool ok = true;
    for (int old = 1; ok && old <= n; ++old) {
        if (oldToNew[old] == old) continue;
        m_stmts->setRecno.bindInt(1, oldToNew[old]);
        m_stmts->setRecno.bindInt(2, m_rows[old - 1].id);
        ok = m_stmts->setRecno.run();
    }
    if (!ok) {
        m_transactionFailed = true;
        return {};
    }
    std::vector<Row> reordered(static_cast<size_t>(n));
    for (int old = 1; old <= n; ++old) reordered[oldToNew[old] - 1] = std::move(m_rows[old - 1]);
    m_rows = std::move(reordered);
    if (m_current >= 1) m_current = oldToNew[m_current];
    return oldToNew;
}

bool RecordFile::begin() {
    if (!m_db) return false;
    if (m_transactionDepth++ > 0) return true;
    m_transactionFailed = false;
    if (!exec("BEGIN IMMEDIATE")) {
        m_transactionDepth = 0;
        return false;
    }
    return true;
}

void RecordFile::end() {
    if (!m_db || m_transactionDepth == 0 || --m_transactionDepth > 0) return;
    if (!m_transactionFailed && exec("COMMIT")) return;
    exec("ROLLBACK");
    reloadAfterFailure();
}

// After a rollback the in-memory mirror may hold changes that never reached the file.
void RecordFile::reloadAfterFailure() {
    const int current = m_current;
    loadRows();
    m_current = current <= recordCount() ? current : 0;
    m_transactionFailed = false;
}

RecordFile::Transaction::Transaction(RecordFile& file) : m_file(file) { m_file.begin(); }
RecordFile::Transaction::~Transaction() { m_file.end(); }

}  // namespace tavrine
