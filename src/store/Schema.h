#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/RecordFile.h"

struct sqlite3;

// The record file's schema: its tables, index and view, how a field list becomes their columns,
// and how a file is told to be a record file from its schema and field list alone.
namespace tavrine::store {

// The schema version that has the places (RecordFile::Place) in two columns of `rows`; a file
// of version 1 has none.
constexpr int kPlacesVersion = 2;
// The place columns, as a new file's `rows` has them.
constexpr const char* kPlaceColumns =
    "parent_id INTEGER NOT NULL DEFAULT 0, sibling_key INTEGER NOT NULL DEFAULT 0";

// What the meta table says of a record file: its schema version and whether its structure is
// unsettled (the places hold the tree, not the record order and "上级").
struct SchemaFacts {
    int version = kPlacesVersion;
    bool unsettled = false;
};
// Whether a `format` value in the meta table is a record file's unsettled one (true) or the one
// at rest (false); nothing for any other value.
std::optional<bool> isUnsettledFormat(const std::string& format);
// The `format` value for a file at rest or unsettled.
const char* formatValue(bool unsettled);

// A field's name as an SQL identifier (UTF-8, quoted).
std::string sqlIdentifier(const std::string& gbkName);
// ", a, b" for the memo fields (or the other fields) of the list, as SQL identifiers.
std::string columnsOf(const std::vector<FieldSpec>& fields, bool memo);
// Whether two column names are the same to SQL, which compares them ASCII-case-insensitively.
bool sameColumnName(const std::string& a, const std::string& b);
// Names of 1 to 16 bytes, unique to SQL and none that SQL would take for a column of the file's
// own (id, recno, deleted, parent_id, sibling_key), text widths 1 to 1024.
bool isValidFieldList(const std::vector<FieldSpec>& fields);
// The statements that make a new record file's schema with these fields, in one transaction
// left open for the field list to be written.
std::string creationSql(const std::vector<FieldSpec>& fields);
// The field type's name in the file.
const char* typeName(FieldType t);
// The objects of the schema of `db` that a record file does not have, as "type name on table";
// nothing when the schema cannot be read.
std::optional<std::vector<std::string>> foreignObjects(sqlite3* db);
// What opening `db` would give: Opened for a record file (exactly its schema objects, its format
// named in its meta table, a field list that `acceptFields` takes and that its tables carry),
// Locked when another connection holds the file, else NotAStore. The objects are checked before
// any query touches a table or view, so nothing of a foreign schema runs. `fields` gets the
// field list, and `why` SQLite's message when a read failed (left as it is for a file that is
// read and found to be no record file, or why its version is refused). A version that is
// missing, no whole number or above kPlacesVersion is NotAStore, and so is a version-1 file that
// says it is unsettled or has place columns. `facts`, when given, gets the version and the mark.
RecordFile::OpenResult inspect(sqlite3* db, const RecordFile::FieldCheck& acceptFields,
                               std::vector<FieldSpec>& fields, std::string& why,
                               SchemaFacts* facts = nullptr);

}  // namespace tavrine::store
