#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "platform/Files.h"
#include "store/Probe.h"
#include "store/QuickCheck.h"
#include "store/RecordFile.h"
#include "store/Schema.h"
#include "store/Statement.h"

// Opening a record file: the looks that come before it is trusted, the claim of its lock with
// the repairs of its numbers and memo rows, the load of the mirror, and the close that leaves no
// log behind.
namespace tavrine::store {

// A first look at the file alone, without its log and without a lock: whatever it is, neither
// it nor anything beside it can change.
bool RecordFile::looksLikeStore(const std::string& path, const FieldCheck& acceptFields) {
    std::string why;
    return lookAt(path, acceptFields, why);
}

// The same, `why` getting the reason a file of ours is refused (a version this program does not
// know), where there is one.
bool RecordFile::lookAt(const std::string& path, const FieldCheck& acceptFields, std::string& why) {
    const std::string uri = unchangeableUri(path);
    Deadline deadline;
    sqlite3* db = nullptr;
    bool store = false;
    if (!uri.empty() && sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                        nullptr) == SQLITE_OK) {
        guardConnection(db, &deadline);
        std::vector<FieldSpec> fields;
        store = inspect(db, acceptFields, fields, why) == OpenResult::Opened;
    }
    sqlite3_close(db);
    return store;
}

namespace {

// Why a file did not open, where SQLite gave no message of its own.
std::string_view openFailure(RecordFile::OpenResult result) {
    switch (result) {
        case RecordFile::OpenResult::Missing:
            return "文件不存在";
        case RecordFile::OpenResult::Locked:
            return "文件被另一程序占用";
        case RecordFile::OpenResult::NeedsRecovery:
            return "上次写入中断，留有须恢复的日志";
        default:
            return "不是可用的数据库文件";
    }
}

}  // namespace

namespace {

std::atomic<int> g_fullChecks{0};

}  // namespace

int RecordFile::fullChecksForTesting() {
    return g_fullChecks.load();
}

RecordFile::OpenResult RecordFile::open(const std::string& path, const FieldCheck& acceptFields,
                                        const RecordCheck& acceptRecords, Access access,
                                        OpenChecks checks) {
    m_lastError.clear();
    const OpenResult result = openChecked(path, acceptFields, acceptRecords, access, checks);
    if (result != OpenResult::Opened && m_lastError.empty())
        refused("打开数据库", openFailure(result));
    return result;
}

RecordFile::OpenResult RecordFile::openChecked(const std::string& path,
                                               const FieldCheck& acceptFields,
                                               const RecordCheck& acceptRecords, Access access,
                                               OpenChecks checks) {
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::toPath(path), ec)) {
        if (!std::filesystem::exists(platform::toPath(path), ec)) return OpenResult::Missing;
        refused("打开数据库", "不是普通文件");
        return OpenResult::NotAStore;
    }
    const bool withLog = hasLog(path);
    if (!isWholeDatabase(path, withLog)) return refusedFile(path, "不是完整的 SQLite 数据库");
    // Without a log the file alone is the whole truth, and a look that cannot change it decides
    // (a foreign file's rollback journal, which a connection would play back, included). With a
    // log the file alone may be half-way through a checkpoint; the guarded connection decides.
    std::string why;
    if (!withLog && !lookAt(path, acceptFields, why))
        return refusedFile(path, why.empty() ? "不是本程序的数据库" : why);
    // A connection that may not write cannot open a file in WAL mode with the exclusive lock
    // that keeps a running program out, so reading goes through a guarded connection that could
    // write, which must not meet a journal it would play back.
    if (access == Access::ReadOnly && hasHotJournal(path)) return OpenResult::NeedsRecovery;
    const bool logBefore = platform::fileExists(path + "-wal");
    const OpenResult result = take(path, acceptFields, acceptRecords, access, checks);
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

// A file that is no store: Locked when another connection holds it (a store in use may look
// damaged from outside), else NotAStore for `why`.
RecordFile::OpenResult RecordFile::refusedFile(const std::string& path, std::string_view why) {
    if (heldElsewhere(path)) return OpenResult::Locked;
    refused("打开数据库", why);
    return OpenResult::NotAStore;
}

