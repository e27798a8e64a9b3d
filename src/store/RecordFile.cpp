#include "store/RecordFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/WorkBeat.h"
#include "store/ChangeApplier.h"
#include "store/QuickCheck.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

constexpr const char* kFormatName = "tavrine-store";
constexpr int kSchemaVersion = 1;
// Records changed by one statement when many are renumbered; one statement per record takes
// about a third longer in all.
constexpr int kRowsPerUpdate = 100;

std::string sqlIdentifier(const std::string& gbkName) {
    std::string name = text::gbkToUtf8(gbkName);
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// ", a, b" for the memo fields (or the other fields) of the list, as SQL identifiers.
std::string columnsOf(const std::vector<FieldSpec>& fields, bool memo) {
    std::string columns;
    for (const auto& f : fields)
        if ((f.type == FieldType::Memo) == memo) columns += ", " + sqlIdentifier(f.name);
    return columns;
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

bool parseType(const std::string& s, FieldType& out) {
    for (FieldType t : {FieldType::Text, FieldType::Integer, FieldType::Memo, FieldType::Logical}) {
        if (s == typeName(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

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

std::string valueText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return p ? std::string(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!p) return {};
    return text::utf8ToGbk(std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))));
}

std::string columnText(sqlite3_stmt* s, int col) {
    return valueText(sqlite3_column_value(s, col));
}

// A value for a 32-bit integer field: a real is truncated toward zero; false when the value does
// not fit.
bool toInt32(const FieldValue& in, std::int64_t& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (const auto* n = std::get_if<std::int64_t>(&in)) {
        out = *n;
    } else if (const auto* d = std::get_if<double>(&in)) {
        const double t = std::trunc(*d);
        if (!(t >= lo && t <= hi)) return false;  // also NaN
        out = static_cast<std::int64_t>(t);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Names of 1 to 16 bytes, unique (SQL compares them ASCII-case-insensitively), text widths 1 to
// 1024.
bool isValidFieldList(const std::vector<FieldSpec>& fields) {
    if (fields.empty()) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        if (f.name.empty() || f.name.size() > 16) return false;
        if (f.type == FieldType::Text && (f.width < 1 || f.width > 1024)) return false;
        for (size_t j = 0; j < i; ++j)
            if (lowerAscii(fields[j].name) == lowerAscii(f.name)) return false;
    }
    return true;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Whether the log beside a database holds anything.
bool hasLog(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::toPath(path + "-wal"), ec);
    return !ec && size > 0;
}

// Whether the file is whole as far as its header tells: an SQLite file that holds at least its
// first page and, without a log whose frames may still have to extend it after a crash, every
// page the header counts. A cut-off file would open and lose records silently, and SQLite takes
// a file shorter than a page for an empty database and deletes the log beside it.
bool isWholeDatabase(const std::string& path, bool withLog) {
    unsigned char header[100];
    FILE* f = platform::openFile(path, "rb");
    if (!f) return false;
    const size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    const std::uint32_t pageSize =
        header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8) | header[17];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::toPath(path), ec);
    if (ec || size < pageSize) return false;
    const std::uint32_t pages = bigEndian32(header + 28);
    const bool countValid = pages != 0 && bigEndian32(header + 24) == bigEndian32(header + 92);
    return withLog || !countValid || size >= std::uint64_t{pageSize} * pages;
}

// A small field's value as the mirror holds it, from the file or from a change set.
FieldValue fieldValue(sqlite3_value* v, FieldType t) {
    switch (t) {
        case FieldType::Integer:
            return std::int64_t{sqlite3_value_int(v)};
        case FieldType::Logical:
            return sqlite3_value_int(v) != 0;
        default:
            return valueText(v);
    }
}

// The same from a value of a change set, as a reload would read it once the change is in the file.
FieldValue fieldValue(const ChangeValue& v, FieldType t) {
    if (v.other) return fieldValue(v.other.get(), t);
    // SQLite's own conversions of an integer.
    const int narrowed = static_cast<int>(v.integer);
    switch (t) {
        case FieldType::Integer:
            return std::int64_t{narrowed};
        case FieldType::Logical:
            return narrowed != 0;
        default:
            return std::to_string(v.integer);
    }
}

FieldValue columnValue(sqlite3_stmt* s, int col, FieldType t) {
    return fieldValue(sqlite3_column_value(s, col), t);
}

bool sameColumnName(const std::string& a, const std::string& b) {
    return lowerAscii(a) == lowerAscii(b);
}

// The objects of a record file's schema as "type name on table", sorted; a file with any other
// (a trigger, another view or table) is not a record file, since its code would run with ours.
const std::vector<std::string>& storeSchemaObjects() {
    static const std::vector<std::string> objects = {
        "index rows_by_recno on rows", "index sqlite_autoindex_meta_1 on meta",
        "table fields on fields",      "table memos on memos",
        "table meta on meta",          "table rows on rows",
        "view records on records",
    };
    return objects;
}

bool isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// A URI that opens `path` as unchangeable: no lock is taken and no log or journal is read or
// written, so looking at a file cannot alter it or what lies beside it. Empty when the path has
// no absolute form.
std::string unchangeableUri(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::toPath(path), ec);
    if (ec) return {};
    const std::u8string generic = absolute.generic_u8string();
    // A Windows path begins with its drive ("C:/..."), and a URI's path with a slash.
    std::string uri = generic.starts_with(u8'/') ? "file://" : "file:///";
    for (const char8_t c : generic) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("/-._~", c) != nullptr;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

using Deadline = std::chrono::steady_clock::time_point;
constexpr auto kQueryTimeLimit = std::chrono::seconds(1);
constexpr int kStepsPerClockLook = 10000;

// While set, a statement on `db` that runs for longer than kQueryTimeLimit is interrupted: a file
// made to keep a query running forever must not hold up the start. The clock restarts with every
// statement.
void limitQueryTime(sqlite3* db, Deadline* deadline) {
    *deadline = std::chrono::steady_clock::now() + kQueryTimeLimit;
    int (*restart)(unsigned, void*, void*, void*) = [](unsigned, void* d, void*, void*) {
        *static_cast<Deadline*>(d) = std::chrono::steady_clock::now() + kQueryTimeLimit;
        return 0;
    };
    int (*expired)(void*) = [](void* d) {
        return std::chrono::steady_clock::now() > *static_cast<Deadline*>(d) ? 1 : 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, restart, deadline);
    sqlite3_progress_handler(db, kStepsPerClockLook, expired, deadline);
}

void unlimitQueryTime(sqlite3* db) {
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

// Settings for a connection to a file not yet known to be a store: nothing in its schema runs
// with more than plain rights, no query runs unbounded, and closing never copies a log into it.
void guardConnection(sqlite3* db, Deadline* deadline) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    limitQueryTime(db, deadline);
}

// The extended result code of a first read of the file through a read-only connection in
// exclusive mode, which takes a shared lock and can neither play back a journal nor make a log
// or shared memory beside the file, so the look changes nothing.
int firstReadOnlyLook(const std::string& path) {
    sqlite3* db = nullptr;
    int code = SQLITE_CANTOPEN;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        Deadline deadline;
        guardConnection(db, &deadline);
        sqlite3_busy_timeout(db, 0);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        code = sqlite3_extended_errcode(db);
    }
    sqlite3_close(db);
    return code;
}

