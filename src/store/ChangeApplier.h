#pragma once

#include <string>

struct sqlite3;

namespace tavrine {

// Applies an SQLite session change set, or (`backwards`) the changes that take it back, to the
// database inside the caller's transaction: every change of one kind (a table, an operation, the
// columns it sets) goes in statements of a hundred records in key order, several times faster than
// a record at a time. Taken back, an insert is a deletion, a deletion the insert of the record as
// it was and an update the old values of its columns. The values are the set's own; a record that
// a later write outside the set changed takes them all the same, and one that is gone stays gone.
// False when the set cannot be read or a statement fails.
bool applyChangeSet(sqlite3* db, const std::string& changes, bool backwards);

}  // namespace tavrine
