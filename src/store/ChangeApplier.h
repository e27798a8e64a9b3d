#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace tavrine::store {

// A value a change gives a column: an integer as it is (most are: keys, numbers, flags), anything
// else as SQLite's own copy.
struct ChangeValue {
    struct Free {
        void operator()(sqlite3_value* v) const;
    };
    using Other = std::unique_ptr<sqlite3_value, Free>;
    std::int64_t integer = 0;
    Other other;  // null for an integer
};

// One record as an applied change left it: the operation as applied (SQLITE_INSERT, SQLITE_UPDATE
// or SQLITE_DELETE), the names of the columns it gave values, the key first, and those values,
// valid during the call only.
using AppliedRecord = std::function<void(int op, const std::vector<std::string>& columns,
                                         std::span<const ChangeValue> values)>;

// Applies an SQLite session change set, or (`backwards`) the changes that take it back, to the
// database inside the caller's transaction: every change of one kind (a table, an operation, the
// columns it sets) goes in statements of a hundred records in key order, several times faster than
// a record at a time. Taken back, an insert is a deletion, a deletion the insert of the record as
// it was and an update the old values of its columns. The values are the set's own; a record that
// a later write outside the set changed takes them all the same, and one that is gone stays gone.
// Once every statement has run, `applied` learns of each record of table `table` as changed, in
// key order within each kind, for a caller that keeps a copy of it. False when the set cannot be
// read or a statement fails.
bool applyChangeSet(sqlite3* db, const std::string& changes, bool backwards,
                    const std::string& table, const AppliedRecord& applied);

}  // namespace tavrine::store
