#include "store/ChangeApplier.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/WorkBeat.h"

namespace tavrine::store {
namespace {

constexpr std::size_t kRowsPerStatement = 100;

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The value as the change set holds it, kept past the set's reading.
ChangeValue copied(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return {sqlite3_value_int64(v), nullptr};
    return {0, ChangeValue::Other(sqlite3_value_dup(v))};
}

void bind(sqlite3_stmt* s, int param, const ChangeValue& v) {
    if (v.other) {
        sqlite3_bind_value(s, param, v.other.get());
    } else {
        sqlite3_bind_int64(s, param, v.integer);
    }
}

// One kind of change: the table, the operation and the columns it names (the key column first).
struct Kind {
    std::string table;
    int op = 0;
    std::vector<int> columns;
    bool operator<(const Kind& o) const {
        return std::tie(table, op, columns) < std::tie(o.table, o.op, o.columns);
    }
    bool operator==(const Kind&) const = default;
};

// The values of the records of one kind, back to back: as many a record as the kind names columns.
using Records = std::vector<ChangeValue>;

class Applier {
  public:
    Applier(sqlite3* db, bool backwards) : m_db(db), m_backwards(backwards) {}

    bool read(const std::string& changes) {
        sqlite3_changeset_iter* it = nullptr;
        if (sqlite3changeset_start(&it, static_cast<int>(changes.size()),
                                   const_cast<char*>(changes.data())) != SQLITE_OK) {
            return false;
        }
        int rc;
        while ((rc = sqlite3changeset_next(it)) == SQLITE_ROW) {
            if (!take(it)) break;
        }
        return sqlite3changeset_finalize(it) == SQLITE_OK && rc == SQLITE_DONE;
    }

    bool write() {
        std::size_t total = 0, done = 0;
        for (const auto& [kind, records] : m_changes) total += records.size() / kind.columns.size();
        for (auto& [kind, records] : m_changes) {
            inKeyOrder(records, kind.columns.size());
            const std::size_t recordCount = records.size() / kind.columns.size();
            for (std::size_t first = 0; first < recordCount; first += kRowsPerStatement) {
                const std::size_t count = std::min(kRowsPerStatement, recordCount - first);
                if (!run(kind, records, first, count)) return false;
                platform::beat(done += count, total);
            }
        }
        return true;
    }

    // Hands every record of `table` to `applied`.
    void report(const std::string& table, const AppliedRecord& applied) {
        for (const auto& [kind, records] : m_changes) {
            if (kind.table != table) continue;
            std::vector<std::string> names;
            for (int c : kind.columns)
                names.push_back(columnNames(table).at(static_cast<std::size_t>(c)));
            const std::size_t width = kind.columns.size();
            for (std::size_t at = 0; at < records.size(); at += width)
                applied(kind.op, names, std::span(records).subspan(at, width));
        }
    }

  private:
    static std::int64_t keyOf(const ChangeValue& key) {
        return key.other ? sqlite3_value_int64(key.other.get()) : key.integer;
    }

    // The records of one statement found one after another rather than all over the table: in
    // the order a change set lists them, the same changes take several times as long.
    static void inKeyOrder(Records& records, std::size_t width) {
        std::vector<std::size_t> starts;
        starts.reserve(records.size() / width);
        for (std::size_t at = 0; at < records.size(); at += width) starts.push_back(at);
        std::sort(starts.begin(), starts.end(), [&](std::size_t a, std::size_t b) {
            return keyOf(records[a]) < keyOf(records[b]);
        });
        Records sorted;
        sorted.reserve(records.size());
        for (std::size_t at : starts)
            for (std::size_t c = at; c < at + width; ++c) sorted.push_back(std::move(records[c]));
        records = std::move(sorted);
    }

    // One change, or taken back the change that undoes it: an insert names every column, a
    // deletion the key, an update the key and the columns it sets.
    bool take(sqlite3_changeset_iter* it) {
        const char* table = nullptr;
        int columnCount = 0, recorded = 0, indirect = 0;
        unsigned char* isKey = nullptr;
        if (sqlite3changeset_op(it, &table, &columnCount, &recorded, &indirect) != SQLITE_OK ||
            sqlite3changeset_pk(it, &isKey, nullptr) != SQLITE_OK || !isKey[0]) {
            return false;
        }
        Kind& kind = m_kind;
        kind.table = table;
        kind.op = m_backwards ? reversed(recorded) : recorded;
        kind.columns.assign(1, 0);
        std::vector<ChangeValue>& values = m_values;
        values.clear();
        sqlite3_value* v = nullptr;
        // The key never changes: an inserted record's new one, else the old one.
        const int got = recorded == SQLITE_INSERT ? sqlite3changeset_new(it, 0, &v)
                                                  : sqlite3changeset_old(it, 0, &v);
        if (got != SQLITE_OK) return false;
        values.push_back(copied(v));
        // The old values of a recorded deletion or update are those that take it back.
        const auto valueOf = m_backwards ? sqlite3changeset_old : sqlite3changeset_new;
        for (int c = 1; kind.op != SQLITE_DELETE && c < columnCount; ++c) {
            // An update names only the columns it sets.
            if (recorded == SQLITE_UPDATE) {
                if (sqlite3changeset_new(it, c, &v) != SQLITE_OK) return false;
                if (!v) continue;
            }
            if (valueOf(it, c, &v) != SQLITE_OK) return false;
            if (!v) continue;
            kind.columns.push_back(c);
            values.push_back(copied(v));
        }
        Records& records = recordsOf(kind);
        for (ChangeValue& value : values) records.push_back(std::move(value));
        return true;
    }

