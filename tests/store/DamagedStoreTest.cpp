#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "app/Shell.h"
#include "platform/Files.h"
#include "store/SnippetStore.h"
#include "support/ChildProcess.h"
#include "support/FakeDesktop.h"
#include "support/RecordingLog.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::TreeNotation;
using testing::readFile;
using testing::writeFile;

void sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Runs SQL in WAL mode and closes without copying the log into the file: the changes exist only
// in "<path>-wal", as a killed program leaves them.
void sqlLeftInLog(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string all = "PRAGMA journal_mode=WAL;" + statements;
    ASSERT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_TRUE(std::filesystem::exists(platform::toPath(path + "-wal")));
}

// A record file with six fields, the first not the name of a snippet store, holding two records,
// and `statements` run on it afterwards.
void recordFileOfAnotherLayout(const std::string& path, const std::string& statements) {
    ASSERT_TRUE(store::RecordFile::create(path, {{testing::gbk("名称"), store::FieldType::Integer, 0},
                                          {"b", store::FieldType::Memo, 0},
                                          {"c", store::FieldType::Memo, 0},
                                          {"d", store::FieldType::Memo, 0},
                                          {"e", store::FieldType::Memo, 0},
                                          {"f", store::FieldType::Memo, 0}}));
    store::RecordFile file;
    ASSERT_EQ(file.open(path), store::RecordFile::OpenResult::Opened);
    ASSERT_TRUE(file.addRecord({std::int64_t{1}}) && file.addRecord({std::int64_t{2}}));
    file.close();
    sql(path, statements);
}

// A real store with records A and B, B marked deleted, and `statements` run on it afterwards.
void storeWith(const std::string& path, const std::string& statements) {
    ASSERT_TRUE(TreeNotation::writeStore(path, "@+(A,B)"));
    sql(path, "UPDATE rows SET deleted = 1 WHERE recno = 2;" + statements);
}

// A store of "A, B(C)" whose rows `statements` then change.
void storeAltered(const std::string& path, const std::string& statements) {
    ASSERT_TRUE(TreeNotation::writeStore(path, "@+(A,B(C))"));
    sql(path, statements.c_str());
}

// A store whose record-number index has its cells overwritten: SQLite's quick check finds it.
void storeWithABrokenIndex(const std::string& path) {
    storeAltered(path, "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'rows_by_recno'", -1, &s,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const long page = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    std::string bytes = readFile(path);
    const long pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    for (long k = page * pageSize - 24; k < page * pageSize; ++k) bytes[static_cast<size_t>(k)] = '\x7f';
    writeFile(path, bytes);
}

// A real store of a few hundred records, cut in half.
void truncatedStore(const std::string& path) {
    store::SnippetStore store(path);
    ASSERT_TRUE(store.CreateStore());
    tree::NodeTree tree;
    ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
    {
        store::RecordFile::Transaction t(store.records());
        for (int k = 0; k < 300; ++k) store.addNode({"node" + std::to_string(k), 0, 1, std::string(2000, 'c'), false, {}});
    }
    store.close();
    std::filesystem::resize_file(platform::toPath(path), std::filesystem::file_size(platform::toPath(path)) - 3 * 4096);
}

void randomBytes(const std::string& path) {
    std::mt19937 rng(3);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    writeFile(path, bytes);
}

// A file's bytes in short, so that a failure shows what changed: "none", or its size and a hash.
std::string fingerprint(const std::string& path) {
    if (!std::filesystem::exists(platform::toPath(path))) return "none";
    const std::string bytes = readFile(path);
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>()(bytes));
}

// The files SQLite could leave beside a store, each with its fingerprint.
std::vector<std::string> sideFiles(const std::string& path) {
    std::vector<std::string> out;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        out.push_back(suffix + (" " + fingerprint(path + suffix)));
    return out;
}