// Whether another connection holds the file, as a running instance holds its store: a damaged
// store that is in use is that instance's, not one to recover in its place.
bool heldElsewhere(const std::string& path) {
    return isBusy(firstReadOnlyLook(path) & 0xff);
}

// Whether a writer that was stopped left a rollback journal that the first read of any
// connection that may write would play back into the file.
bool hasHotJournal(const std::string& path) {
    return platform::fileExists(path + "-journal") &&
           firstReadOnlyLook(path) == SQLITE_READONLY_ROLLBACK;
}

}  // namespace

// A prepared statement that finalises itself.
class RecordFile::Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(Statement&& o) noexcept : m_stmt(o.m_stmt) { o.m_stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(m_stmt, o.m_stmt);
        return *this;
    }
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int i, const FieldValue& v) {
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
    void bindInt(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    // UTF-8 text when the conversion gives the same bytes back, else the raw bytes as a blob.
    void bindText(int i, const std::string& gbk) {
        if (const std::optional<std::string> utf8 = text::exactUtf8(gbk)) {
            sqlite3_bind_text(m_stmt, i, utf8->data(), static_cast<int>(utf8->size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_blob(m_stmt, i, gbk.data(), static_cast<int>(gbk.size()),
                              SQLITE_TRANSIENT);
        }
    }
    // Runs a statement that returns no rows; the statement is reset for the next use. One that
    // could not be prepared fails like any other write.
    bool run() {
        if (m_stmt == nullptr) return false;
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return rc == SQLITE_DONE;
    }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

struct RecordFile::Statements {
    std::map<int, Statement> updateField;  // by field number
    std::map<int, Statement> selectMemo;
    Statement insertRow;
    Statement insertMemo;
    Statement markDeleted;
    std::map<std::pair<bool, int>, Statement> updateRows;  // by (sets recno, field number or 0)
};

RecordFile::RecordFile() = default;
RecordFile::~RecordFile() {
    close();
}

bool RecordFile::create(const std::string& path, const std::vector<FieldSpec>& fields) {
    if (!isValidFieldList(fields)) return false;
    // Made exclusively, so that nothing already at the path (a dangling link too) is used or
    // removed: a failure removes only the file made here and what SQLite made beside it.
    if (!platform::createNewFile(path)) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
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
    std::string sql =
        "PRAGMA journal_mode=WAL;"
        "BEGIN;"
        "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
        " width INTEGER NOT NULL);"
        "CREATE TABLE rows(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL,"
        " deleted INTEGER NOT NULL DEFAULT 0" +
        smallCols +
        ");"
        "CREATE INDEX rows_by_recno ON rows(recno);"
        "CREATE TABLE memos(id INTEGER PRIMARY KEY REFERENCES rows(id) ON DELETE CASCADE" +
        memoCols +
        ");"
        "CREATE VIEW records AS SELECT " +
        viewCols + " FROM rows r JOIN memos m ON m.id = r.id ORDER BY r.recno;";
    sql += "INSERT INTO meta VALUES('format', '" + std::string(kFormatName) + "');";
    sql += "INSERT INTO meta VALUES('version', '" + std::to_string(kSchemaVersion) + "');";
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        Statement insertField(db, "INSERT INTO fields VALUES(?, ?, ?, ?)");
        for (size_t i = 0; ok && i < fields.size(); ++i) {
            insertField.bindInt(1, static_cast<std::int64_t>(i + 1));
            insertField.bind(2, fields[i].name);
            insertField.bind(3, std::string(typeName(fields[i].type)));
            insertField.bindInt(4, fields[i].width);
            ok = insertField.run();
        }
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) {
        for (const char* suffix : {"", "-wal", "-shm"}) platform::removeFile(path + suffix);
    }
    return ok;
}

// The objects of the schema of `db` as "type name on table", sorted, read from the schema alone;
// the result code of the read, SQLITE_DONE when it is whole.
int RecordFile::readSchemaObjects(sqlite3* db, std::vector<std::string>& objects) {
    objects.clear();
    Statement query(db, "SELECT type, name, tbl_name FROM sqlite_master");
    if (!query) return sqlite3_errcode(db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
    int rc;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        objects.push_back(columnText(query.get(), 0) + " " + columnText(query.get(), 1) + " on " +
                          columnText(query.get(), 2));
    }
    std::sort(objects.begin(), objects.end());
    return rc;
}

std::optional<std::vector<std::string>> RecordFile::foreignSchemaObjects(sqlite3* db) {
    std::vector<std::string> found;
    if (readSchemaObjects(db, found) != SQLITE_DONE) return std::nullopt;
    std::vector<std::string> foreign;
    const std::vector<std::string>& own = storeSchemaObjects();
    std::set_difference(found.begin(), found.end(), own.begin(), own.end(),
                        std::back_inserter(foreign));
    return foreign;
}

// What opening `db` would give: Opened for a record file (exactly its schema objects, its format
// named in meta, a field list that `acceptFields` takes and that its tables carry), Locked when
// another connection holds the file, else NotAStore. The objects are checked before any query
// touches a table or view, so nothing of a foreign schema runs. `fields` gets the field list.
RecordFile::OpenResult RecordFile::inspect(sqlite3* db, const FieldCheck& acceptFields,
                                           std::vector<FieldSpec>& fields) {
    const auto failure = [db](int code) {
        return isBusy(code) || isBusy(sqlite3_errcode(db)) ? OpenResult::Locked
                                                           : OpenResult::NotAStore;
    };
    std::vector<std::string> found;
    int rc = readSchemaObjects(db, found);
    if (rc != SQLITE_DONE) return failure(rc);
    if (found != storeSchemaObjects()) return OpenResult::NotAStore;
    Statement format(db, "SELECT value FROM meta WHERE key = 'format'");
    if (!format) return failure(SQLITE_ERROR);
    rc = sqlite3_step(format.get());
    if (rc != SQLITE_ROW || columnText(format.get(), 0) != kFormatName) return failure(rc);
    const OpenResult read = readFields(db, fields);
    if (read != OpenResult::Opened) return read;
    if (acceptFields && !acceptFields(fields)) return OpenResult::NotAStore;
    return hasFieldColumns(db, fields) ? OpenResult::Opened : OpenResult::NotAStore;
}

RecordFile::OpenResult RecordFile::readFields(sqlite3* db, std::vector<FieldSpec>& fields) {
    fields.clear();
    Statement s(db, "SELECT name, type, width FROM fields ORDER BY no");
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

// Whether the tables have a column for every field.
bool RecordFile::hasFieldColumns(sqlite3* db, const std::vector<FieldSpec>& fields) {
    return Statement(db, "SELECT id, recno, deleted" + columnsOf(fields, false) + " FROM rows") &&
           Statement(db, "SELECT id" + columnsOf(fields, true) + " FROM memos");
}

// A first look at the file alone, without its log and without a lock: whatever it is, neither
// it nor anything beside it can change.
bool RecordFile::looksLikeStore(const std::string& path, const FieldCheck& acceptFields) {
    const std::string uri = unchangeableUri(path);
    Deadline deadline;
    sqlite3* db = nullptr;
    bool store = false;
    if (!uri.empty() && sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                        nullptr) == SQLITE_OK) {
        guardConnection(db, &deadline);
        std::vector<FieldSpec> fields;
        store = inspect(db, acceptFields, fields) == OpenResult::Opened;
    }
    sqlite3_close(db);
    return store;
}

RecordFile::OpenResult RecordFile::open(const std::string& path, const FieldCheck& acceptFields,
                                        const RecordCheck& acceptRecords, Access access) {
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::toPath(path), ec)) {
        return std::filesystem::exists(platform::toPath(path), ec) ? OpenResult::NotAStore
                                                                   : OpenResult::Missing;
    }
    const bool withLog = hasLog(path);
    if (!isWholeDatabase(path, withLog))
        return heldElsewhere(path) ? OpenResult::Locked : OpenResult::NotAStore;
    // Without a log the file alone is the whole truth, and a look that cannot change it decides
    // (a foreign file's rollback journal, which a connection would play back, included). With a
    // log the file alone may be half-way through a checkpoint; the guarded connection decides.
    if (!withLog && !looksLikeStore(path, acceptFields))
        return heldElsewhere(path) ? OpenResult::Locked : OpenResult::NotAStore;
    // A connection that may not write cannot open a file in WAL mode with the exclusive lock
    // that keeps a running program out, so reading goes through a guarded connection that could
    // write, which must not meet a journal it would play back.
    if (access == Access::ReadOnly && hasHotJournal(path)) return OpenResult::NeedsRecovery;
    const bool logBefore = platform::fileExists(path + "-wal");
    const OpenResult result = take(path, acceptFields, acceptRecords, access);
    // Reading a file in WAL mode makes an empty log beside it; a refused file keeps none, nor
    // one read without a change.
    const bool madeLog = !logBefore && !hasLog(path);
    if (result != OpenResult::Opened) {
        close();
        if (madeLog) platform::removeFile(path + "-wal");
        return result;
    }
    m_removeMadeLog = access == Access::ReadOnly && madeLog;
    unlimitQueryTime(m_db);
    return result;
}

// Opens the file and checks it through its log, which holds what a killed session committed
// last, or may not be the file's own. Reading writes nothing, and until the file is claimed a
// close neither copies the log into the file nor removes it.
RecordFile::OpenResult RecordFile::take(const std::string& path, const FieldCheck& acceptFields,
                                        const RecordCheck& acceptRecords, Access access) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return OpenResult::NotAStore;
    }
    m_path = path;
    guardConnection(m_db, &m_queryDeadline);
    sqlite3_busy_timeout(m_db, 0);
    // Exclusive locking before the first access: the lock is held until close, so a second
    // instance cannot open the same store, and WAL runs without shared memory.
    exec("PRAGMA locking_mode=EXCLUSIVE");
    const OpenResult found = inspect(m_db, acceptFields, m_fields);
    if (found != OpenResult::Opened) return found;
    // The schema is exactly a store's, with no view or trigger that could run without end; what
    // is left takes as long as the store is large, which a time limit must not mistake for harm.
    unlimitQueryTime(m_db);
    // A damaged file is never loaded half-broken.
    if (!passesQuickCheck(m_db)) return OpenResult::NotAStore;
    std::vector<RowChange> misnumbered;
    if (!prepareStatements() || !loadRows(&misnumbered)) return OpenResult::NotAStore;
    if (acceptRecords && !acceptRecords(*this)) return OpenResult::NotAStore;
    if (access == Access::ReadWrite)
        return claim(misnumbered) ? OpenResult::Opened : OpenResult::Locked;
    // The mirror holds the records in their order already, and a missing memo row reads as
    // empty; the lock that the reads took stays until close.
    m_numbersOnlyInMemory = !misnumbered.empty();
    return exec("PRAGMA query_only=ON") ? OpenResult::Opened : OpenResult::NotAStore;
}

