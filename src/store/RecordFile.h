#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Files.h"
#include "store/IdIndex.h"
#include "store/RowTable.h"
#include "store/SmallValues.h"

struct sqlite3;
struct sqlite3_session;
struct sqlite3_backup;

namespace tavrine::store {

class SqlStatement;

enum class FieldType { Text, Integer, Memo, Logical };

struct FieldSpec {
    std::string name;  // at most 16 bytes
    FieldType type = FieldType::Text;
    int width = 0;  // text fields: 1 to 1024 bytes
};

// A single-table file of numbered records (1, 2, …) on SQLite. Records marked deleted keep their
// numbers until a purge. Every change is committed before the call returns, unless a Transaction
// is open, whose end commits them together. The small fields of every record are mirrored in
// memory, so reads of them cost no query; memo fields are read on demand.
// Texts are GBK bytes in the interface and UTF-8 in the file; a text that UTF-8 cannot carry
// unchanged (bytes that are no valid GBK) is kept as its raw bytes, so every text reads back as
// it was written. While open, changes go to a write-ahead log beside the file; none is left
// there after close.
class RecordFile {
  public:
    // NeedsRecovery (ReadOnly only): a writer that was stopped left a rollback journal beside
    // the file, which only opening it to write plays back; the file is left alone.
    // NotWritable (SnippetStore): a store that had to be brought to the current schema could not
    // be written; it is left as it was.
    enum class OpenResult { Opened, Missing, NotAStore, Locked, NeedsRecovery, NotWritable };
    // Whether a file with this field list is one the caller can use.
    using FieldCheck = std::function<bool(const std::vector<FieldSpec>&)>;
    // Whether the records of a file make sense to the caller; they can be read (valueAt,
    // isDeleted) but not changed.
    using RecordCheck = std::function<bool(const RecordFile&)>;

    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The objects of the schema of the SQLite database `db` that a record file does not have, as
    // "type name on table" (a trigger, another view or table: opening refuses such a file), read
    // from the schema alone so that none of them runs; nothing when the schema cannot be read.
    static std::optional<std::vector<std::string>> foreignSchemaObjects(sqlite3* db);

    // Creates a new, empty file with these fields. Fails (and touches nothing) when anything
    // already exists at `path`, a dangling symbolic link included, or the field list is invalid;
    // `reason`, when given, then gets why (as lastError() words it).
    static bool create(const std::string& path, const std::vector<FieldSpec>& fields,
                       std::string* reason = nullptr);

    // ReadOnly: the file, its log and what is beside it stay exactly as they were; every change
    // is refused.
    enum class Access { ReadWrite, ReadOnly };

    // Opens the file as the current store and takes an exclusive lock on it for as long as it is
    // open. A file that is damaged, foreign or locked is not changed in any way, nor its log.
    // Foreign is anything whose schema holds more than a record file's tables, index and view
    // (a trigger, another view or table), and a record file whose field list `acceptFields`
    // refuses. Damaged is a file that fails SQLite's quick check or whose records
    // `acceptRecords` refuses. Record numbers that are not 1..n in the file become 1..n in their
    // order, and a record without its memo row gets an empty one: in the file, or with ReadOnly
    // in memory only. Anything but Opened leaves the reason in lastError().
    // The checks of an open that walk the whole file: SQLite's quick check and the search for
    // records without their memo row. Left out (`fullCheck` false) only for a file that nobody has
    // written to since it was last checked, which the caller vouches for.
    struct OpenChecks {
        bool fullCheck;
    };
    OpenResult open(const std::string& path, const FieldCheck& acceptFields = {},
                    const RecordCheck& acceptRecords = {}, Access access = Access::ReadWrite,
                    OpenChecks checks = OpenChecks{true});
    // Test seam: how many opens of this process have made the full check.
    static int fullChecksForTesting();
    // Releases the file and its lock, with the log copied into the file and removed; an open
    // transaction's changes are rolled back.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // When this file took its lock (the file system's clock): no other process has written to it
    // since. The epoch while closed.
    std::filesystem::file_time_type lockedSince() const { return m_lockedSince; }
    // Whether the file at `path`, looked at read-only without its log and without a lock, is a
    // record file whose field list `acceptFields` takes; neither it nor anything beside it changes.
    static bool looksLikeStore(const std::string& path, const FieldCheck& acceptFields);

    // Why the last operation that failed did so, in UTF-8: what was being done and, where SQLite
    // refused it, SQLite's own message ("提交更改: database or disk is full"). Kept until the next
    // failure or open; empty before any.
    const std::string& lastError() const { return m_lastError; }

