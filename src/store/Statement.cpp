/*
 * Moves values between GBK texts in memory and SQLite's columns, and runs prepared write
 * statements. On the way in, a text becomes UTF-8 or a blob; on the way out, the stored type alone
 * tells which it was, so the reading side must treat blobs exactly as the binding side writes
 * them. Callers bind every parameter, then run, which leaves the statement ready for another
 * round.
 */
#include "store/Statement.h"

#include "text/Gbk.h"

namespace tavrine::store {

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
}

void SqlStatement::bind(int i, const FieldValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        bindText(i, *s);
    } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(m_stmt, i, *n);
    } else if (const auto* b = std::get_if<bool>(&v)) {
        sqlite3_bind_int(m_stmt, i, *b ? 1 : 0);
    } else {
        sqlite3_bind_double(m_stmt, i, std::get<double>(v));
    }
}

void SqlStatement::bindText(int i, const std::string& gbk) {
    if (const std::optional<std::string> utf8 = text::exactUtf8(gbk)) {
        // SQLite must copy the bytes, because `utf8` is gone before run() steps the statement.
        sqlite3_bind_text(m_stmt, i, utf8->data(), static_cast<int>(utf8->size()),
                          SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_blob(m_stmt, i, gbk.data(), static_cast<int>(gbk.size()), SQLITE_TRANSIENT);
    }
}

bool SqlStatement::run() {
    if (m_stmt == nullptr) return false;
    // The result is kept before the reset, and a statement that yields a row counts as failed.
    // Clearing the bindings makes a parameter left unbound next time NULL instead of the previous
    // value.
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return rc == SQLITE_DONE;
}

std::string valueText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return p ? std::string(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
    }
    // The text is fetched before its byte count, since fetching may convert the value: a stored
    // integer 12 arrives as "12", 2 bytes. NULL gives no pointer and so an empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!p) return {};
    return text::utf8ToGbk(std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))));
}

std::string columnText(sqlite3_stmt* s, int col) {
    return valueText(sqlite3_column_value(s, col));
}

FieldValue fieldValue(sqlite3_value* v, FieldType t) {
    switch (t) {
        case FieldType::Integer:
            // Read as 32 bits, then widened to the variant's integer type; NULL reads as 0.
            return std::int64_t{sqlite3_value_int(v)};
        case FieldType::Logical:
            return sqlite3_value_int(v) != 0;
        default:
            return valueText(v);
    }
}

FieldValue columnValue(sqlite3_stmt* s, int col, FieldType t) {
    return fieldValue(sqlite3_column_value(s, col), t);
}

void appendColumn(SmallValues& values, sqlite3_stmt* s, int col, FieldType t) {
    switch (t) {
        case FieldType::Integer:
            values.appendInteger(sqlite3_column_int(s, col));
            return;
        case FieldType::Logical:
            values.appendLogical(sqlite3_column_int(s, col) != 0);
            return;
        default:
            // The type is tested before any text access, which could convert the column. A
            // zero-length blob has a null pointer and is appended as empty text.
            if (sqlite3_column_type(s, col) == SQLITE_BLOB) {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
                const auto size = static_cast<size_t>(sqlite3_column_bytes(s, col));
                values.appendText(p ? std::string_view(p, size) : std::string_view());
                return;
            }
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(s, col));
            values.appendText(p ? text::utf8ToGbk(std::string_view(p, size)) : std::string());
    }
}

// Matches what fieldValue returns for a NULL of the same type.
FieldValue emptyValue(FieldType t) {
    switch (t) {
        case FieldType::Integer:
            return std::int64_t{0};
        case FieldType::Logical:
            return false;
        default:
            return std::string();
    }
}

}  // namespace tavrine::store