// Takes the write lock, which stays ours until close, and repairs the records in the same commit:
// numbers that another tool left with gaps, twins or none would put new records among the old
// ones, and a record without its memo row would drop what is written to its memos. From here on
// the file is ours: closing copies the log into it.
bool RecordFile::claim(const std::vector<RowChange>& misnumbered) {
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("BEGIN EXCLUSIVE")) {
        return false;
    }
    m_lockedSince = std::filesystem::file_time_type::clock::now();
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_log = platform::identityOf(m_path + "-wal");
    if (storeRows(misnumbered, true, 0) && addMissingMemos() && exec("COMMIT")) return true;
    exec("ROLLBACK");
    return false;
}

// Gives every record without a memo row an empty one. The records are found by walking the
// mirror's ids and the memo rows in id order, which costs a fraction of a lookup per record.
bool RecordFile::addMissingMemos() {
    std::vector<std::int64_t> ids;
    ids.reserve(m_rows.size());
    for (const Row& row : m_rows) ids.push_back(row.id);
    std::sort(ids.begin(), ids.end());
    std::vector<std::int64_t> missing;
    {
        Statement memos(m_db, "SELECT id FROM memos ORDER BY id");
        if (!memos) return false;
        int rc = sqlite3_step(memos.get());
        for (std::int64_t id : ids) {
            while (rc == SQLITE_ROW && sqlite3_column_int64(memos.get(), 0) < id)
                rc = sqlite3_step(memos.get());
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
            if (rc == SQLITE_DONE || sqlite3_column_int64(memos.get(), 0) != id)
                missing.push_back(id);
        }
    }
    for (std::int64_t id : missing) {
        m_stmts->insertMemo.bindInt(1, id);
        if (!m_stmts->insertMemo.run()) return false;
    }
    return true;
}

void RecordFile::close() {
    stopRecording();
    m_stmts.reset();
    if (m_log) {
        closeLeavingNoLog();
    } else {
        sqlite3_close(m_db);
        if (m_removeMadeLog && !hasLog(m_path)) platform::removeFile(m_path + "-wal");
    }
    m_db = nullptr;
    m_path.clear();
    m_lockedSince = {};
    m_log.reset();
    m_rowWatch = nullptr;
    m_fields.clear();
    m_slotOfField.clear();
    m_rows.clear();
    m_current = 0;
    m_transactionDepth = 0;
    m_transactionFailed = false;
    m_numbersOnlyInMemory = false;
    m_removeMadeLog = false;
}