    // The open file's size and the part of it that its free pages take, in bytes.
    struct Space {
        std::int64_t total = 0;
        std::int64_t free = 0;
    };
    Space space() const;
    // Rewrites the open file without its free pages, in one step of its own: a failure leaves it
    // as it was. False, nothing done, inside a transaction or a recording, and on failure.
    bool compact();
    // Test seam: while on, every commit fails as on a full disk and its changes are rolled back,
    // file and mirror. Applies to the open file only; close() turns it off.
    void failCommitsForTesting(bool fail);
    // Test seam: while on, every statement that writes a row fails as on a full disk, also
    // inside a transaction. Applies to the open file only; close() turns it off.
    void failWritesForTesting(bool fail);
    // Test seam: while set, `watch(table, id)` learns of every row written to the open file, an
    // empty function ends it. close() ends it too.
    void watchRowWritesForTesting(
        std::function<void(const std::string& table, std::int64_t id)> watch);
    // The field list of the open file (empty while closed).
    const std::vector<FieldSpec>& fields() const { return m_fields; }

    // The number of records, those marked deleted included; 0 while closed.
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    // Whether record `recno` exists (marked deleted or not).
    bool hasRecord(int recno) const { return recno >= 1 && recno <= recordCount(); }

    // Field `fieldNo` (from 1) of record `recno` (from 1) in the field's type: nothing when there
    // is no such record or field, or (a memo field, read from the file) the file could not be
    // read. The small fields come from the mirror without a query.
    [[nodiscard]] std::optional<FieldValue> valueAt(int recno, int fieldNo) const;
    // The same for a text or memo field, an integer field and a logical field: nothing too for a
    // field of another type.
    [[nodiscard]] std::optional<std::string> textAt(int recno, int fieldNo) const;
    [[nodiscard]] std::optional<std::int64_t> integerAt(int recno, int fieldNo) const;
    [[nodiscard]] std::optional<bool> logicalAt(int recno, int fieldNo) const;

    // Reads memo field `fieldNo` of the records from `first` on, in record order, with one
    // statement, handing each to `visit(recno, text)` until it returns false. False when the
    // field is not a memo field or the file could not be read, or its record numbers were
    // repaired in memory only.
    bool scanMemo(int fieldNo, int first,
                  const std::function<bool(int recno, const std::string& text)>& visit) const;

    // Stores `value` into field `fieldNo` of record `recno`. A numeric value for an integer
    // field is converted (a real truncated toward zero); one outside the 32-bit range and any
    // other type mismatch are refused: false, nothing written. False too when there is no such
    // record or it is no longer in the file.
    bool write(int recno, int fieldNo, const FieldValue& value);

    // Appends a record with values for fields 1, 2, … (fewer allowed; the rest empty, 0 or
    // false) and returns its number; nothing, nothing added, when a value does not fit its field
    // or the file refuses it.
    std::optional<int> addRecord(const std::vector<FieldValue>& values);
    // Marks record `recno` deleted; false when there is no such record or the file refuses it.
    bool markDeleted(int recno);
    // Marks the listed records deleted in one commit (or as part of the open transaction), a
    // batch of them per statement; false, nothing marked, when one does not exist or the file
    // refuses them.
    bool markDeleted(std::span<const int> recnos);
    bool isDeleted(int recno) const;
    // Whether any record is marked deleted.
    bool hasMarkedRecords() const;
    // Removes the marked records and numbers the rest 1, 2, … in their order.
    bool purge();
    // Removes every record.
    bool clear();
    // Renumbers the records: `order[k]` is the old number of the record that becomes number
    // k + 1; records not listed follow in their old order. Returns old → new numbers (index 0
    // unused), or an empty vector on failure (nothing changed).
    std::vector<int> renumber(const std::vector<int>& order);
    // Renumbers as above and, in the same commit, sets small field `fieldNo` of the record that
    // becomes number k to `valuesByNewNumber[k - 1]` (records past the list keep theirs). Only
    // records whose number or value changes are written. Empty vector, nothing changed, on failure
    // or when a value does not fit the field (as `write` would refuse it).
    std::vector<int> renumber(const std::vector<int>& order, int fieldNo,
                              const std::vector<FieldValue>& valuesByNewNumber);
    // Renumbers as above from record `first` on only: `order[j]` is the old number (`first` or
    // later) of the record that becomes number first + j, the records from `first` on that are
    // not listed follow in their old order, those before `first` keep their numbers, and field
    // `fieldNo` of the record that becomes number first + j is set to `valuesByNewNumber[j]`.
    // Its time follows the records from `first` on.
    std::vector<int> renumberFrom(int first, const std::vector<int>& order, int fieldNo,
                                  const std::vector<FieldValue>& valuesByNewNumber);

