#include "store/QuickCheck.h"

#include <sqlite3.h>

#include <cstring>

namespace tavrine::store {

bool passesQuickCheck(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    bool whole = false;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // A whole file gives the one row "ok"; a damaged one a row per fault.
        whole = result && std::strcmp(result, "ok") == 0 && sqlite3_step(check) == SQLITE_DONE;
    }
    sqlite3_finalize(check);
    return whole;
}

}  // namespace tavrine::store
