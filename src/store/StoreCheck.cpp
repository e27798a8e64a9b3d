#include "store/StoreCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "platform/Files.h"
#include "store/RecordFile.h"
#include "store/Schema.h"

namespace tavrine::store {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Problem = StoreFinding::Problem;

// What lies beside a store file and decides how it can be read without a change.
struct Beside {
    bool logOrJournal = false;
    bool sharedMemory = false;
};

// A URI for sqlite3_open_v2 naming `path` read-only. Without a write-ahead log or a rollback
// journal the file holds everything committed and no program holds it (a running one keeps its
// log), so it is read as immutable, which creates nothing beside it. A shared-memory file that
// is there already is only read.
std::string readOnlyUri(const std::string& path, Beside beside) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    if (!beside.logOrJournal) return uri + "?mode=ro&immutable=1";
    return uri + (beside.sharedMemory ? "?mode=ro&readonly_shm=1" : "?mode=ro");
}

class Checker {
  public:
    Checker(sqlite3* db, std::chrono::milliseconds budget)
        : m_db(db), m_deadline(Clock::now() + budget) {
        sqlite3_exec(db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
        // SQLite calls overBudget about every 100 virtual machine instructions; a nonzero answer
        // makes the running query fail with SQLITE_INTERRUPT, which becomes an Unfinished finding.
        sqlite3_progress_handler(db, 100, &Checker::overBudget, this);
    }

    StoreCheckResult run() {
        const StoreCheckResult::Outcome format = checkFormat();
        if (format != StoreCheckResult::Outcome::Sound) return {format, {}};
        // Before any query touches a table, as opening does, so that nothing foreign runs.
        if (const auto foreign = RecordFile::foreignSchemaObjects(m_db);
            foreign && !foreign->empty()) {
            for (const std::string& object : *foreign) add(Problem::ForeignObject, 0, object);
            return {StoreCheckResult::Outcome::Foreign, std::move(m_findings)};
        }
        forEachRow("PRAGMA quick_check", [this](sqlite3_stmt* s) {
            const std::string line = columnText(s, 0);
            if (line != "ok") add(Problem::Integrity, 0, line);
        });
        forEachRow(
            "SELECT r.recno FROM rows r LEFT JOIN memos m ON m.id = r.id WHERE m.id IS NULL"
            " ORDER BY r.recno",
            [this](sqlite3_stmt* s) { add(Problem::MissingMemo, sqlite3_column_int(s, 0), {}); });
        forEachRow(
            "SELECT recno, \"图标\" FROM rows WHERE typeof(\"图标\") <> 'integer'"
            " OR \"图标\" NOT BETWEEN 0 AND 7 ORDER BY recno",
            [this](sqlite3_stmt* s) {
                add(Problem::KindOutOfRange, sqlite3_column_int(s, 0), columnText(s, 1));
            });
        // A run that did not end leaves its tree in the places, and "上级" as each record's parent
        // index when it was made.
        if (m_unsettled) {
            checkPlaces();
        } else {
            forEachRow("SELECT recno, \"上级\" FROM rows WHERE \"上级\" >= recno ORDER BY recno",
                       [this](sqlite3_stmt* s) {
                           add(Problem::ParentNotBefore, sqlite3_column_int(s, 0),
                               columnText(s, 1));
                       });
        }
        forEachRow("SELECT count(*), count(DISTINCT recno), min(recno), max(recno) FROM rows",
                   [this](sqlite3_stmt* s) { checkNumbering(s); });
        const auto outcome = m_findings.empty() ? StoreCheckResult::Outcome::Sound
                                                : StoreCheckResult::Outcome::Damaged;
        return {outcome, std::move(m_findings)};
    }

  private:
    static int overBudget(void* self) {
        return Clock::now() > static_cast<Checker*>(self)->m_deadline ? 1 : 0;
    }

    // Copies the bytes, since SQLite's pointer does not outlast the next step or finalize. The
    // length is asked for after the text because fetching the text may convert the value. NULL
    // gives an empty string.
    static std::string columnText(sqlite3_stmt* s, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col)))
                 : std::string();
    }

    void add(Problem problem, int recno, std::string detail) {
        if (m_findings.size() < kMaxFindings)
            m_findings.push_back({problem, recno, std::move(detail)});
    }

    StoreCheckResult::Outcome checkFormat() {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "SELECT value FROM meta WHERE key = 'format'", -1, &s,
                                    nullptr);
        std::string format;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) format = columnText(s, 0);
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return StoreCheckResult::Outcome::Locked;
        if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK)
            return StoreCheckResult::Outcome::NeedsRecovery;
        if (rc == SQLITE_INTERRUPT) stop(Problem::Unfinished, {});
        // A damaged file may not show its mark; the checks below say what is wrong with it.
        if (rc == SQLITE_CORRUPT || m_stopped) return StoreCheckResult::Outcome::Sound;
        const std::optional<bool> unsettled = isUnsettledFormat(format);
        m_unsettled = unsettled.value_or(false);
        return unsettled ? StoreCheckResult::Outcome::Sound : StoreCheckResult::Outcome::NotAStore;
    }

    // Every live record hangs from a live record, the root or the top level, and from these
    // through its ancestors (no cycle), as the load from the places needs.
    void checkPlaces() {
        struct Node {
            int recno;
            std::int64_t parent;
            bool live;
        };
        std::unordered_map<std::int64_t, Node> byId;
        forEachRow("SELECT id, recno, parent_id, deleted FROM rows", [&](sqlite3_stmt* s) {
            byId[sqlite3_column_int64(s, 0)] = {sqlite3_column_int(s, 1),
                                                sqlite3_column_int64(s, 2),
                                                sqlite3_column_int(s, 3) == 0};
        });
        enum class State { Unknown, Walking, Sound, Broken };
        std::unordered_map<std::int64_t, State> state;
        // In record order, so that a cycle is named by its first record.
        std::vector<std::pair<int, std::int64_t>> inOrder;
        for (const auto& [id, node] : byId)
            if (node.live) inOrder.emplace_back(node.recno, id);
        std::sort(inOrder.begin(), inOrder.end());
        std::vector<StoreFinding> found;
        for (const auto& [recno, id] : inOrder) {
            if (state[id] != State::Unknown) continue;
            // Up the ancestors until one whose state is known, then that state down the path.
            std::vector<std::int64_t> path;
            std::int64_t at = id;
            State end = State::Sound;
            while (true) {
                const auto it = byId.find(at);
                const State seen = state[at];
                if (seen == State::Sound || seen == State::Broken) {
                    end = seen;
                    break;
                }
                if (seen == State::Walking) {
                    found.push_back({Problem::PlaceCycle, it->second.recno, {}});
                    end = State::Broken;
                    break;
                }
                state[at] = State::Walking;
                path.push_back(at);
                const std::int64_t parent = it->second.parent;
                if (parent == RecordFile::kRootParent || parent == RecordFile::kTopLevelParent)
                    break;
                const auto up = byId.find(parent);
                if (up == byId.end() || !up->second.live) {
                    found.push_back(
                        {Problem::PlaceParentMissing, it->second.recno, std::to_string(parent)});
                    end = State::Broken;
                    break;
                }
                at = parent;
            }
            for (std::int64_t walked : path) state[walked] = end;
        }
        std::sort(found.begin(), found.end(),
                  [](const StoreFinding& a, const StoreFinding& b) { return a.recno < b.recno; });
        for (StoreFinding& f : found) add(f.problem, f.recno, std::move(f.detail));
    }

    // Distinct whole numbers, n of them, from 1 to n leave no gap. Records 1, 2, 4 fail because
    // the highest is 4 and n is 3; 1, 2, 2 fail with only two distinct numbers. An empty table
    // passes.
    void checkNumbering(sqlite3_stmt* s) {
        const sqlite3_int64 n = sqlite3_column_int64(s, 0), distinct = sqlite3_column_int64(s, 1);
        const sqlite3_int64 low = sqlite3_column_int64(s, 2), high = sqlite3_column_int64(s, 3);
        if (n == 0 || (distinct == n && low == 1 && high == n)) return;
        add(Problem::RecordNumbers, 0,
            std::to_string(n) + " 条记录，编号 " + std::to_string(low) + " 至 " +
                std::to_string(high) + "，不同的编号 " + std::to_string(distinct) + " 个");
    }

    void stop(Problem why, std::string detail) {
        m_stopped = true;
        add(why, 0, std::move(detail));
    }

    // Runs `sql`, handing each row to `row`; a query that fails is a finding, and one stopped by
    // the budget ends the check.
    void forEachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        if (m_stopped) return;
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr);
        // Setting rc back to SQLITE_OK after a row keeps the loop going, so afterwards it holds
        // the prepare's error, SQLITE_DONE or the last step's error.
        while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            row(s);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_INTERRUPT) {
            stop(Problem::Unfinished, {});
        } else if (rc == SQLITE_CORRUPT) {
            // Every later query would stumble over the same damage.
            stop(Problem::Integrity, sqlite3_errmsg(m_db));
        } else if (rc != SQLITE_DONE) {
            // A failure such as a missing table leaves m_stopped unset, so the later queries still
            // run.
            add(Problem::Unreadable, 0, sqlite3_errmsg(m_db));
        }
    }

    sqlite3* m_db;
    const Clock::time_point m_deadline;
    bool m_stopped = false;
    bool m_unsettled = false;
    std::vector<StoreFinding> m_findings;
};

}  // namespace