    // The records of `kind`; a change set lists the changes of one table together, so most
    // changes are of the kind of the change before.
    Records& recordsOf(const Kind& kind) {
        if (!m_last || m_last->first != kind) m_last = &*m_changes.try_emplace(kind).first;
        return m_last->second;
    }

    static int reversed(int op) {
        return op == SQLITE_INSERT ? SQLITE_DELETE : op == SQLITE_DELETE ? SQLITE_INSERT : op;
    }

    const std::vector<std::string>& columnNames(const std::string& table) {
        auto& names = m_columns[table];
        if (!names.empty()) return names;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, ("PRAGMA table_info(" + quoted(table) + ")").c_str(), -1, &s,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
        return names;
    }

    std::string statementText(const Kind& kind, std::size_t count) {
        const auto& names = columnNames(kind.table);
        const std::string table = quoted(kind.table), key = quoted(names.at(0));
        std::string marks = "(?";
        for (std::size_t c = 1; c < kind.columns.size(); ++c) marks += ", ?";
        marks += ")";
        std::string list;
        for (std::size_t k = 0; k < count; ++k)
            list += (k ? ", " : "") + (kind.op == SQLITE_DELETE ? "?" : marks);
        if (kind.op == SQLITE_DELETE)
            return "DELETE FROM " + table + " WHERE " + key + " IN (" + list + ")";
        std::string columns;
        for (int c : kind.columns)
            columns +=
                (columns.empty() ? "" : ", ") + quoted(names.at(static_cast<std::size_t>(c)));
        if (kind.op == SQLITE_INSERT)
            return "INSERT OR REPLACE INTO " + table + "(" + columns + ") VALUES " + list;
        std::string sets, aliases = "k";
        for (std::size_t c = 1; c < kind.columns.size(); ++c) {
            // Appended: `"c" + std::to_string(c)` draws a false -Wrestrict from g++ 12 at -O3.
            std::string alias = "c";
            alias += std::to_string(c);
            aliases += ", " + alias;
            sets += (c > 1 ? ", " : "") +
                    quoted(names.at(static_cast<std::size_t>(kind.columns[c]))) + " = v." + alias;
        }
        return "WITH v(" + aliases + ") AS (VALUES " + list + ") UPDATE " + table + " SET " + sets +
               " FROM v WHERE " + table + "." + key + " = v.k";
    }

    // The statement for `count` records of a kind, prepared once.
    sqlite3_stmt* statement(const Kind& kind, std::size_t count) {
        auto& stmt = m_statements[{kind, count}];
        if (!stmt) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(m_db, statementText(kind, count).c_str(), -1, &s, nullptr) !=
                SQLITE_OK)
                return nullptr;
            stmt.reset(s);
        }
        return stmt.get();
    }

    bool run(const Kind& kind, const Records& records, std::size_t first, std::size_t count) {
        sqlite3_stmt* s = statement(kind, count);
        if (!s) return false;
        const std::size_t width = kind.columns.size();
        int param = 1;
        for (std::size_t c = first * width; c < (first + count) * width; ++c)
            bind(s, param++, records[c]);
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return done;
    }

    sqlite3* m_db;
    const bool m_backwards;
    std::map<Kind, Records> m_changes;
    std::pair<const Kind, Records>* m_last = nullptr;
    // The change being read.
    Kind m_kind;
    std::vector<ChangeValue> m_values;
    std::map<std::string, std::vector<std::string>> m_columns;
    struct StatementFree {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::map<std::pair<Kind, std::size_t>, std::unique_ptr<sqlite3_stmt, StatementFree>>
        m_statements;
};

}  // namespace

void ChangeValue::Free::operator()(sqlite3_value* v) const {
    sqlite3_value_free(v);
}

bool applyChangeSet(sqlite3* db, const std::string& changes, bool backwards,
                    const std::string& table, const AppliedRecord& applied) {
    Applier applier(db, backwards);
    if (!applier.read(changes) || !applier.write()) return false;
    applier.report(table, applied);
    return true;
}

}  // namespace tavrine::store
