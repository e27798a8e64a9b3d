#pragma once

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>

#include "store/RecordFile.h"

// The record file's side of SQLite's statements: a prepared statement that finalises itself, and
// the conversion of values between the record file's form (GBK texts, 32-bit integers, logicals)
// and the file's (UTF-8 texts, raw bytes where UTF-8 cannot carry them unchanged).
namespace tavrine::store {

class SqlStatement {
  public:
    SqlStatement() = default;
    // Not prepared (false) when `sql` does not compile on `db`; sqlite3_errmsg(db) says why.
    SqlStatement(sqlite3* db, const std::string& sql);
    ~SqlStatement() { sqlite3_finalize(m_stmt); }
    SqlStatement(SqlStatement&& o) noexcept : m_stmt(std::exchange(o.m_stmt, nullptr)) {}
    SqlStatement& operator=(SqlStatement&& o) noexcept {
        std::swap(m_stmt, o.m_stmt);
        return *this;
    }
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int i, const FieldValue& v);
    void bindInt(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    // UTF-8 text when the conversion gives the same bytes back, else the raw bytes as a blob.
    void bindText(int i, const std::string& gbk);
    // Runs a statement that returns no rows; the statement is reset for the next use, leaving
    // the connection's message on a failure. One that could not be prepared fails like any other
    // write.
    bool run();

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The statements a record file keeps prepared for its writes and memo reads.
struct RecordFile::Statements {
    std::map<int, SqlStatement> updateField;  // by field number
    std::map<int, SqlStatement> selectMemo;
    SqlStatement insertRow;
    SqlStatement insertMemo;
    SqlStatement markDeleted;
    SqlStatement updatePlaces;                                // a batch of rows by id
    SqlStatement markDeletedRows;                             // likewise
    std::map<std::pair<bool, int>, SqlStatement> updateRows;  // by (sets recno, field number or 0)
};

// A text as the record file gives it: GBK from the file's UTF-8, a blob's bytes as they are.
std::string valueText(sqlite3_value* v);
std::string columnText(sqlite3_stmt* s, int col);
// A small field's value as the mirror holds it.
FieldValue fieldValue(sqlite3_value* v, FieldType t);
FieldValue columnValue(sqlite3_stmt* s, int col, FieldType t);
// The same appended to `values` without a FieldValue in between: what a load does per column.
void appendColumn(SmallValues& values, sqlite3_stmt* s, int col, FieldType t);
// Empty text, 0 or false.
FieldValue emptyValue(FieldType t);

}  // namespace tavrine::store