// Copies the log into the file and leaves none behind: nothing of this session may be replayed
// into whatever file is at the path next time. SQLite removes the log at close only while the
// file is still at its path; when another file has come there (ours was moved away or renamed
// over), the log there is removed here, and only if it is still ours.
void RecordFile::closeLeavingNoLog() {
    sqlite3_commit_hook(m_db, nullptr, nullptr);
    if (m_transactionDepth > 0) exec("ROLLBACK");
    int moved = 0;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(m_db);
    const std::string log = m_path + "-wal";
    if (moved && platform::identityOf(log) == m_log) platform::removeFile(log);
}

void RecordFile::failCommitsForTesting(bool fail) {
    if (!m_db) return;
    // A commit hook that answers non-zero turns the COMMIT into a ROLLBACK.
    int (*refuse)(void*) = [](void*) { return 1; };
    sqlite3_commit_hook(m_db, fail ? refuse : nullptr, nullptr);
}

void RecordFile::failWritesForTesting(bool fail) {
    if (!m_db) return;
    // Setting an authorizer makes every prepared statement prepare again under it, so the kept
    // statements are refused too.
    int (*refuse)(void*, int, const char*, const char*, const char*, const char*) =
        [](void*, int action, const char*, const char*, const char*, const char*) {
            const bool writes =
                action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
            return writes ? SQLITE_DENY : SQLITE_OK;
        };
    sqlite3_set_authorizer(m_db, fail ? refuse : nullptr, nullptr);
}

void RecordFile::watchRowWritesForTesting(
    std::function<void(const std::string&, std::int64_t)> watch) {
    if (!m_db) return;
    m_rowWatch = std::move(watch);
    void (*report)(void*, int, const char*, const char*, sqlite3_int64) =
        [](void* self, int, const char*, const char* table, sqlite3_int64 id) {
            static_cast<RecordFile*>(self)->m_rowWatch(table, id);
        };
    sqlite3_update_hook(m_db, m_rowWatch ? report : nullptr, this);
}

bool RecordFile::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Whether the last statement changed exactly `count` rows: an update that reaches no row has
// stored nothing and must fail like any other write.
bool RecordFile::changedRows(std::int64_t count) const {
    return sqlite3_changes64(m_db) == count;
}

bool RecordFile::prepareStatements() {
    int slots = 0;
    for (const auto& f : m_fields)
        m_slotOfField.push_back(f.type == FieldType::Memo ? -1 : slots++);
    std::string marks;
    for (int k = 0; k < slots; ++k) marks += ", ?";
    m_stmts = std::make_unique<Statements>();
    m_stmts->insertRow =
        Statement(m_db, "INSERT INTO rows(recno, deleted" + columnsOf(m_fields, false) +
                            ") VALUES(?, 0" + marks + ")");
    m_stmts->insertMemo = Statement(m_db, "INSERT INTO memos(id) VALUES(?)");
    m_stmts->markDeleted = Statement(m_db, "UPDATE rows SET deleted = 1 WHERE id = ?");
    return m_stmts->insertRow && m_stmts->insertMemo && m_stmts->markDeleted;
}

// One pass over the table in its own order, the rows then put into record order here: about
// half the time of walking the record-number index and looking each row up. Numbers that are not
// all integers are left to SQLite's order of mixed types.
bool RecordFile::loadRows(std::vector<RowChange>* misnumbered) {
    std::vector<RowPlace> places;
    const std::string select =
        "SELECT id, deleted, recno" + columnsOf(m_fields, false) + " FROM rows";
    bool integers = true;
    if (!readRows(select, places, integers)) return false;
    if (!integers && !readRows(select + " ORDER BY recno, id", places, integers)) return false;
    if (integers && !std::is_sorted(places.begin(), places.end(), byNumber)) {
        std::sort(places.begin(), places.end(), byNumber);
        putInOrder(places);
    }
    for (size_t k = 0; misnumbered && k < places.size(); ++k) {
        const auto recno = static_cast<int>(k + 1);
        if (!places[k].integer || places[k].recno != recno)
            misnumbered->push_back({places[k].id, recno, {}});
    }
    return true;
}

bool RecordFile::byNumber(const RowPlace& a, const RowPlace& b) {
    return a.recno != b.recno ? a.recno < b.recno : a.id < b.id;
}

// Fills the mirror with the rows of `select` (id, deleted, recno and the small fields) as read,
// and `places` with each one's stored number; `integers` tells whether every number is one.
bool RecordFile::readRows(const std::string& select, std::vector<RowPlace>& places,
                          bool& integers) {
    Statement s(m_db, select);
    Statement count(m_db, "SELECT count(*) FROM rows");
    if (!s || !count || sqlite3_step(count.get()) != SQLITE_ROW) return false;
    m_rows.clear();
    places.clear();
    // One allocation each: growing them step by step would copy the mirror over and over.
    m_rows.reserve(static_cast<size_t>(sqlite3_column_int64(count.get(), 0)));
    places.reserve(m_rows.capacity());
    integers = true;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(s.get(), 0);
        row.deleted = sqlite3_column_int(s.get(), 1) != 0;
        int col = 3;
        for (const auto& f : m_fields)
            if (f.type != FieldType::Memo) row.small.push_back(columnValue(s.get(), col++, f.type));
        const bool integer = sqlite3_column_type(s.get(), 2) == SQLITE_INTEGER;
        integers = integers && integer;
        places.push_back({sqlite3_column_int64(s.get(), 2), row.id, recordCount(), integer});
        m_rows.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

// Moves every row to its place in `places` (sorted; `read` names where each row is now), one
// cycle of the permutation at a time, so no second copy of the mirror is needed.
void RecordFile::putInOrder(std::vector<RowPlace>& places) {
    constexpr int kPlaced = -1;
    for (int start = 0; start < recordCount(); ++start) {
        if (places[start].read == kPlaced) continue;
        Row carried = std::move(m_rows[start]);
        int at = start;
        while (places[at].read != start) {
            const int from = places[at].read;
            m_rows[at] = std::move(m_rows[from]);
            places[at].read = kPlaced;
            at = from;
        }
        m_rows[at] = std::move(carried);
        places[at].read = kPlaced;
    }
}

bool RecordFile::isMemo(int fieldNo) const {
    return m_slotOfField[fieldNo - 1] < 0;
}
int RecordFile::smallSlot(int fieldNo) const {
    return m_slotOfField[fieldNo - 1];
}

bool RecordFile::goTo(int recno) {
    if (recno < 1 || recno > recordCount()) return false;
    m_current = recno;
    return true;
}

FieldValue RecordFile::read(int fieldNo) const {
    if (fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size())) return std::string();
    const FieldType type = m_fields[fieldNo - 1].type;
    if (m_current < 1 || m_current > recordCount()) return emptyValue(type);
    const Row& row = m_rows[m_current - 1];
    if (!isMemo(fieldNo)) return row.small[smallSlot(fieldNo)];
    return readMemo(row, fieldNo).value_or(std::string());
}