// A foreign file whose only table exists in its log.
void foreignFileWithItsLog(const std::string& path) {
    sqlLeftInLog(path, "CREATE TABLE t(x); INSERT INTO t VALUES('only in the log');");
}

// The log of such a foreign file, put beside `path`.
void foreignLogBeside(const std::string& path) {
    const std::string foreign = path + ".foreign";
    foreignFileWithItsLog(foreign);
    std::filesystem::rename(platform::toPath(foreign + "-wal"), platform::toPath(path + "-wal"));
}

const std::function<void(const std::string&)> kDamaged[] = {
    truncatedStore,
    randomBytes,
    [](const std::string& p) { writeFile(p, "[not a store]\r\nname=value\r\n"); },
    [](const std::string& p) { writeFile(p, ""); },
    [](const std::string& p) {
        writeFile(p, std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
    },
    [](const std::string& p) {
        sql(p, "CREATE TABLE t(x); INSERT INTO t VALUES('other program');");
    },
    [](const std::string& p) {
        sql(p, "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('format', 'other');");
    },
    [](const std::string& p) {
        sql(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    },
    foreignFileWithItsLog,
    [](const std::string& p) {
        storeWith(p,
                  "CREATE TRIGGER t AFTER DELETE ON rows BEGIN UPDATE memos SET \"代码\" = "
                  "'rewritten'; END;");
    },
    [](const std::string& p) {
        storeWith(p,
                  "CREATE TRIGGER t AFTER UPDATE ON memos BEGIN UPDATE memos SET \"备注\" = "
                  "'rewritten'; END;");
    },
    [](const std::string& p) { storeWith(p, "CREATE VIEW other AS SELECT * FROM rows;"); },
    [](const std::string& p) { storeWith(p, "CREATE TABLE other(x);"); },
    [](const std::string& p) {
        storeWith(p, "");
        sqlLeftInLog(p, "CREATE TRIGGER t AFTER DELETE ON rows BEGIN DELETE FROM memos; END;");
    },
    [](const std::string& p) {
        storeWith(p, "");
        foreignLogBeside(p);
    },
    [](const std::string& p) {
        recordFileOfAnotherLayout(p, "UPDATE rows SET recno = recno * 10;");
    },
    [](const std::string& p) { recordFileOfAnotherLayout(p, "PRAGMA journal_mode=DELETE;"); },
    [](const std::string& p) { storeAltered(p, "UPDATE rows SET \"上级\" = 3 WHERE recno = 1;"); },
    [](const std::string& p) { storeAltered(p, "UPDATE rows SET \"上级\" = 2 WHERE recno = 2;"); },
    [](const std::string& p) { storeAltered(p, "UPDATE rows SET \"图标\" = 8 WHERE recno = 3;"); },
    [](const std::string& p) { storeAltered(p, "UPDATE rows SET \"图标\" = -1 WHERE recno = 1;"); },
    storeWithABrokenIndex,
};
const char* const kDamagedNames[] = {"truncated store",
                                     "random bytes",
                                     "text file",
                                     "empty file",
                                     "SQLite header alone",
                                     "SQLite file of another program",
                                     "SQLite file with a foreign meta table",
                                     "foreign SQLite file in WAL mode",
                                     "foreign SQLite file whose data is in its log",
                                     "store with a trigger that rewrites the code at the purge",
                                     "store with a trigger on the memo writes",
                                     "store with another view",
                                     "store with another table",
                                     "store whose log adds a trigger",
                                     "store beside the log of a foreign file",
                                     "record file of another layout whose numbers want repair",
                                     "record file of another layout in rollback-journal mode",
                                     "store whose node has a parent after it",
                                     "store whose node is its own parent",
                                     "store with a kind above the eight",
                                     "store with a kind below the eight",
                                     "store with a broken index"};

TEST(DamagedStore, IsNotAStoreAndStaysByteForByteUnchanged) {
    for (size_t i = 0; i < std::size(kDamaged); ++i) {
        SCOPED_TRACE(kDamagedNames[i]);
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        kDamaged[i](path);
        const std::string before = fingerprint(path);
        const auto sidesBefore = sideFiles(path);
        store::SnippetStore store(path);
        tree::NodeTree tree;
        tree.addItem(-1, "design item", 0, 0, 0);
        EXPECT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::NotAStore);
        EXPECT_FALSE(store.isOpen());
        EXPECT_THAT(store.records().lastError(), ::testing::StartsWith("打开数据库: "));
        EXPECT_EQ(TreeNotation::print(tree), "design item");
        EXPECT_EQ(fingerprint(path), before);
        EXPECT_EQ(sideFiles(path), sidesBefore);
    }
}

// The message names the store by its path, which is UTF-8 and shown as GBK like every text.
std::string unopenableMessage(const std::string& path) {
    return testing::gbk("数据库文件“" + path +
                        "”无法打开：它可能已损坏、不是本程序的数据库，或正被另一个正在运行的程序使用。"
                        "该文件保持原样，未作任何改动。程序将在没有数据库的情况下运行。");
}

// The program tells the user once, runs with the root item alone and never writes over the file.
void expectShellRunsWithoutTheStore(const std::string& dir, const std::string& path) {
    const std::string before = fingerprint(path);
    const auto sidesBefore = sideFiles(path);
    FakeDesktop desktop;
    {
        testing::RecordingLog log;
        app::Shell shell(dir, desktop.ports());
        shell.OnMainWindowCreated();
        // The message speaks in general words; the log says which file and why.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_THAT(log.entries[0], ::testing::AllOf(::testing::StartsWith("打开“" + path + "” | "),
                                                     ::testing::Not(::testing::EndsWith("| "))));
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, unopenableMessage(path));
        EXPECT_EQ(desktop.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Warning);
        EXPECT_FALSE(shell.state().library.store.isOpen());
        EXPECT_EQ(shell.state().library.tree.count(), 1);
        EXPECT_EQ(shell.state().library.tree.selected(), 0);
        shell.OnMainWindowDestroying();
    }
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(fingerprint(path), before);
    EXPECT_EQ(sideFiles(path), sidesBefore);
}