// Opens the file and checks it through its log, which holds what a killed session committed
// last, or may not be the file's own. Reading writes nothing, and until the file is claimed a
// close neither copies the log into the file nor removes it.
RecordFile::OpenResult RecordFile::take(const std::string& path, const FieldCheck& acceptFields,
                                        const RecordCheck& acceptRecords, Access access,
                                        OpenChecks checks) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqliteFailed("打开数据库");
        return OpenResult::NotAStore;
    }
    m_path = path;
    guardConnection(m_db, &m_queryDeadline);
    sqlite3_busy_timeout(m_db, 0);
    // Exclusive locking before the first access: the lock is held until close, so a second
    // instance cannot open the same store, and WAL runs without shared memory.
    exec("PRAGMA locking_mode=EXCLUSIVE");
    std::string why;
    SchemaFacts facts;
    const OpenResult found = inspect(m_db, acceptFields, m_fields, why, &facts);
    if (found != OpenResult::Opened) {
        if (!why.empty()) {
            refused("读取数据库结构", why);
        } else if (found == OpenResult::NotAStore) {
            refused("打开数据库", "不是本程序的数据库");
        }
        return found;
    }
    // The schema is exactly a store's, with no view or trigger that could run without end; what
    // is left takes as long as the store is large, which a time limit must not mistake for harm.
    unlimitQueryTime(m_db);
    m_version = facts.version;
    m_unsettled = facts.unsettled;
    // A damaged file is never loaded half-broken.
    if (checks.fullCheck) ++g_fullChecks;
    if (checks.fullCheck && !passesQuickCheck(m_db)) {
        refused("打开数据库", "文件已损坏（完整性检查未通过）");
        return OpenResult::NotAStore;
    }
    std::vector<RowChange> misnumbered;
    if (!prepareStatements() || !loadRows(&misnumbered)) {
        sqliteFailed("读取记录");
        return OpenResult::NotAStore;
    }
    if (acceptRecords && !acceptRecords(*this)) {
        refused("打开数据库", "记录不构成节点树");
        return OpenResult::NotAStore;
    }
    if (access == Access::ReadWrite)
        return claim(misnumbered, checks) ? OpenResult::Opened : OpenResult::Locked;
    // The mirror holds the records in their order already, and a missing memo row reads as
    // empty; the lock that the reads took stays until close.
    m_numbersOnlyInMemory = !misnumbered.empty();
    return exec("PRAGMA query_only=ON") ? OpenResult::Opened : OpenResult::NotAStore;
}

// Takes the write lock, which stays ours until close, and repairs the records in the same commit:
// numbers that another tool left with gaps, twins or none would put new records among the old
// ones, and a record without its memo row would drop what is written to its memos. From here on
// the file is ours: closing copies the log into it.
bool RecordFile::claim(const std::vector<RowChange>& misnumbered, OpenChecks checks) {
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("BEGIN EXCLUSIVE")) {
        return sqliteFailed("锁定数据库");
    }
    m_lockedSince = std::filesystem::file_time_type::clock::now();
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_log = platform::identityOf(m_path + "-wal");
    const bool repaired =
        storeRows(misnumbered, true, 0) && (!checks.fullCheck || addMissingMemos());
    if (repaired && exec("COMMIT")) return true;
    if (repaired) sqliteFailed("修复记录编号");
    exec("ROLLBACK");
    return false;
}

