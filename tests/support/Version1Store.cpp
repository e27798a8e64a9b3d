/*
 * Writes a version 1 store directly through SQLite, without the program's own store classes. The
 * constructor creates the schema and leaves a transaction open, add inserts into it, and finish
 * commits and closes. The flag m_ok carries the first failure through to the result of finish, so
 * callers need not check in between.
 */
#include "support/Version1Store.h"

#include <sqlite3.h>

#include "support/TreeNotation.h"
#include "text/Gbk.h"

namespace tavrine::testing {
namespace {

// The schema of version 1 as it was written, fields and view included.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "BEGIN;"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
    " width INTEGER NOT NULL);"
    "CREATE TABLE rows(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL,"
    " deleted INTEGER NOT NULL DEFAULT 0, \"名称\" TEXT NOT NULL DEFAULT '',"
    " \"上级\" INTEGER NOT NULL DEFAULT 0, \"图标\" INTEGER NOT NULL DEFAULT 0,"
    " \"展开\" INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX rows_by_recno ON rows(recno);"
    "CREATE TABLE memos(id INTEGER PRIMARY KEY REFERENCES rows(id) ON DELETE CASCADE,"
    " \"代码\" TEXT NOT NULL DEFAULT '', \"备注\" TEXT NOT NULL DEFAULT '');"
    "CREATE VIEW records AS SELECT r.recno AS recno, r.\"名称\" AS \"名称\","
    " r.\"上级\" AS \"上级\", r.\"图标\" AS \"图标\", m.\"代码\" AS \"代码\","
    " r.\"展开\" AS \"展开\", m.\"备注\" AS \"备注\", r.deleted AS deleted"
    " FROM rows r JOIN memos m ON m.id = r.id ORDER BY r.recno;"
    "INSERT INTO meta VALUES('format', 'tavrine-store');"
    "INSERT INTO meta VALUES('version', '1');"
    "INSERT INTO fields VALUES(1, '名称', 'text', 100), (2, '上级', 'integer', 0),"
    " (3, '图标', 'integer', 0), (4, '代码', 'memo', 0), (5, '展开', 'logical', 0),"
    " (6, '备注', 'memo', 0);";

}  // namespace

// The script sets WAL mode before its BEGIN, because SQLite cannot switch to WAL inside a
// transaction. It has no COMMIT, so the schema and the records become permanent together in
// finish.
Version1Store::Version1Store(const std::string& path) {
    m_ok = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                     SQLITE_OPEN_EXCLUSIVE,
                           nullptr) == SQLITE_OK &&
           exec(kSchema);
}

// Without a finish, closing rolls back the open transaction. After one, m_db is null and the call
// does nothing.
Version1Store::~Version1Store() {
    sqlite3_close(m_db);
}

bool Version1Store::exec(const std::string& sql) {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Version1Store::add(const store::NodeRecord& record, bool deleted) {
    if (!m_ok) return;
    sqlite3_stmt* row = nullptr;
    sqlite3_stmt* memo = nullptr;
    // If the second statement fails to prepare, the first still exists; both are finalized at the
    // end on either path, and finalizing a null statement is harmless.
    m_ok = sqlite3_prepare_v2(m_db,
                              "INSERT INTO rows(recno, deleted, \"名称\", \"上级\", \"图标\", \"展开\")"
                              " VALUES(?, ?, ?, ?, ?, ?)",
                              -1, &row, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "INSERT INTO memos(id, \"代码\", \"备注\") VALUES(?, ?, ?)", -1,
                              &memo, nullptr) == SQLITE_OK;
    // The records hold GBK, while the database text is UTF-8.
    const std::string name = text::gbkToUtf8(record.name);
    const std::string code = text::gbkToUtf8(record.code);
    const std::string remark = text::gbkToUtf8(record.remark);
    if (m_ok) {
        sqlite3_bind_int(row, 1, ++m_count);
        sqlite3_bind_int(row, 2, deleted ? 1 : 0);
        sqlite3_bind_text(row, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 4, record.parent);
        sqlite3_bind_int(row, 5, record.icon);
        sqlite3_bind_int(row, 6, record.expanded ? 1 : 0);
        m_ok = sqlite3_step(row) == SQLITE_DONE;
    }
    if (m_ok) {
        // The memo shares the id of its row, which must be read before the memo's own insert
        // changes the last rowid. The view joins the two tables on it.
        sqlite3_bind_int64(memo, 1, sqlite3_last_insert_rowid(m_db));
        sqlite3_bind_text(memo, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(memo, 3, remark.c_str(), -1, SQLITE_TRANSIENT);
        m_ok = sqlite3_step(memo) == SQLITE_DONE;
    }
    sqlite3_finalize(row);
    sqlite3_finalize(memo);
}

bool Version1Store::finish() {
    // The checkpoint moves the write-ahead log into the main file and empties the log. After an
    // earlier failure COMMIT is skipped and closing discards the work. No record may be added
    // after this, as the connection is gone.
    m_ok = m_ok && exec("COMMIT") && exec("PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(m_db);
    m_db = nullptr;
    return m_ok;
}

bool Version1Store::write(const std::string& path, const std::string& notation) {
    std::vector<store::NodeRecord> records;
    // Parsing first means that malformed text creates no file. As the root has no record, record n
    // is tree item n, and the parent indices serve as record numbers unchanged.
    if (!TreeNotation::parse(notation, records)) return false;
    Version1Store store(path);
    for (const store::NodeRecord& record : records) store.add(record);
    return store.finish();
}

}  // namespace tavrine::testing