std::optional<std::string> RecordFile::readMemo(const Row& row, int fieldNo) const {
    auto& stmt = m_stmts->selectMemo[fieldNo];
    if (!stmt)
        stmt = Statement(m_db, "SELECT " + sqlIdentifier(m_fields[fieldNo - 1].name) +
                                   " FROM memos WHERE id = ?");
    if (!stmt) return std::nullopt;
    stmt.bindInt(1, row.id);
    // No row is a record whose memo row a file opened read-only lacks: empty, as claim makes it.
    std::optional<std::string> value;
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) value = columnText(stmt.get(), 0);
    if (rc == SQLITE_DONE) value = std::string();
    sqlite3_reset(stmt.get());
    return value;
}

std::optional<std::string> RecordFile::textAt(int recno, int fieldNo) const {
    if (recno < 1 || recno > recordCount() || fieldNo < 1 ||
        fieldNo > static_cast<int>(m_fields.size()))
        return std::nullopt;
    const Row& row = m_rows[recno - 1];
    if (isMemo(fieldNo)) return readMemo(row, fieldNo);
    const FieldValue value = row.small[smallSlot(fieldNo)];
    const auto* text = std::get_if<std::string>(&value);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool RecordFile::scanMemo(int fieldNo, int first,
                          const std::function<bool(int, const std::string&)>& visit) const {
    if (!m_db || m_numbersOnlyInMemory || fieldNo < 1 ||
        fieldNo > static_cast<int>(m_fields.size()) || !isMemo(fieldNo))
        return false;
    Statement s(m_db, "SELECT r.recno, m." + sqlIdentifier(m_fields[fieldNo - 1].name) +
                          " FROM rows r JOIN memos m ON m.id = r.id WHERE r.recno >= ?"
                          " ORDER BY r.recno");
    if (!s) return false;
    s.bindInt(1, first);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (!visit(sqlite3_column_int(s.get(), 0), columnText(s.get(), 1))) return true;
    }
    return rc == SQLITE_DONE;
}

std::string RecordFile::readText(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

std::int64_t RecordFile::readInteger(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? *n : 0;
}

bool RecordFile::readLogical(int fieldNo) const {
    const FieldValue v = read(fieldNo);
    const auto* b = std::get_if<bool>(&v);
    return b && *b;
}

bool RecordFile::convertForField(const FieldSpec& field, const FieldValue& in, FieldValue& out) {
    switch (field.type) {
        case FieldType::Integer: {
            std::int64_t n = 0;
            if (!toInt32(in, n)) return false;
            out = n;
            return true;
        }
        case FieldType::Logical:
            if (!std::holds_alternative<bool>(in)) return false;
            out = in;
            return true;
        case FieldType::Text:
            if (const auto* s = std::get_if<std::string>(&in)) {
                out = text::cutToBytes(*s, static_cast<size_t>(field.width));
                return true;
            }
            return false;
        case FieldType::Memo:
            if (!std::holds_alternative<std::string>(in)) return false;
            out = in;
            return true;
    }
    return false;
}

// Runs `change` as one commit, or as part of the open transaction. False when the change or the
// commit failed; a failure rolls the whole group back, file and mirror.
template <class Change>
bool RecordFile::commitChange(Change&& change) {
    if (!begin()) return false;
    if (!change()) m_transactionFailed = true;
    return end();
}

RecordFile::Statement& RecordFile::updateStatement(int fieldNo) {
    auto& stmt = m_stmts->updateField[fieldNo];
    if (!stmt) {
        stmt = Statement(m_db, std::string("UPDATE ") + (isMemo(fieldNo) ? "memos" : "rows") +
                                   " SET " + sqlIdentifier(m_fields[fieldNo - 1].name) +
                                   " = ? WHERE id = ?");
    }
    return stmt;
}

bool RecordFile::storeValue(int fieldNo, std::int64_t id, const FieldValue& value) {
    Statement& stmt = updateStatement(fieldNo);
    stmt.bind(1, value);
    stmt.bindInt(2, id);
    return stmt.run() && changedRows(1);
}

// Updates up to kRowsPerUpdate rows, each matched by id to a row of the bound list; list rows
// left unbound are NULL and match nothing.
RecordFile::Statement& RecordFile::rowsUpdateStatement(bool setRecno, int fieldNo) {
    auto& stmt = m_stmts->updateRows[{setRecno, fieldNo}];
    if (stmt) return stmt;
    std::string columns = "id", marks = "?", sets;
    if (setRecno) {
        columns += ", recno";
        marks += ", ?";
        sets = "recno = v.recno";
    }
    if (fieldNo > 0) {
        columns += ", value";
        marks += ", ?";
        sets +=
            (sets.empty() ? "" : ", ") + sqlIdentifier(m_fields[fieldNo - 1].name) + " = v.value";
    }
    std::string list;
    for (int k = 0; k < kRowsPerUpdate; ++k) list += (k ? ", (" : "(") + marks + ")";
    stmt = Statement(m_db, "WITH v(" + columns + ") AS (VALUES " + list + ") UPDATE rows SET " +
                               sets + " FROM v WHERE rows.id = v.id");
    return stmt;
}

// Writes the new numbers (when `setRecno`) and values of field `fieldNo` (when not 0) of
// `changes`, a batch of rows per statement, in id order: the rows are then found one after
// another in the table. In the order of their numbers, in a store whose records were added all
// over the tree, every write goes to another part of it, which takes about twice as long.
bool RecordFile::storeRows(const std::vector<RowChange>& changes, bool setRecno, int fieldNo) {
    if (changes.empty()) return true;
    Statement& stmt = rowsUpdateStatement(setRecno, fieldNo);
    if (!stmt) return false;
    const std::vector<const RowChange*> inIdOrder = byId(changes);
    for (size_t first = 0; first < inIdOrder.size(); first += kRowsPerUpdate) {
        const size_t end = std::min(inIdOrder.size(), first + kRowsPerUpdate);
        int param = 1;
        for (size_t k = first; k < end; ++k) {
            const RowChange& change = *inIdOrder[k];
            stmt.bindInt(param++, change.id);
            if (setRecno) stmt.bindInt(param++, change.recno);
            if (fieldNo > 0) stmt.bind(param++, change.value);
        }
        if (!stmt.run() || !changedRows(static_cast<std::int64_t>(end - first))) return false;
        platform::beat(end, inIdOrder.size());
    }
    return true;
}

std::vector<const RecordFile::RowChange*> RecordFile::byId(const std::vector<RowChange>& changes) {
    std::vector<const RowChange*> sorted;
    sorted.reserve(changes.size());
    for (const RowChange& change : changes) sorted.push_back(&change);
    const auto idLess = [](const RowChange* a, const RowChange* b) { return a->id < b->id; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), idLess))
        std::sort(sorted.begin(), sorted.end(), idLess);
    return sorted;
}

