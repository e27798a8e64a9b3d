/*
 * Lays out a new record file as SQL and judges whether an open database has that layout. Creation
 * checks the field list, makes the file, runs the schema SQL and records the fields in one
 * transaction. Inspection goes the other way: it compares the schema's object names first, then
 * reads format, version and fields, and last tries the columns. Both directions rest on the same
 * type names, format strings and identifier quoting, so a change to the schema text has to be
 * matched in the list of expected objects, or new files would be refused.
 */
#include "store/Schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "platform/Files.h"
#include "store/Probe.h"
#include "store/Statement.h"
#include "text/Gbk.h"

namespace tavrine::store {
namespace {

// Stored under the key 'format' in meta and compared whole on opening, so a changed value would
// make existing files unreadable.
constexpr const char* kFormatName = "tavrine-store";
// The format while a run's structure lives in the places only: a program that knows no places
// refuses the file instead of loading a stale tree from "上级".
constexpr const char* kUnsettledFormatName = "tavrine-store/unsettled";

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Matches through typeName, so the spelling written by create is the one read back. The match is
// exact ("Text" fails), and `out` is left alone on failure. A new field type must be added to this
// list as well as to typeName.
bool parseType(const std::string& s, FieldType& out) {
    for (FieldType t : {FieldType::Text, FieldType::Integer, FieldType::Memo, FieldType::Logical}) {
        if (s == typeName(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

// The objects of a record file's schema as "type name on table", sorted; a file with any other
// (a trigger, another view or table) is not a record file, since its code would run with ours.
const std::vector<std::string>& storeSchemaObjects() {
    // Must stay in sorted order, since it is compared with a sorted list and passed to
    // set_difference. The autoindex on meta is the one SQLite makes for its TEXT primary key; the
    // INTEGER PRIMARY KEY tables get none.
    static const std::vector<std::string> objects = {
        "index rows_by_recno on rows", "index sqlite_autoindex_meta_1 on meta",
        "table fields on fields",      "table memos on memos",
        "table meta on meta",          "table rows on rows",
        "view records on records",
    };
    return objects;
}

// The objects of the schema of `db` as "type name on table", sorted, read from the schema alone;
// the result code of the read, SQLITE_DONE when it is whole.
int readSchemaObjects(sqlite3* db, std::vector<std::string>& objects) {
    objects.clear();
    SqlStatement query(db, "SELECT type, name, tbl_name FROM sqlite_master");
    // A failed prepare has to come back as an error even if the connection reports SQLITE_OK.
    if (!query) return sqlite3_errcode(db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
    int rc;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        objects.push_back(columnText(query.get(), 0) + " " + columnText(query.get(), 1) + " on " +
                          columnText(query.get(), 2));
    }
    std::sort(objects.begin(), objects.end());
    return rc;
}

// The order by `no` makes a field's place in the list its number less one, as create numbers them
// from 1. On failure `fields` may hold the rows read so far. A list with no fields is refused too.
RecordFile::OpenResult readFields(sqlite3* db, std::vector<FieldSpec>& fields) {
    using OpenResult = RecordFile::OpenResult;
    fields.clear();
    SqlStatement s(db, "SELECT name, type, width FROM fields ORDER BY no");
    if (!s) return OpenResult::NotAStore;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        FieldSpec f;
        f.name = columnText(s.get(), 0);
        if (!parseType(columnText(s.get(), 1), f.type)) return OpenResult::NotAStore;
        f.width = sqlite3_column_int(s.get(), 2);
        fields.push_back(std::move(f));
    }
    if (rc != SQLITE_DONE) return isBusy(rc) ? OpenResult::Locked : OpenResult::NotAStore;
    return fields.empty() ? OpenResult::NotAStore : OpenResult::Opened;
}

// Whether the tables have a column for every field, and for the places exactly from version 2
// on.
bool hasFieldColumns(sqlite3* db, const std::vector<FieldSpec>& fields, int version) {
    // Preparing is enough: the bare column name must resolve then, and no row is read.
    const auto has = [db](const char* column) {
        return SqlStatement(db, std::string("SELECT ") + column + " FROM rows").get() != nullptr;
    };
    const bool places = version >= kPlacesVersion;
    return has("parent_id") == places && has("sibling_key") == places &&
           SqlStatement(db,
                        "SELECT id, recno, deleted" + columnsOf(fields, false) + " FROM rows") &&
           SqlStatement(db, "SELECT id" + columnsOf(fields, true) + " FROM memos");
}

// The schema version from the meta table: nothing when it is missing or no whole number.
std::optional<int> readVersion(sqlite3* db) {
    SqlStatement s(db, "SELECT value FROM meta WHERE key = 'version'");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
    const std::string text = columnText(s.get(), 0);
    // At most four digits get through, so stoi can neither throw nor overflow: "0002" gives 2,
    // while "-1", "2a" and "10000" give nothing.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}

}  // namespace

// Doubles each quote inside the name, so that a"b becomes "a""b" and the name cannot end the
// identifier early. The conversion comes first because the SQL text handed to SQLite is UTF-8.
std::string sqlIdentifier(const std::string& gbkName) {
    std::string name = text::gbkToUtf8(gbkName);
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Each name is preceded by a comma, so the result goes after a fixed first column, and with no
// matching field it is empty and the statement still parses. For a text field A and a memo field
// B, `memo` true gives , "B" alone.
std::string columnsOf(const std::vector<FieldSpec>& fields, bool memo) {
    std::string columns;
    for (const auto& f : fields)
        if ((f.type == FieldType::Memo) == memo) columns += ", " + sqlIdentifier(f.name);
    return columns;
}

// SQLite takes column names that differ only in ASCII case as one, so "Code" and "CODE" could not
// share a table.
bool sameColumnName(const std::string& a, const std::string& b) {
    return lowerAscii(a) == lowerAscii(b);
}

bool isValidFieldList(const std::vector<FieldSpec>& fields) {
    if (fields.empty()) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        if (f.name.empty() || f.name.size() > 16) return false;
        // These are the tables' own columns, which a field of the same name would duplicate.
        for (const char* own : {"id", "recno", "deleted", "parent_id", "sibling_key"})
            if (sameColumnName(f.name, own)) return false;
        // The width matters for text fields only; other types pass with any width.
        if (f.type == FieldType::Text && (f.width < 1 || f.width > 1024)) return false;
        for (size_t j = 0; j < i; ++j)
            if (sameColumnName(fields[j].name, f.name)) return false;
    }
    return true;
}

const char* typeName(FieldType t) {
    switch (t) {
        case FieldType::Text:
            return "text";
        case FieldType::Integer:
            return "integer";
        case FieldType::Memo:
            return "memo";
        case FieldType::Logical:
            return "logical";
    }
    return "text";
}

// Small fields become columns of rows and memo fields columns of memos, while the view joins both
// and shows the fields in list order between recno and deleted. The SQL ends inside an open
// transaction: the caller adds the field rows and commits.
std::string creationSql(const std::vector<FieldSpec>& fields) {
    std::string smallCols, memoCols, viewCols = "r.recno AS recno";
    for (const auto& f : fields) {
        const std::string col = sqlIdentifier(f.name);
        if (f.type == FieldType::Memo) {
            memoCols += ", " + col + " TEXT NOT NULL DEFAULT ''";
            viewCols += ", m." + col + " AS " + col;
        } else {
            smallCols += ", " + col +
                         (f.type == FieldType::Text ? " TEXT NOT NULL DEFAULT ''"
                                                    : " INTEGER NOT NULL DEFAULT 0");
            viewCols += ", r." + col + " AS " + col;
        }
    }
    viewCols += ", r.deleted AS deleted";
    // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
    // transaction. The index on recno is not unique: renumbering writes in batches, and two rows
    // may hold the same number until the last one is done.
    return "PRAGMA journal_mode=WAL;"
           "BEGIN;"
           "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
           "CREATE TABLE fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
           " width INTEGER NOT NULL);"
           "CREATE TABLE rows(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL,"
           " deleted INTEGER NOT NULL DEFAULT 0" +
           smallCols + ", " + kPlaceColumns +
           ");"
           "CREATE INDEX rows_by_recno ON rows(recno);"
           "CREATE TABLE memos(id INTEGER PRIMARY KEY REFERENCES rows(id) ON DELETE CASCADE" +
           memoCols +
           ");"
           "CREATE VIEW records AS SELECT " +
           viewCols + " FROM rows r JOIN memos m ON m.id = r.id ORDER BY r.recno;" +
           "INSERT INTO meta VALUES('format', '" + kFormatName + "');" +
           "INSERT INTO meta VALUES('version', '" + std::to_string(kPlacesVersion) + "');";
}

// Lists only what a record file does not have. Objects that are missing from the file are not
// reported, so an empty list does not prove the schema complete; nothing at all means the schema
// could not be read.
std::optional<std::vector<std::string>> foreignObjects(sqlite3* db) {
    std::vector<std::string> found;
    if (readSchemaObjects(db, found) != SQLITE_DONE) return std::nullopt;
    std::vector<std::string> foreign;
    const std::vector<std::string>& own = storeSchemaObjects();
    std::set_difference(found.begin(), found.end(), own.begin(), own.end(),
                        std::back_inserter(foreign));
    return foreign;
}

// `why` is set only for SQLite errors and for a version that is too new; other refusals leave it
// as it was. `fields` may be filled even when the file is refused, but `facts`, which may be null,
// is written only on success.
RecordFile::OpenResult inspect(sqlite3* db, const RecordFile::FieldCheck& acceptFields,
                               std::vector<FieldSpec>& fields, std::string& why,
                               SchemaFacts* facts) {
    using OpenResult = RecordFile::OpenResult;
    const auto failure = [db, &why](int code) {
        why = sqlite3_errmsg(db);
        // The connection's own code is asked too, since a failed prepare is passed in as plain
        // SQLITE_ERROR and a lock would not show in it.
        return isBusy(code) || isBusy(sqlite3_errcode(db)) ? OpenResult::Locked
                                                           : OpenResult::NotAStore;
    };
    std::vector<std::string> found;
    int rc = readSchemaObjects(db, found);
    if (rc != SQLITE_DONE) return failure(rc);
    // Compared before any table is queried, so the statements below run only against the expected
    // set of objects.
    if (found != storeSchemaObjects()) return OpenResult::NotAStore;
    SqlStatement format(db, "SELECT value FROM meta WHERE key = 'format'");
    if (!format) return failure(SQLITE_ERROR);
    rc = sqlite3_step(format.get());
    if (rc != SQLITE_ROW) return failure(rc);
    const std::optional<bool> unsettled = isUnsettledFormat(columnText(format.get(), 0));
    if (!unsettled) return OpenResult::NotAStore;
    const std::optional<int> version = readVersion(db);
    if (!version || *version < 1 || *version > kPlacesVersion) {
        // An empty optional compares less than any number, so a missing version gets no message
        // here.
        if (version > kPlacesVersion) why = "数据库版本较新，本程序无法读取";
        return OpenResult::NotAStore;
    }
    // Only a file with places can say that they hold its tree.
    if (*unsettled && *version < kPlacesVersion) return OpenResult::NotAStore;
    const OpenResult read = readFields(db, fields);
    if (read != OpenResult::Opened) return read;
    if (acceptFields && !acceptFields(fields)) return OpenResult::NotAStore;
    if (!hasFieldColumns(db, fields, *version)) return OpenResult::NotAStore;
    if (facts) *facts = {*version, *unsettled};
    return OpenResult::Opened;
}

// Three outcomes: settled, unsettled, or nothing for a string that is neither format. It reverses
// formatValue.
std::optional<bool> isUnsettledFormat(const std::string& format) {
    if (format == kFormatName) return false;
    if (format == kUnsettledFormatName) return true;
    return std::nullopt;
}

const char* formatValue(bool unsettled) {
    return unsettled ? kUnsettledFormatName : kFormatName;
}

std::optional<std::vector<std::string>> RecordFile::foreignSchemaObjects(sqlite3* db) {
    return foreignObjects(db);
}

bool RecordFile::create(const std::string& path, const std::vector<FieldSpec>& fields,
                        std::string* reason) {
    const auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (!isValidFieldList(fields)) return fail("创建数据库: 字段表无效");
    // Made exclusively, so that nothing already at the path (a dangling link too) is used or
    // removed: a failure removes only the file made here and what SQLite made beside it.
    if (!platform::createNewFile(path)) return fail("创建数据库: 文件已存在或无法新建");
    sqlite3* db = nullptr;
    // Opened without the create flag, so SQLite uses the empty file just made, which it takes as a
    // new database.
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, creationSql(fields).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        // Declared inside this block so that it is gone before sqlite3_close, which refuses a
        // connection with statements still open.
        SqlStatement insertField(db, "INSERT INTO fields VALUES(?, ?, ?, ?)");
        for (size_t i = 0; ok && i < fields.size(); ++i) {
            insertField.bindInt(1, static_cast<std::int64_t>(i + 1));
            insertField.bind(2, fields[i].name);
            insertField.bind(3, std::string(typeName(fields[i].type)));
            insertField.bindInt(4, fields[i].width);
            ok = insertField.run();
        }
    }
    // Ends the transaction begun in creationSql, so the tables and their field list appear
    // together or not at all.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection and must be copied before the close.
    if (!ok) fail(std::string("创建数据库: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
    // Needed after a failed open too, as SQLite usually hands out a handle even then; closing null
    // does nothing.
    sqlite3_close(db);
    if (!ok) {
        for (const char* suffix : {"", "-wal", "-shm"}) platform::removeFile(path + suffix);
    }
    return ok;
}

}  // namespace tavrine::store
