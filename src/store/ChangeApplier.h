#pragma once

#include <string>

struct sqlite3;

namespace tavrine {

// Applies an SQLite session change set to the database, inside the caller's transaction: every
// change of one kind (a table, an operation, the columns it sets) goes in statements of a hundred
// records, several times faster than a record at a time. The values are the set's own; a record
// that a later write outside the set changed takes them all the same, and one that is gone stays
// gone. False when the set cannot be read or a statement fails.
bool applyChangeSet(sqlite3* db, const std::string& changes);

}  // namespace tavrine