bool RecordFile::write(int fieldNo, const FieldValue& value) {
    if (!m_db || fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size())) return false;
    if (m_current < 1 || m_current > recordCount()) return false;
    FieldValue converted;
    if (!convertForField(m_fields[fieldNo - 1], value, converted)) return false;
    Row& row = m_rows[m_current - 1];
    const bool memo = isMemo(fieldNo);
    if (!memo && row.small[smallSlot(fieldNo)] == converted) return true;  // nothing changes
    return commitChange([&] {
        if (!storeValue(fieldNo, row.id, converted)) return false;
        if (!memo) row.small[smallSlot(fieldNo)] = std::move(converted);
        return true;
    });
}

bool RecordFile::addRecord(const std::vector<FieldValue>& values) {
    if (!m_db || values.size() > m_fields.size()) return false;
    std::vector<FieldValue> full;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        FieldValue v = emptyValue(m_fields[i].type);
        if (i < values.size() && !convertForField(m_fields[i], values[i], v)) return false;
        full.push_back(std::move(v));
    }
    return commitChange([&] {
        Row row;
        auto& ins = m_stmts->insertRow;
        ins.bindInt(1, recordCount() + 1);
        int param = 2;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].type == FieldType::Memo) continue;
            ins.bind(param++, full[i]);
            row.small.push_back(full[i]);
        }
        if (!ins.run()) return false;
        row.id = sqlite3_last_insert_rowid(m_db);
        m_stmts->insertMemo.bindInt(1, row.id);
        if (!m_stmts->insertMemo.run()) return false;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const auto* memo = std::get_if<std::string>(&full[i]);
            if (m_fields[i].type != FieldType::Memo || memo->empty()) continue;
            if (!storeValue(static_cast<int>(i + 1), row.id, full[i])) return false;
        }
        m_rows.push_back(std::move(row));
        m_current = recordCount();
        return true;
    });
}

bool RecordFile::markDeleted() {
    if (!m_db || m_current < 1 || m_current > recordCount()) return false;
    Row& row = m_rows[m_current - 1];
    return commitChange([&] {
        m_stmts->markDeleted.bindInt(1, row.id);
        if (!m_stmts->markDeleted.run() || !changedRows(1)) return false;
        row.deleted = true;
        return true;
    });
}

FieldValue RecordFile::valueAt(int recno, int fieldNo) const {
    if (recno < 1 || recno > recordCount() || fieldNo < 1 ||
        fieldNo > static_cast<int>(m_fields.size()))
        return std::string();
    if (isMemo(fieldNo)) return emptyValue(m_fields[fieldNo - 1].type);
    return m_rows[recno - 1].small[smallSlot(fieldNo)];
}

bool RecordFile::isDeleted(int recno) const {
    return recno >= 1 && recno <= recordCount() && m_rows[recno - 1].deleted;
}

bool RecordFile::purge() {
    if (!m_db) return false;
    std::vector<int> kept;  // old numbers of the records that stay, in order
    for (int k = 1; k <= recordCount(); ++k)
        if (!m_rows[k - 1].deleted) kept.push_back(k);
    if (static_cast<int>(kept.size()) == recordCount()) return true;
    return commitChange([&] {
        if (!exec("DELETE FROM memos WHERE id IN (SELECT id FROM rows WHERE deleted <> 0)") ||
            !exec("DELETE FROM rows WHERE deleted <> 0")) {
            return false;
        }
        std::vector<RowChange> moved;
        for (size_t k = 0; k < kept.size(); ++k) {
            const int recno = static_cast<int>(k + 1);
            if (kept[k] != recno) moved.push_back({m_rows[kept[k] - 1].id, recno, {}});
        }
        if (!storeRows(moved, true, 0)) return false;
        std::vector<Row> rows;
        for (int old : kept) rows.push_back(std::move(m_rows[old - 1]));
        m_rows = std::move(rows);
        m_current = 0;
        return true;
    });
}

bool RecordFile::clear() {
    if (!m_db) return false;
    return commitChange([&] {
        if (!exec("DELETE FROM memos") || !exec("DELETE FROM rows")) return false;
        m_rows.clear();
        m_current = 0;
        return true;
    });
}

std::vector<int> RecordFile::renumber(const std::vector<int>& order) {
    return renumberRows(1, order, 0, {});
}

std::vector<int> RecordFile::renumber(const std::vector<int>& order, int fieldNo,
                                      const std::vector<FieldValue>& valuesByNewNumber) {
    return renumberFrom(1, order, fieldNo, valuesByNewNumber);
}

std::vector<int> RecordFile::renumberFrom(int first, const std::vector<int>& order, int fieldNo,
                                          const std::vector<FieldValue>& valuesByNewNumber) {
    const int n = recordCount();
    if (!m_db || fieldNo < 1 || fieldNo > static_cast<int>(m_fields.size()) || isMemo(fieldNo) ||
        first < 1 || first > n + 1 ||
        valuesByNewNumber.size() > static_cast<size_t>(n - first + 1)) {
        return {};
    }
    return renumberRows(first, order, fieldNo, valuesByNewNumber);
}

// Old → new numbers for `order` from number `first` on (index 0 unused), the records from `first`
// on that are not listed following in their old order; empty when `order` names a record before
// `first` or past the last, or one twice.
std::vector<int> RecordFile::numbering(int first, const std::vector<int>& order) const {
    const int n = recordCount();
    std::vector<int> oldToNew(static_cast<size_t>(n) + 1, 0);
    for (int old = 1; old < first && old <= n; ++old) oldToNew[old] = old;
    int next = first;
    for (int old : order) {
        if (old < first || old > n || oldToNew[old] != 0) return {};
        oldToNew[old] = next++;
    }
    for (int old = first; old <= n; ++old)
        if (oldToNew[old] == 0) oldToNew[old] = next++;
    return oldToNew;
}