TEST(DamagedStore, TheShellRunsWithoutItAndNeverRecreatesIt) {
    for (size_t i = 0; i < std::size(kDamaged); ++i) {
        SCOPED_TRACE(kDamagedNames[i]);
        testing::TempDir dir;
        kDamaged[i](dir.file("Tavrine.edb"));
        expectShellRunsWithoutTheStore(platform::toUtf8(dir.path()), dir.file("Tavrine.edb"));
    }
}

// The child: opens the store at arguments[0], then writes arguments[1]. Its exit code says
// whether the open refused the file as not a store.
int openForeignFile(const std::vector<std::string>& arguments) {
    store::SnippetStore store(arguments.at(0));
    tree::NodeTree tree;
    const bool refused = store.OpenStore(tree) == store::RecordFile::OpenResult::NotAStore;
    if (!platform::writeFile(arguments.at(1), "answered")) return 2;
    return refused ? 0 : 1;
}
const bool kOpenerRegistered = testing::addChildRole("open-foreign-file", openForeignFile);

// A foreign file whose objects bear the store's names, made so that a query on them never ends:
// the open still answers at once.
TEST(DamagedStore, AnEndlessQueryInAForeignFileCannotHoldUpTheOpen) {
    ASSERT_TRUE(kOpenerRegistered);
    const char* const endless =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT ";
    const std::string schemas[] = {
        std::string("CREATE VIEW meta AS ") + endless +
            "'format' AS key, 'tavrine-store' AS value FROM n;",
        std::string(
            "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('format', 'tavrine-store');"
            "CREATE VIEW fields AS ") +
            endless + "i AS no, 'f' AS name, 'memo' AS type, 0 AS width FROM n;",
    };
    for (const std::string& schema : schemas) {
        SCOPED_TRACE(schema);
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb");
        sql(path, schema);
        const std::string before = fingerprint(path);
        // A child that has not answered after a while is stuck: it is ended and the case fails.
        const std::string answered = dir.file("answered");
        testing::ChildProcess opener =
            testing::ChildProcess::ofRole("open-foreign-file", {path, answered});
        ASSERT_TRUE(opener.started());
        if (!testing::waitUntil([&] { return platform::fileExists(answered); },
                                std::chrono::seconds(20)))
            opener.kill();
        EXPECT_EQ(opener.wait(), 0);
        EXPECT_EQ(fingerprint(path), before);
    }
}

