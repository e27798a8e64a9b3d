#pragma once

struct sqlite3;

namespace tavrine::store {

// Whether SQLite's quick check of the open database finds it whole: every page and index entry
// where it belongs. Costs a read of the whole file.
bool passesQuickCheck(sqlite3* db);

}  // namespace tavrine::store