StoreCheckResult checkStore(const std::string& path, std::chrono::milliseconds budget) {
    if (!platform::fileExists(path)) return {StoreCheckResult::Outcome::Missing, {}};
    // The file is not read but through SQLite: opening and closing it anywhere else in this
    // process would drop the locks the process holds on it.
    std::error_code ec;
    if (!fs::is_regular_file(platform::toPath(path), ec))
        return {StoreCheckResult::Outcome::NotAStore, {}};
    const Beside beside{
        platform::fileExists(path + "-wal") || platform::fileExists(path + "-journal"),
        platform::fileExists(path + "-shm")};
    sqlite3* db = nullptr;
    StoreCheckResult result{StoreCheckResult::Outcome::NotAStore, {}};
    if (sqlite3_open_v2(readOnlyUri(path, beside).c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        result = Checker(db, budget).run();
    }
    sqlite3_close(db);
    if (!beside.sharedMemory) platform::removeFile(path + "-shm");
    return result;
}

std::string describeFinding(const StoreFinding& f) {
    const std::string record = "记录 " + std::to_string(f.recno);
    switch (f.problem) {
        case Problem::Integrity:
            return "文件已损坏：" + f.detail;
        case Problem::Unreadable:
            return "无法读取：" + f.detail;
        case Problem::ParentNotBefore:
            return record + " 的“上级”（" + f.detail + "）指向它自己或它之后的记录";
        case Problem::KindOutOfRange:
            return record + " 的“图标”（" + f.detail + "）不是 0 至 7 的类型";
        case Problem::MissingMemo:
            return record + " 没有代码和备注";
        case Problem::RecordNumbers:
            return "记录编号不是 1 至 n：" + f.detail;
        case Problem::Unfinished:
            return "检查超时，未能查完";
        case Problem::ForeignObject:
            return "含有 Tavrine 数据库没有的对象：" + f.detail;
        case Problem::PlaceParentMissing:
            return record + " 的上级节点（编号 " + f.detail + "）不存在";
        case Problem::PlaceCycle:
            return record + " 与它的上级节点构成环";
    }
    return {};
}

}  // namespace tavrine::store