    // Where a record's node stands in the tree while the program runs: the stable id of its
    // parent's record (kRootParent under the root item, which has no record; kTopLevelParent
    // beside it) and its order among its siblings (by key, then by id). Record numbers do not
    // change while the places do.
    struct Place {
        std::int64_t parentId = 0;
        std::int64_t key = 0;
        bool operator==(const Place&) const = default;
    };
    static constexpr std::int64_t kRootParent = 0;
    static constexpr std::int64_t kTopLevelParent = -1;
    // The place of record `recno`; nothing when there is no such record.
    std::optional<Place> placeOf(int recno) const;
    // Stores the places of the listed records (record number, place) in one commit, or as part
    // of the open transaction; false, nothing changed, when a record does not exist or the file
    // refuses them.
    bool setPlaces(std::span<const std::pair<int, Place>> places);
    // Notes in the file, with the open transaction or in a commit of its own, that the record
    // order and "上级" no longer describe the tree, its places do; written once, while the file is
    // not unsettled yet. A rollback takes the mark back with the rest. False, nothing changed,
    // when the file refuses it or has no places (version 1).
    bool markUnsettled();
    // Takes the mark back, likewise: the record order and "上级" describe the tree again.
    bool clearUnsettled();
    // Whether the file is unsettled, as the open transaction leaves it (false while closed).
    bool isUnsettled() const { return m_unsettled; }
    // Whether the open file has places: its schema is of version 2 or later.
    bool hasPlaces() const { return m_version >= 2; }
    // Brings a file of version 1 to version 2, with the open transaction or in a commit of its
    // own: the place columns come into `rows` (every place {kRootParent, 0} until the caller sets
    // them) and the version is raised. True, nothing done, for a file that has places already.
    bool addPlaces();

    // The changes of a group of writes, in a form that can take them back and do them again
    // (SQLite's session changeset); empty when nothing changed.
    using ChangeSet = std::string;
    // Starts noting every change to the records. False when there is no open file or a
    // recording runs already.
    bool startRecording();
    // Ends the recording and returns what changed since it started (empty when it failed).
    ChangeSet stopRecording();
    // Takes back (`backwards`, the last first) or does again the change sets of `sequence`, made
    // one after the other, in one commit, and brings the mirror up to date from the changes
    // themselves; false, nothing changed, when the file refuses them or one of them is empty.
    // `touched`, when given, gets the numbers of the records the sets changed.
    bool applyChanges(const std::vector<ChangeSet>& sequence, bool backwards,
                      std::vector<int>* touched = nullptr);
    // The stable id of record `recno` (0 when there is none), and the number of the record with
    // that id (0 when there is none), both in constant time.
    std::int64_t idOf(int recno) const;
    int recnoOf(std::int64_t id) const;

    // A copy of the open file written to a new file a few pages at a time (SQLite's online
    // backup), so a large store is copied without holding up the program; changes made through
    // this record file meanwhile are carried into the copy. It must end before the file closes.
    class Copy {
      public:
        enum class Progress { More, Done, Failed };
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        // Copies up to `pages` more pages.
        Progress step(int pages);
        // Why the copy failed, as lastError() words it; empty while it has not.
        const std::string& error() const { return m_error; }

      private:
        friend class RecordFile;
        Copy(sqlite3* target, sqlite3_backup* backup) : m_target(target), m_backup(backup) {}
        sqlite3* m_target;
        sqlite3_backup* m_backup;
        std::string m_error;
    };
    // Starts a copy into `target`, an empty regular file that the caller made for it; null when
    // it cannot start.
    std::unique_ptr<Copy> startCopy(const std::string& target);

    // Groups changes into one commit; nested transactions join the outermost one. A failed
    // statement inside rolls the whole group back when the outermost transaction ends.
    class Transaction {
      public:
        explicit Transaction(RecordFile& file);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // Ends the group now (the destructor then does nothing). True when no change in it
        // failed and, for the outermost transaction, the commit reached the file.
        bool commit();
        // Ends the group now, taking back every change in it (all of the outermost group, for a
        // nested one), file and mirror.
        void rollback();

      private:
        RecordFile& m_file;
        bool m_open = false;
        bool m_committed = false;
    };