// What arrives at the store's path while the program has the store open.
struct Replacement {
    const char* what;
    std::function<void(const std::string& path, const std::string& elsewhere)> arrive;
    bool bringsItsLog;
};

void storeWithLog(const std::string& path) {
    ASSERT_TRUE(TreeNotation::writeStore(path, "@+(X,Y)"));
    sqlLeftInLog(path, "UPDATE memos SET \"备注\" = 'only in the log';");
}

void moveWithSideFiles(const std::string& from, const std::string& to) {
    for (const char* suffix : {"", "-wal", "-shm"})
        if (std::filesystem::exists(platform::toPath(from + suffix)))
            std::filesystem::rename(platform::toPath(from + suffix), platform::toPath(to + suffix));
}

// The store as its next open shows it: the tree, each item's code and remark.
std::string contentsOf(const std::string& path) {
    store::SnippetStore store(path);
    tree::NodeTree tree;
    if (store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) return "(no store)";
    std::string out = TreeNotation::print(tree);
    for (int i = 1; i < tree.count(); ++i) {
        const store::RecordFile& records = store.records();
        out += " " + records.textAt(tree.value(i), store::field::Code).value_or("") + "/" +
               records.textAt(tree.value(i), store::field::Remark).value_or("");
    }
    return out;
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    std::string out;
    while (sqlite3_step(s) == SQLITE_ROW)
        out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The program's own log goes with it at close: nothing of its session may be replayed into the file
// that is at the path next time, and a log that came with that file is that file's own.
TEST(ReplacedStore, TheCloseLeavesNoLogOfItsOwnAndKeepsAnotherFilesLog) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no one rename or replace a file that is open";
#endif
    const Replacement replacements[] = {
        {"the store moved away", [](const std::string&, const std::string&) {}, false},
        {"another store renamed over it",
         [](const std::string& path, const std::string& elsewhere) {
             ASSERT_TRUE(TreeNotation::writeStore(elsewhere, "@+(X,Y)"));
             std::filesystem::rename(platform::toPath(elsewhere), platform::toPath(path));
         },
         false},
        {"another store with its log renamed over it",
         [](const std::string& path, const std::string& elsewhere) {
             storeWithLog(elsewhere);
             moveWithSideFiles(elsewhere, path);
         },
         true},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.what);
        testing::TempDir dir;
        const std::string path = dir.file("Tavrine.edb"), moved = dir.file("moved.edb");
        store::SnippetStore store(path);
        ASSERT_TRUE(store.CreateStore());
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        ASSERT_TRUE(TreeNotation::fillStore(store, tree, "@+(A,B)"));
        std::filesystem::rename(platform::toPath(path), platform::toPath(moved));
        r.arrive(path, dir.file("other.edb"));
        const auto sidesOfTheArrival = sideFiles(path);
        ASSERT_NE(store.addNode({"C", 0, 1, "code of C", false, {}}), 0);
        store.close();

        EXPECT_EQ(sideFiles(path),
                  r.bringsItsLog ? sidesOfTheArrival : sideFiles(dir.file("none")));
        EXPECT_EQ(sideFiles(moved), sideFiles(dir.file("none")));
        EXPECT_EQ(contentsOf(moved), "@+(A,B,C) code of A/ code of B/ code of C/");
        if (std::filesystem::exists(platform::toPath(path))) {
            EXPECT_EQ(integrity(path), "ok");
            EXPECT_EQ(contentsOf(path),
                      r.bringsItsLog ? "@+(X,Y) code of X/only in the log code of Y/only in the log"
                                     : "@+(X,Y) code of X/ code of Y/");
        }
    }
}

