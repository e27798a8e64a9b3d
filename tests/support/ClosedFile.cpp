/*
 * Opens a short-lived SQLite connection for each call, runs the statement and closes again,
 * turning failures into empty results or false.
 */
#include "support/ClosedFile.h"

#include <sqlite3.h>

namespace tavrine::testing {

std::vector<std::string> queryRowsClosed(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    if (c) row += '|';
                    // NULL becomes an empty text but keeps its separator: 1, NULL, 2 gives "1||2".
                    row += text ? text : "";
                }
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(s);
    }
    // SQLite can return a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return rows;
}

std::string queryClosed(const std::string& path, const std::string& query) {
    const std::vector<std::string> rows = queryRowsClosed(path, query);
    // Cuts at the first '|', so a value that contains one comes back shortened: "a|b" gives "a".
    return rows.empty() ? std::string() : rows.front().substr(0, rows.front().find('|'));
}

bool execClosed(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace tavrine::testing