  private:
    // 56 bytes a record for a short name and a few numbers.
    struct Row {
        std::int64_t id = 0;
        SmallValues small;  // one per non-memo field, in field order
        Place place;
        bool deleted = false;
    };
    // One record's new number and, when a field is rewritten with it, the field's new value.
    struct RowChange {
        std::int64_t id = 0;
        int recno = 0;
        FieldValue value;
    };
    struct Statements;
    class MirrorUpdate;
    OpenResult openChecked(const std::string& path, const FieldCheck& acceptFields,
                           const RecordCheck& acceptRecords, Access access, OpenChecks checks);
    OpenResult refusedFile(const std::string& path, std::string_view why);
    static bool lookAt(const std::string& path, const FieldCheck& acceptFields, std::string& why);
    OpenResult take(const std::string& path, const FieldCheck& acceptFields,
                    const RecordCheck& acceptRecords, Access access, OpenChecks checks);
    std::optional<std::string> readMemo(const Row& row, int fieldNo) const;
    bool claim(const std::vector<RowChange>& misnumbered, OpenChecks checks);
    void closeLeavingNoLog();
    bool addMissingMemos();
    bool prepareStatements();
    // Where a row read from the file belongs: its stored number (an integer or not) and id, and
    // its index in the mirror as read.
    struct RowPlace {
        std::int64_t recno = 0;
        std::int64_t id = 0;
        int read = 0;
        bool integer = false;
    };
    // Loads the mirror in record order; `misnumbered`, when given, gets every record whose stored
    // number is not its place.
    bool loadRows(std::vector<RowChange>* misnumbered = nullptr);
    // Record order: by number, twins by id.
    static bool byNumber(const RowPlace& a, const RowPlace& b);
    bool readRows(const std::string& select, std::vector<RowPlace>& places, bool& integers);
    void putInOrder(std::vector<RowPlace>& places);
    // Notes in the id index that record `recno` holds its row now (for any code that moves
    // rows of the mirror).
    void indexRow(int recno) { m_recnoOfId.set(m_rows[recno - 1].id, recno); }
    void indexAllRows();
    bool isMemo(int fieldNo) const;
    int smallSlot(int fieldNo) const;
    bool isField(int fieldNo) const;
    bool exec(const char* sql);
    // Each keeps the reason in m_lastError and returns false: `operation` with SQLite's message
    // of the statement that just failed, or with `why` of the record file's own.
    bool sqliteFailed(std::string_view operation) const;
    bool refused(std::string_view operation, std::string_view why) const;
    // Whether the last statement changed exactly `count` rows: an update that reaches no row has
    // stored nothing and must fail like any other write.
    bool changedRows(std::int64_t count, std::string_view operation) const;
    // Runs `change` as one commit, or as part of the open transaction. False when the change or
    // the commit failed; a failure rolls the whole group back, file and mirror.
    bool commitChange(const std::function<bool()>& change);
    SqlStatement& updateStatement(int fieldNo);
    bool storeValue(int fieldNo, std::int64_t id, const FieldValue& value);
    SqlStatement& rowsUpdateStatement(bool setRecno, int fieldNo);
    bool storeRows(const std::vector<RowChange>& changes, bool setRecno, int fieldNo);
    bool storePlaces(std::span<const std::pair<int, Place>> places);
    bool storeDeletedMarks(std::span<const int> recnos);
    bool storeFormat(bool unsettled);
    static std::vector<const RowChange*> byId(const std::vector<RowChange>& changes);
    std::vector<int> numbering(int first, const std::vector<int>& order) const;
    std::vector<int> renumberRows(int first, const std::vector<int>& order, int fieldNo,
                                  const std::vector<FieldValue>& valuesByNewNumber);
    bool begin();
    bool end();
    void reloadAfterFailure();
    static bool convertForField(const FieldSpec& field, const FieldValue& in, FieldValue& out);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::filesystem::file_time_type m_lockedSince{};
    std::optional<platform::FileIdentity>
        m_log;  // the file's own write-ahead log, once the file is ours
    std::chrono::steady_clock::time_point m_queryDeadline;
    sqlite3_session* m_recording = nullptr;
    std::unique_ptr<Statements> m_stmts;
    std::vector<FieldSpec> m_fields;
    std::vector<int> m_slotOfField;  // index into Row::small, −1 for memo fields
    RowTable<Row> m_rows;            // m_rows[recno - 1]
    IdIndex m_recnoOfId;             // kept with every change of m_rows; checked on every lookup
    mutable std::string m_lastError;
    std::function<void(const std::string&, std::int64_t)> m_rowWatch;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    // Opened read-only: whether the file's numbers differ from the mirror's, and whether reading
    // made the empty log beside it that close removes.
    bool m_numbersOnlyInMemory = false;
    bool m_removeMadeLog = false;
    int m_version = 0;  // the open file's schema version
    bool m_unsettled = false;
    bool m_unsettledAtBegin = false;  // as the outermost transaction found it
    int m_versionAtBegin = 0;
};

}  // namespace tavrine::store