TEST(LockedStore, ASecondOpenInTheSameProcessIsLockedAndHarmsNothing) {
    testing::TempDir dir;
    store::SnippetStore holder(dir.file("Tavrine.edb"));
    ASSERT_TRUE(holder.CreateStore());
    tree::NodeTree tree;
    ASSERT_EQ(holder.OpenStore(tree), store::RecordFile::OpenResult::Opened);
    ASSERT_TRUE(TreeNotation::fillStore(holder, tree, "@+(A,B)"));
    store::SnippetStore second(holder.path());
    tree::NodeTree other;
    EXPECT_EQ(second.OpenStore(other), store::RecordFile::OpenResult::Locked);
    EXPECT_EQ(other.count(), 0);
    // The holder goes on reading and writing, and its lock still holds.
    EXPECT_TRUE(holder.records().write(2, store::field::Name, std::string("B2")));
    EXPECT_EQ(second.OpenStore(other), store::RecordFile::OpenResult::Locked);
    holder.close();
    ASSERT_EQ(second.OpenStore(other), store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(other), "@+(A,B2)");
}

// The child: holds the store (arguments: store, ready file, release file) open until the test
// releases it, then checks that it is still its own. Its exit code says how far it got.
int holdStoreUntilReleased(const std::vector<std::string>& arguments) {
    const std::string& path = arguments.at(0);
    store::SnippetStore store(path);
    tree::NodeTree tree;
    if (store.OpenStore(tree) != store::RecordFile::OpenResult::Opened) return 1;
    if (!platform::writeFile(arguments.at(1), "ready")) return 2;
    if (!testing::waitUntil([&] { return platform::fileExists(arguments.at(2)); })) return 2;
    // Still ours after the other process's attempts.
    if (store.addNode({"B", 0, 1, "code of B", false, {}}) == 0) return 3;
    return store.records().textAt(1, store::field::Code) == TreeNotation::codeOf("A") ? 0 : 4;
}
const bool kHolderRegistered = testing::addChildRole("hold-store", holdStoreUntilReleased);

// Another process holds the store open: the open is refused as Locked, a plain SQLite connection
// can neither read nor write it, the program runs without it, and the holder's data is whole.
TEST(LockedStore, AStoreHeldByAnotherProcessIsLocked) {
    ASSERT_TRUE(kHolderRegistered);
    testing::TempDir dir;
    const std::string path = dir.file("Tavrine.edb");
    const std::string ready = dir.file("ready"), release = dir.file("release");
    ASSERT_TRUE(TreeNotation::writeStore(path, "@+(A)"));
    testing::ChildProcess holder = testing::ChildProcess::ofRole("hold-store", {path, ready, release});
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(testing::waitUntil([&] { return platform::fileExists(ready); }))
        << "the holder never opened the store";

    store::SnippetStore second(path);
    tree::NodeTree tree;
    EXPECT_EQ(second.OpenStore(tree), store::RecordFile::OpenResult::Locked);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM rows", nullptr, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM rows", nullptr, nullptr, nullptr), SQLITE_BUSY);
    sqlite3_close(db);
    expectShellRunsWithoutTheStore(platform::toUtf8(dir.path()), path);

    ASSERT_TRUE(platform::writeFile(release, "go"));
    EXPECT_EQ(holder.wait(), 0);
    ASSERT_EQ(second.OpenStore(tree), store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(tree), "@+(A,B)");
}

}  // namespace
}  // namespace tavrine