// The renumbering from record `first` on, with field `fieldNo` (0: none) set from `values` by
// new number, each value converted as `write` does; the records before `first` are not looked
// at. A record that keeps its number is written
// only when its value changes, and then without its number, which spares the update of the
// record-number index.
std::vector<int> RecordFile::renumberRows(int first, const std::vector<int>& order, int fieldNo,
                                          const std::vector<FieldValue>& values) {
    if (!m_db) return {};
    std::vector<int> oldToNew = numbering(first, order);
    if (oldToNew.empty()) return {};
    const int n = recordCount();
    const int slot = fieldNo > 0 ? smallSlot(fieldNo) : -1;
    std::vector<RowChange> moved, revalued;
    for (int old = first; old <= n; ++old) {
        const Row& row = m_rows[old - 1];
        const int recno = oldToNew[old];
        const bool hasValue = slot >= 0 && recno - first < static_cast<int>(values.size());
        FieldValue value;
        if (hasValue && !convertForField(m_fields[fieldNo - 1], values[recno - first], value))
            return {};
        if (!hasValue && slot >= 0 && recno != old) value = row.small[slot];
        if (recno != old) {
            moved.push_back({row.id, recno, std::move(value)});
        } else if (hasValue && row.small[slot] != value) {
            revalued.push_back({row.id, recno, std::move(value)});
        }
    }
    const int current = m_current;
    const bool ok = commitChange([&] {
        if (!storeRows(moved, true, fieldNo) || !storeRows(revalued, false, fieldNo)) return false;
        // The moved records take each other's places; the others stay where they are.
        std::vector<Row> taken;
        taken.reserve(moved.size());
        for (int old = first; old <= n; ++old)
            if (oldToNew[old] != old) taken.push_back(std::move(m_rows[old - 1]));
        for (size_t k = 0; k < moved.size(); ++k) m_rows[moved[k].recno - 1] = std::move(taken[k]);
        for (auto* list : {&moved, &revalued}) {
            if (slot < 0) break;
            for (RowChange& c : *list) m_rows[c.recno - 1].small[slot] = std::move(c.value);
        }
        if (m_current >= 1) m_current = oldToNew[m_current];
        return true;
    });
    if (ok) return oldToNew;
    m_current = current;
    return {};
}

bool RecordFile::begin() {
    if (!m_db) return false;
    if (m_transactionDepth++ > 0) return true;
    m_transactionFailed = false;
    if (!exec("BEGIN IMMEDIATE")) {
        m_transactionDepth = 0;
        return false;
    }
    return true;
}

bool RecordFile::end() {
    if (!m_db || m_transactionDepth == 0) return false;
    if (--m_transactionDepth > 0) return !m_transactionFailed;
    if (!m_transactionFailed && exec("COMMIT")) return true;
    exec("ROLLBACK");
    reloadAfterFailure();
    return false;
}

// After a rollback the in-memory mirror may hold changes that never reached the file.
void RecordFile::reloadAfterFailure() {
    const int current = m_current;
    loadRows();
    m_current = current <= recordCount() ? current : 0;
    m_transactionFailed = false;
}

RecordFile::Space RecordFile::space() const {
    if (!m_db) return {};
    const auto pragma = [this](const char* sql) {
        Statement s(m_db, sql);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
    };
    const std::int64_t pageSize = pragma("PRAGMA page_size");
    return {pragma("PRAGMA page_count") * pageSize, pragma("PRAGMA freelist_count") * pageSize};
}

bool RecordFile::compact() {
    if (!m_db || m_transactionDepth > 0 || m_recording) return false;
    // VACUUM copies the records into a new database and writes it back through the log as one
    // transaction; row ids of the tables (the mirror's ids) stay as they are.
    return exec("VACUUM");
}