// Gives every record without a memo row an empty one. The records are found by walking the
// mirror's ids and the memo rows in id order, which costs a fraction of a lookup per record.
bool RecordFile::addMissingMemos() {
    std::vector<std::int64_t> ids;
    ids.reserve(m_rows.size());
    for (size_t k = 0; k < m_rows.size(); ++k) ids.push_back(m_rows[k].id);
    std::sort(ids.begin(), ids.end());
    std::vector<std::int64_t> missing;
    {
        SqlStatement memos(m_db, "SELECT id FROM memos ORDER BY id");
        if (!memos) return sqliteFailed("补全备注");
        int rc = sqlite3_step(memos.get());
        for (std::int64_t id : ids) {
            while (rc == SQLITE_ROW && sqlite3_column_int64(memos.get(), 0) < id)
                rc = sqlite3_step(memos.get());
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqliteFailed("补全备注");
            if (rc == SQLITE_DONE || sqlite3_column_int64(memos.get(), 0) != id)
                missing.push_back(id);
        }
    }
    for (std::int64_t id : missing) {
        m_stmts->insertMemo.bindInt(1, id);
        if (!m_stmts->insertMemo.run()) return sqliteFailed("补全备注");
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
    m_recnoOfId.clear();
    m_transactionDepth = 0;
    m_transactionFailed = false;
    m_numbersOnlyInMemory = false;
    m_removeMadeLog = false;
    m_version = 0;
    m_unsettled = false;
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

bool RecordFile::prepareStatements() {
    int slots = 0;
    for (const auto& f : m_fields)
        m_slotOfField.push_back(f.type == FieldType::Memo ? -1 : slots++);
    std::string marks;
    for (int k = 0; k < slots; ++k) marks += ", ?";
    m_stmts = std::make_unique<Statements>();
    m_stmts->insertRow =
        SqlStatement(m_db, "INSERT INTO rows(recno, deleted" + columnsOf(m_fields, false) +
                               ") VALUES(?, 0" + marks + ")");
    m_stmts->insertMemo = SqlStatement(m_db, "INSERT INTO memos(id) VALUES(?)");
    m_stmts->markDeleted = SqlStatement(m_db, "UPDATE rows SET deleted = 1 WHERE id = ?");
    return m_stmts->insertRow && m_stmts->insertMemo && m_stmts->markDeleted;
}

// One pass over the table in its own order, the rows then put into record order here: about
// half the time of walking the record-number index and looking each row up. Numbers that are not
// all integers are left to SQLite's order of mixed types.
bool RecordFile::loadRows(std::vector<RowChange>* misnumbered) {
    std::vector<RowPlace> places;
    const std::string select = "SELECT id, deleted, recno" +
                               std::string(hasPlaces() ? ", parent_id, sibling_key" : "") +
                               columnsOf(m_fields, false) + " FROM rows";
    bool integers = true;
    if (!readRows(select, places, integers)) return false;
    if (!integers && !readRows(select + " ORDER BY recno, id", places, integers)) return false;
    if (integers && !std::is_sorted(places.begin(), places.end(), byNumber)) {
        std::sort(places.begin(), places.end(), byNumber);
        putInOrder(places);
    }
    indexAllRows();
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

// Fills the mirror with the rows of `select` (id, deleted, recno, the places when the file has
// them, and the small fields) as read, and `places` with each one's stored number; `integers`
// tells whether every number is one.
bool RecordFile::readRows(const std::string& select, std::vector<RowPlace>& places,
                          bool& integers) {
    SqlStatement s(m_db, select);
    SqlStatement count(m_db, "SELECT count(*) FROM rows");
    if (!s || !count || sqlite3_step(count.get()) != SQLITE_ROW) return false;
    m_rows.clear();
    places.clear();
    // One allocation each: growing them step by step would copy the mirror over and over.
    m_rows.reserve(static_cast<size_t>(sqlite3_column_int64(count.get(), 0)));
    places.reserve(static_cast<size_t>(sqlite3_column_int64(count.get(), 0)));
    integers = true;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(s.get(), 0);
        row.deleted = sqlite3_column_int(s.get(), 1) != 0;
        int col = 3;
        if (hasPlaces()) {
            row.place = {sqlite3_column_int64(s.get(), 3), sqlite3_column_int64(s.get(), 4)};
            col = 5;
        }
        for (const auto& f : m_fields)
            if (f.type != FieldType::Memo) appendColumn(row.small, s.get(), col++, f.type);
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
    indexAllRows();
}

}  // namespace tavrine::store
