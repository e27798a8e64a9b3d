#include <sqlite3.h>

#include <algorithm>
#include <span>
#include <unordered_map>

#include "store/ChangeApplier.h"
#include "store/RecordFile.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "text/Gbk.h"

// Recording the changes of a group of writes as SQLite's session change set, and applying such
// sets forwards or backwards (for undo and redo) with the mirror brought up to date from the
// sets themselves.
namespace tavrine::store {
namespace {

// The same from a value of a change set, as a reload would read it once the change is in the file.
FieldValue fieldValue(const ChangeValue& v, FieldType t) {
    if (v.other) return store::fieldValue(v.other.get(), t);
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

// A place column's value; the columns are NOT NULL INTEGER, so anything else reads as SQLite would.
std::int64_t integerOf(const ChangeValue& v) {
    return v.other ? sqlite3_value_int64(v.other.get()) : v.integer;
}

}  // namespace

bool RecordFile::startRecording() {
    if (!m_db) return refused("记录更改", "没有打开的数据库");
    if (m_recording) return refused("记录更改", "已在记录");
    if (sqlite3session_create(m_db, "main", &m_recording) != SQLITE_OK) {
        m_recording = nullptr;
        return sqliteFailed("记录更改");
    }
    if (sqlite3session_attach(m_recording, "rows") != SQLITE_OK ||
        sqlite3session_attach(m_recording, "memos") != SQLITE_OK) {
        sqliteFailed("记录更改");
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
        const std::int64_t id = integerOf(values[0]);
        int index = indexOf(id);
        if (op == SQLITE_DELETE) {
            if (index >= 0) {
                m_gone[index] = true;
                m_taken.push_back(index);
            }
            return;
        }
        // An update of a record that is gone from the file found no row there either.
        if (op != SQLITE_INSERT && (index < 0 || m_gone[index])) return;
        if (index < 0) index = addRow(id);
        // An insert may bring back a record that an earlier set of the sequence deleted.
        m_gone[index] = false;
        m_taken.push_back(index);
        for (size_t c = 1; c < meaning.size() && !m_reload; ++c) set(index, meaning[c], values[c]);
    }

    // Whether a set changed a record's place, which then describes the tree rather than the
    // record order does.
    bool movedPlaces() const { return m_movedPlaces; }

    // Puts the mirror in record order, as a reload would, the deleted rows gone. `touched`, when
    // given, gets the numbers of the records taken, in ascending order: a record gone from the
    // file its last number, the others their number now; and every number when the sets moved a
    // record that stays to another number, since no number held before names the same record.
    void finish(std::vector<int>* touched) {
        if (m_reload) {
            m_file.loadRows();
            if (touched) everyNumber(*touched);
            return;
        }
        if (!m_following) return;
        std::vector<int> taken = touched ? takenNumbers() : std::vector<int>();
        const bool keptNumbers = staysNumbered();
        dropGoneRows();
        std::vector<RowPlace> places;
        const bool numbered = placesByNumber(places);
        if (!numbered) {
            places.clear();
            for (size_t k = 0; k < m_recnos.size(); ++k)
                places.push_back({m_recnos[k], m_file.m_rows[k].id, static_cast<int>(k), true});
            std::sort(places.begin(), places.end(), byNumber);
        }
        m_file.putInOrder(places);
        if (!touched) return;
        if (keptNumbers && numbered) {
            *touched = std::move(taken);
        } else {
            everyNumber(*touched);
        }
    }

  private:
    // What a column of the rows table is to the mirror.
    struct Column {
        enum class Kind { Recno, Deleted, Small, ParentId, SiblingKey, Other } kind = Kind::Other;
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
        m_rowsBefore = rows.size();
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
        // Only a file with places has these columns, so only its sets name them.
        if (sameColumnName(name, "parent_id")) return {Column::Kind::ParentId};
        if (sameColumnName(name, "sibling_key")) return {Column::Kind::SiblingKey};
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
            case Column::Kind::ParentId:
                row.place.parentId = integerOf(value);
                m_movedPlaces = true;
                break;
            case Column::Kind::SiblingKey:
                row.place.key = integerOf(value);
                m_movedPlaces = true;
                break;
            case Column::Kind::Other:
                break;
        }
    }

    // The numbers of the records taken: a row that was there before keeps its number unless a
    // set gives it another, and one that came and went again within the sets had none.
    std::vector<int> takenNumbers() const {
        std::vector<int> numbers;
        numbers.reserve(m_taken.size());
        for (int index : m_taken) {
            const auto k = static_cast<size_t>(index);
            if (!m_gone[k]) {
                numbers.push_back(static_cast<int>(m_recnos[k]));
            } else if (k < m_rowsBefore) {
                numbers.push_back(index + 1);
            }
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }

    // Whether every record that was there before and stays keeps its number: the sets changed
    // no number and took records away only from the end, as undoing the newest records does.
    bool staysNumbered() const {
        bool goneBefore = false;
        for (size_t k = 0; k < m_rowsBefore; ++k) {
            if (m_gone[k]) {
                goneBefore = true;
            } else if (goneBefore || m_recnos[k] != static_cast<std::int64_t>(k + 1)) {
                return false;
            }
        }
        return true;
    }

    void everyNumber(std::vector<int>& numbers) const {
        numbers.resize(static_cast<size_t>(m_file.recordCount()));
        for (size_t k = 0; k < numbers.size(); ++k) numbers[k] = static_cast<int>(k + 1);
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
    std::size_t m_rowsBefore = 0;  // the rows of the mirror before the first set
    std::vector<int> m_taken;      // the mirror's rows that a set changed, by place, repeats kept
    static constexpr std::int64_t kDenseIdSlack = 1024;
    std::vector<int> m_indexById;  // by id, −1 for none; empty when the ids are too sparse
    std::unordered_map<std::int64_t, int> m_indexOfId;
    std::vector<std::string> m_namesOfMeaning;
    std::vector<Column> m_meaning;
    bool m_following = false;
    bool m_reload = false;
    bool m_movedPlaces = false;
};

bool RecordFile::applyChanges(const std::vector<ChangeSet>& sequence, bool backwards,
                              std::vector<int>* touched) {
    if (touched) touched->clear();
    if (!m_db) return refused("撤销或重做", "没有打开的数据库");
    if (m_recording) return refused("撤销或重做", "记录更改时不能应用");
    if (sequence.empty()) return refused("撤销或重做", "没有更改集");
    for (const ChangeSet& changes : sequence)
        if (changes.empty()) return refused("撤销或重做", "更改集为空");
    MirrorUpdate mirror(*this);
    const auto follow = [&](int op, const auto& columns, auto values) {
        mirror.take(op, columns, values);
    };
    const bool ok = commitChange([&] {
        for (size_t k = 0; k < sequence.size(); ++k) {
            const ChangeSet& changes = sequence[backwards ? sequence.size() - 1 - k : k];
            if (!applyChangeSet(m_db, changes, backwards, "rows", follow))
                return sqliteFailed("撤销或重做");
        }
        mirror.finish(touched);
        return !mirror.movedPlaces() || markUnsettled();
    });
    // A failure has reloaded the mirror already; it changed no record.
    if (!ok && touched) touched->clear();
    return ok;
}

}  // namespace tavrine::store