std::unique_ptr<RecordFile::Copy> RecordFile::startCopy(const std::string& target) {
    std::error_code ec;
    if (!m_db || !platform::isPlainFile(target) ||
        std::filesystem::file_size(platform::toPath(target), ec) != 0 || ec)
        return nullptr;
    sqlite3* db = nullptr;
    // Never made here: the caller made the file, so nothing that was at its name is written to.
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // A small cache makes the copy write out as it goes, not all at its end, and the checks
    // after it make it durable.
    sqlite3_exec(db, "PRAGMA cache_size=-256; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", m_db, "main");
    if (!backup) {
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Copy>(new Copy(db, backup));
}

RecordFile::Copy::~Copy() {
    sqlite3_backup_finish(m_backup);
    sqlite3_close(m_target);
}

RecordFile::Copy::Progress RecordFile::Copy::step(int pages) {
    switch (sqlite3_backup_step(m_backup, pages)) {
        case SQLITE_OK:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Progress::More;
        case SQLITE_DONE:
            return Progress::Done;
        default:
            return Progress::Failed;
    }
}

bool RecordFile::startRecording() {
    if (!m_db || m_recording) return false;
    if (sqlite3session_create(m_db, "main", &m_recording) != SQLITE_OK) {
        m_recording = nullptr;
        return false;
    }
    if (sqlite3session_attach(m_recording, "rows") != SQLITE_OK ||
        sqlite3session_attach(m_recording, "memos") != SQLITE_OK) {
        stopRecording();
        return false;
    }
    return true;
}

RecordFile::ChangeSet RecordFile::stopRecording() {
    if (!m_recording) return {};
    int size = 0;
    void* data = nullptr;
    ChangeSet changes;
    if (sqlite3session_changeset(m_recording, &size, &data) == SQLITE_OK && data)
        changes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    sqlite3_free(data);
    sqlite3session_delete(m_recording);
    m_recording = nullptr;
    return changes;
}

// The mirror brought to what an applied change set left in the rows table, from the set's own
// values: a reload would read every row and convert every name again, where a renumbering sets
// only numbers.
class RecordFile::MirrorUpdate {
  public:
    explicit MirrorUpdate(RecordFile& file) : m_file(file) {}

    // Takes one applied record of the rows table; a record the mirror cannot follow (a number
    // that is no integer) makes it reload instead.
    void take(int op, const std::vector<std::string>& columns,
              std::span<const ChangeValue> values) {
        if (m_reload) return;
        if (!m_following) startFollowing();
        const std::vector<Column>& meaning = meaningOf(columns);
        const std::int64_t id =
            values[0].other ? sqlite3_value_int64(values[0].other.get()) : values[0].integer;
        int index = indexOf(id);
        if (op == SQLITE_DELETE) {
            if (index >= 0) m_gone[index] = true;
            return;
        }
        // An update of a record that is gone from the file found no row there either.
        if (op != SQLITE_INSERT && (index < 0 || m_gone[index])) return;
        if (index < 0) index = addRow(id);
        // An insert may bring back a record that an earlier set of the sequence deleted.
        m_gone[index] = false;
        for (size_t c = 1; c < meaning.size() && !m_reload; ++c) set(index, meaning[c], values[c]);
    }

    // Puts the mirror in record order, as a reload would, the deleted rows gone.
    void finish() {
        if (m_reload) {
            m_file.loadRows();
            return;
        }
        if (!m_following) return;
        dropGoneRows();
        std::vector<RowPlace> places;
        if (!placesByNumber(places)) {
            places.clear();
            for (size_t k = 0; k < m_recnos.size(); ++k)
                places.push_back({m_recnos[k], m_file.m_rows[k].id, static_cast<int>(k), true});
            std::sort(places.begin(), places.end(), byNumber);
        }
        m_file.putInOrder(places);
    }

  private:
    // What a column of the rows table is to the mirror.
    struct Column {
        enum class Kind { Recno, Deleted, Small, Other } kind = Kind::Other;
        int slot = -1;
        FieldType type = FieldType::Text;
    };

    void startFollowing() {
        m_following = true;
        const auto& rows = m_file.m_rows;
        m_recnos.reserve(rows.size());
        std::int64_t smallestId = 0, largestId = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            m_recnos.push_back(static_cast<std::int64_t>(k + 1));
            smallestId = std::min(smallestId, rows[k].id);
            largestId = std::max(largestId, rows[k].id);
        }
        m_gone.assign(rows.size(), false);
        // Ids are row ids, mostly below twice the number of rows: a table by id, with room for
        // the ids of new records, is built in a fraction of the time of a hash map.
        if (smallestId >= 0 &&
            largestId < 2 * static_cast<std::int64_t>(rows.size()) + kDenseIdSlack) {
            m_indexById.assign(static_cast<size_t>(largestId + 1 + kDenseIdSlack), -1);
            for (size_t k = 0; k < rows.size(); ++k) m_indexById[rows[k].id] = static_cast<int>(k);
        } else {
            for (size_t k = 0; k < rows.size(); ++k)
                m_indexOfId.emplace(rows[k].id, static_cast<int>(k));
        }
    }

    int indexOf(std::int64_t id) const {
        if (!m_indexById.empty()) {
            return id >= 0 && id < static_cast<std::int64_t>(m_indexById.size()) ? m_indexById[id]
                                                                                 : -1;
        }
        const auto found = m_indexOfId.find(id);
        return found == m_indexOfId.end() ? -1 : found->second;
    }

    void remember(std::int64_t id, int index) {
        if (m_indexById.empty()) {
            m_indexOfId[id] = index;
        } else if (id >= 0 && id < static_cast<std::int64_t>(m_indexById.size())) {
            m_indexById[id] = index;
        } else {
            // An id past the table: the rest is looked up by hash.
            for (size_t k = 0; k < m_indexById.size(); ++k)
                if (m_indexById[k] >= 0)
                    m_indexOfId.emplace(static_cast<std::int64_t>(k), m_indexById[k]);
            m_indexById.clear();
            m_indexOfId[id] = index;
        }
    }

    // The places when the numbers are 1 to n, each once, as every command leaves them; false
    // for anything else, which is sorted as a reload would.
    bool placesByNumber(std::vector<RowPlace>& places) const {
        const auto n = static_cast<std::int64_t>(m_recnos.size());
        places.assign(m_recnos.size(), RowPlace{0, 0, -1, true});
        for (size_t k = 0; k < m_recnos.size(); ++k) {
            const std::int64_t recno = m_recnos[k];
            if (recno < 1 || recno > n || places[recno - 1].read >= 0) return false;
            places[recno - 1] = {recno, m_file.m_rows[k].id, static_cast<int>(k), true};
        }
        return true;
    }

    // The columns of one kind of change, looked up once per kind.
    const std::vector<Column>& meaningOf(const std::vector<std::string>& columns) {
        if (columns == m_namesOfMeaning) return m_meaning;
        m_namesOfMeaning = columns;
        m_meaning.clear();
        for (const std::string& name : columns) m_meaning.push_back(columnNamed(name));
        return m_meaning;
    }

    Column columnNamed(const std::string& name) const {
        if (sameColumnName(name, "recno")) return {Column::Kind::Recno};
        if (sameColumnName(name, "deleted")) return {Column::Kind::Deleted};
        const auto& fields = m_file.m_fields;
        for (size_t i = 0; i < fields.size(); ++i) {
            const int slot = m_file.m_slotOfField[i];
            if (slot >= 0 && sameColumnName(name, text::gbkToUtf8(fields[i].name)))
                return {Column::Kind::Small, slot, fields[i].type};
        }
        return {};
    }

    int addRow(std::int64_t id) {
        Row row;
        row.id = id;
        for (const FieldSpec& f : m_file.m_fields)
            if (f.type != FieldType::Memo) row.small.push_back(emptyValue(f.type));
        m_file.m_rows.push_back(std::move(row));
        m_recnos.push_back(0);
        m_gone.push_back(false);
        const int index = m_file.recordCount() - 1;
        remember(id, index);
        return index;
    }

    void set(int index, const Column& column, const ChangeValue& value) {
        Row& row = m_file.m_rows[index];
        switch (column.kind) {
            case Column::Kind::Recno:
                if (value.other) m_reload = true;
                m_recnos[index] = value.integer;
                break;
            case Column::Kind::Deleted:
                row.deleted = std::get<bool>(fieldValue(value, FieldType::Logical));
                break;
            case Column::Kind::Small:
                row.small[column.slot] = fieldValue(value, column.type);
                break;
            case Column::Kind::Other:
                break;
        }
    }

    void dropGoneRows() {
        auto& rows = m_file.m_rows;
        size_t kept = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (m_gone[k]) continue;
            if (kept != k) {
                rows[kept] = std::move(rows[k]);
                m_recnos[kept] = m_recnos[k];
            }
            ++kept;
        }
        rows.resize(kept);
        m_recnos.resize(kept);
    }

    RecordFile& m_file;
    std::vector<std::int64_t> m_recnos;  // each row's number in the file, by place in the mirror
    std::vector<bool> m_gone;
    static constexpr std::int64_t kDenseIdSlack = 1024;
    std::vector<int> m_indexById;  // by id, −1 for none; empty when the ids are too sparse
    std::unordered_map<std::int64_t, int> m_indexOfId;
    std::vector<std::string> m_namesOfMeaning;
    std::vector<Column> m_meaning;
    bool m_following = false;
    bool m_reload = false;
};

bool RecordFile::applyChanges(const std::vector<ChangeSet>& sequence, bool backwards) {
    if (!m_db || m_recording || sequence.empty()) return false;
    for (const ChangeSet& changes : sequence)
        if (changes.empty()) return false;
    MirrorUpdate mirror(*this);
    const auto follow = [&](int op, const auto& columns, auto values) {
        mirror.take(op, columns, values);
    };
    const bool ok = commitChange([&] {
        for (size_t k = 0; k < sequence.size(); ++k) {
            const ChangeSet& changes = sequence[backwards ? sequence.size() - 1 - k : k];
            if (!applyChangeSet(m_db, changes, backwards, "rows", follow)) return false;
        }
        mirror.finish();
        return true;
    });
    // A failure has reloaded the mirror already.
    m_current = 0;
    return ok;
}

std::int64_t RecordFile::idOf(int recno) const {
    return recno >= 1 && recno <= recordCount() ? m_rows[recno - 1].id : 0;
}

int RecordFile::recnoOf(std::int64_t id) const {
    for (int k = 1; k <= recordCount(); ++k)
        if (m_rows[k - 1].id == id) return k;
    return 0;
}

RecordFile::Transaction::Transaction(RecordFile& file) : m_file(file), m_open(file.begin()) {}

RecordFile::Transaction::~Transaction() {
    commit();
}

bool RecordFile::Transaction::commit() {
    if (m_open) m_committed = m_file.end();
    m_open = false;
    return m_committed;
}

void RecordFile::Transaction::rollback() {
    if (m_open) {
        m_file.m_transactionFailed = true;
        m_file.end();
    }
    m_open = false;
    m_committed = false;
}

}  // namespace tavrine
