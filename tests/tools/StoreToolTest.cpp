// tavrine-store run as a script runs it: its output, its exit status, and a store it may not
// use left exactly as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <utility>

#include "exchange/ExchangeSupport.h"
#include "platform/Files.h"
#include "platform/Version.h"
#include "store/SnippetStore.h"
#include "support/ChildProcess.h"
#include "support/ClosedFile.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

// The exit of -1 stands for a run that gave no status. No test expects that number, so a
// comparison of the status fails on it.
struct ToolRun {
    int exit = -1;
    std::string out, err;
};

// Standard error is the console's text stream, which ends lines the system's way.
#ifdef _WIN32
const std::string kErrorLineEnd = "\r\n";
#else
// Only a comparison of the whole error text needs this; lineCount counts line feeds, and both
// endings hold exactly one.
const std::string kErrorLineEnd = "\n";
#endif

// Counts line feeds, not pieces of text: "a\nb" gives 1 and "a" gives 0. Expecting 1 therefore
// also demands that the message ends its line.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class StoreTool : public ::testing::Test {
  protected:
    // Runs the tool to its end and collects what it wrote. The start is checked with EXPECT
    // because ASSERT needs a function that returns void.
    ToolRun run(const std::vector<std::string>& args) {
        const auto [out, err] = freshOutputFiles();
        ChildProcess tool(TAVRINE_STORE_BINARY, args, out, err);
        EXPECT_TRUE(tool.started());
        // Braced initializers are evaluated from left to right, so the wait is over before either
        // file is read. Reading first could miss output still to come.
        return ToolRun{tool.wait().value_or(-1), readFile(out), readFile(err)};
    }
    // The notation gives the tree in pre-order: "F(A,B),C" is a folder F holding A and B, then C
    // beside F. A node's text follows "=", and without one it is "code of " and its name; "N:"
    // makes a constant.
    std::string makeStore(const std::string& name, const std::string& notation) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(TreeNotation::writeStore(path, notation));
        return path;
    }
    // Files for one run's standard output and error. Each run has its own: under Wine an ended
    // child may still hold the previous run's files for a moment, and they cannot be created anew.
    std::pair<std::string, std::string> freshOutputFiles() {
        // Counting before use makes the first pair out-1 and err-1. A test that starts a process
        // without run() must take its files here too, or it would collide with them.
        const std::string run = std::to_string(++m_runs);
        return {io.file("out-" + run), io.file("err-" + run)};
    }
    // Changes the store as another tool would, behind the program's back.
    static void changeWithAnotherTool(const std::string& store, const char* sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves only this helper; the calling test carries on with the store
        // unchanged.
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Stores live in dir; captured output, exports and import sources go to io. Tests compare the
    // contents of dir before and after a run, so anything else written there would look like a
    // change made by the tool.
    TempDir dir, io;

  private:
    int m_runs = 0;
};

// Help asked for is a success: status 0, the text on standard output and nothing on standard
// error. Each usage line is searched for by itself, so their order and the words between them are
// free.
TEST_F(StoreTool, HelpDocumentsEveryCommand) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    for (const char* usage :
         {"tavrine-store ls [--tree] STORE", "tavrine-store cat STORE NODE",
          "tavrine-store export STORE [NODE] DIR [--gbk] [--replace]",
          "tavrine-store import STORE DIR [--under NODE]", "tavrine-store check STORE",
          "tavrine-store render STORE NODE", "tavrine-store --help"})
        EXPECT_NE(r.out.find(usage), std::string::npos) << usage;
}

// Status 2 means the command line was wrong, while 1 means that a well-formed command failed. The
// cases cover no command, an unknown one, too few and too many operands, an option of another
// command, and an option lacking its value.
TEST_F(StoreTool, WrongArgumentsAreRefusedWithOneLineAndStatusTwo) {
    const std::string store = makeStore("Tavrine.edb", "A");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate", store},
             {"ls"},
             {"ls", store, store},
             {"cat", store},
             {"ls", "--gbk", store},
             {"import", store, platform::toUtf8(dir.path()), "--under"},
             {"check", "--tree", store},
             {"ls", "--under", "1", store},
             {"export", store, "1", "2", "3"}}) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.exit, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Indexes count the nodes in pre-order with the root as 0, so here F is 1, A is 2 and B is 3. A
// path names the same nodes from below the root, with or without a leading slash.
TEST_F(StoreTool, ListsPrintsAndRendersNodesByIndexOrPath) {
    const std::string store = makeStore("Tavrine.edb", "F(A=.程序集 窗口程序集),N:B");
    EXPECT_EQ(run({"ls", store}).out, "0\t父夹\t易语言代码\n1\t父夹\tF\n2\t代码\tA\n3\t常量\tB\n");
    // The indent is two spaces for each level below the root: F has two and A, inside F, has four.
    EXPECT_EQ(run({"ls", "--tree", store}).out,
              "0\t父夹\t易语言代码\n1\t父夹\t  F\n2\t代码\t    A\n3\t常量\t  B\n");
    // The text comes out exactly as stored, with no line end added.
    EXPECT_EQ(run({"cat", store, "2"}).out, ".程序集 窗口程序集");
    EXPECT_EQ(run({"cat", store, "F/A"}).out, ".程序集 窗口程序集");
    EXPECT_EQ(run({"cat", store, "/B"}).out, "code of B");
    const ToolRun page = run({"render", store, "F/A"});
    EXPECT_EQ(page.exit, 0);
    EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.out;
    EXPECT_NE(page.out.find("<title>A</title>"), std::string::npos);
    EXPECT_NE(page.out.find("窗口程序集"), std::string::npos);
    // The root itself, an index past the last node (3), a missing child, a missing top-level name
    // and a path without a name are all refused with status 1.
    for (const std::string node : {"0", "9", "F/X", "X", "/"}) {
        const ToolRun missing = run({"cat", store, node});
        EXPECT_EQ(missing.exit, 1) << node;
        EXPECT_EQ(lineCount(missing.err), 1) << node;
    }
}

// A stored name may hold any byte; the listing's columns and the terminal get none of its
// control characters.
TEST_F(StoreTool, ListsNamesWithTheirControlCharactersShownAsQuestionMarks) {
    const std::string store = makeStore("Tavrine.edb", "A,B");
    // The name becomes a, a zero byte, b, a tab, c. Unreplaced, the zero byte could cut the name
    // short and the tab would look like another column, so each becomes one question mark.
    changeWithAnotherTool(store,
                          "UPDATE rows SET \"名称\" = 'a' || char(0) || 'b' || char(9) || 'c'"
                          " WHERE recno = 1");
    EXPECT_EQ(run({"ls", store}).out, "0\t父夹\t易语言代码\n1\t代码\ta?b?c\n2\t代码\tB\n");
}

// Takes a branch through a whole round: export from one store, import into another, check the
// result, then export again over the first directory.
TEST_F(StoreTool, ExportsImportsAndChecksFromTheShell) {
    const std::string source = makeStore("source.edb", "F(A,B),C");
    const std::string target = makeStore("target.edb", "G(D)");
    const std::string out = io.file("export");
    ToolRun r = run({"export", source, "F", out});
    EXPECT_EQ(r.exit, 0) << r.err;
    // The three nodes are F, A and B; the exported node counts along with its descendants.
    EXPECT_EQ(r.out, "已导出 3 个节点到“" + out + "”\n");
    // F gets no directory of its own, since A.txt lies directly in the output directory. The
    // import below still rebuilds F above A and B.
    EXPECT_EQ(readFile(out + "/A.txt"), "code of A");

    // D is a code node and takes no children, so the branch lands beside it: F follows D under G,
    // at the same level.
    r = run({"import", target, out, "--under", "G/D"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "已导入 3 个节点，跳过 0 个文件\n");
    EXPECT_EQ(run({"ls", "--tree", target}).out,
              "0\t父夹\t易语言代码\n1\t父夹\t  G\n2\t代码\t    D\n3\t父夹\t    F\n4\t代码\t      "
              "A\n5\t代码\t      B\n");
    r = run({"check", target});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "数据库完好\n");

    // The directory already holds the first export, so without --replace the command must fail
    // with one line.
    r = run({"export", source, out});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(lineCount(r.err), 1);
    // The text compared next is plain ASCII, which has the same bytes in GBK as in UTF-8, so --gbk
    // does not alter the expected content.
    r = run({"export", source, out, "--replace", "--gbk"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(readFile(out + "/C.txt"), "code of C");
}

// A store whose last run did not end checks sound by its places, and an import, which settles it
// with its own commit, leaves it at rest: the format of today and its records in pre-order.
TEST_F(StoreTool, AnImportLeavesAnUnsettledStoreAtRest) {
    const std::string target = makeStore("target.edb", "G(D),E");
    {
        // The store object ends with this block, before a child process opens the same file.
        store::SnippetStore store(target);
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        tree.moveBranch(3, 0, 0);  // E before G
        ASSERT_TRUE(store.SavePlaces(tree));
    }
    EXPECT_EQ(run({"check", target}).out, "数据库完好\n");
    const std::string in = io.file("in");
    fs::create_directory(platform::toPath(in));
    writeFile(in + "/N.txt", "code of N");
    const ToolRun r = run({"import", target, in, "--under", "G"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(run({"ls", "--tree", target}).out,
              "0\t父夹\t易语言代码\n1\t代码\t  E\n2\t父夹\t  G\n3\t代码\t    D\n4\t代码\t    N\n");
    // After the format come record number, name and the parent's record number. "4 N 2" is N,
    // fourth in pre-order, under G, which is record 2; a parent of 0 is the root.
    const std::vector<std::string> rows = queryRowsClosed(
        target, "SELECT value FROM meta WHERE key = 'format' UNION ALL"
                " SELECT recno || ' ' || \"名称\" || ' ' || \"上级\" FROM (SELECT * FROM rows ORDER BY recno)");
    EXPECT_EQ(rows, (std::vector<std::string>{"tavrine-store", "1 E 0", "2 G 0", "3 D 2", "4 N 2"}));
}

// One unreadable file does not fail the import: the good one goes in, the other is counted as
// skipped, and the status stays 0.
TEST_F(StoreTool, ABadFileIsSkippedAndNamedOnStandardError) {
    const std::string store = makeStore("Tavrine.edb", "A");
    const std::string in = io.file("in");
    fs::create_directory(platform::toPath(in));
    writeFile(in + "/good.txt", "g");
    // The length must be given; built from the literal alone, the string would end at the zero
    // byte and the file would be empty.
    writeFile(in + "/bad.txt", std::string("\0", 1));
    const ToolRun r = run({"import", store, in});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "已导入 1 个节点，跳过 1 个文件\n");
    EXPECT_EQ(r.err, "tavrine-store：跳过“" + platform::joinPath(in, "bad.txt") +
                         "”：含有零字节，不是文本" + kErrorLineEnd);
}

// Starts the processes itself because run() knows only the store tool.
TEST_F(StoreTool, EachProgramTellsItsVersion) {
    for (const auto& [binary, name] : {std::pair{TAVRINE_STORE_BINARY, "tavrine-store"},
                                       std::pair{TAVRINE_RENDER_BINARY, "tavrine-render"}}) {
        const auto [out, err] = freshOutputFiles();
        ChildProcess tool(binary, {"--version"}, out, err);
        ASSERT_TRUE(tool.started());
        // The wait yields an optional status, and an empty one does not equal 0, so a process that
        // gave none fails here.
        EXPECT_EQ(tool.wait(), 0) << name;
        EXPECT_EQ(readFile(out), std::string(name) + " " + TAVRINE_VERSION + "\n");
        EXPECT_EQ(readFile(err), "");
    }
}

TEST_F(StoreTool, ChecksNameWhatOpeningRefusesAsForeign) {
    const std::string store = makeStore("Tavrine.edb", "A");
    // The trigger is never fired in this test; its presence in the schema is enough for the
    // refusal.
    changeWithAnotherTool(store,
                          "CREATE TRIGGER t AFTER INSERT ON rows BEGIN DELETE FROM memos; END");
    const ToolRun r = run({"check", store});
    EXPECT_EQ(r.exit, 1);
    // The finding goes to standard output as the result of the check, while standard error still
    // gets its one line.
    EXPECT_EQ(r.out, "含有 Tavrine 数据库没有的对象：trigger t on rows\n");
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
}

// Gaps in the record numbers and a record without its memo row, as another tool may leave them:
// the commands that only read show the store as the program would and leave every byte of it.
TEST_F(StoreTool, ReadingCommandsNeverChangeTheStore) {
    const std::string store = makeStore("Tavrine.edb", "F(A,B),C");
    // Records 1 to 4 become 10, 20, 30 and 40. The third is B, so B is the node that loses its
    // memo.
    changeWithAnotherTool(store,
                          "UPDATE rows SET recno = recno * 10;"
                          "DELETE FROM memos WHERE id = (SELECT id FROM rows WHERE recno = 30)");
    const auto files = [&] { return filesUnder(dir.path()); };
    const auto before = files();
    // Exactly one file at the start means that a journal or log appearing beside the store later
    // also breaks the comparison.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(run({"ls", store}).out,
              "0\t父夹\t易语言代码\n1\t父夹\tF\n2\t代码\tA\n3\t代码\tB\n4\t代码\tC\n");
    // A node without a memo row reads as empty text and is no error.
    const ToolRun missingMemo = run({"cat", store, "F/B"});
    EXPECT_EQ(missingMemo.exit, 0) << missingMemo.err;
    EXPECT_EQ(missingMemo.out, "");
    EXPECT_EQ(run({"cat", store, "C"}).out, "code of C");
    EXPECT_EQ(run({"render", store, "F/A"}).exit, 0);
    const ToolRun exported = run({"export", store, io.file("exported")});
    EXPECT_EQ(exported.exit, 0) << exported.err;
    EXPECT_EQ(readFile(io.file("exported") + "/F/A.txt"), "code of A");
    EXPECT_EQ(run({"check", store}).exit, 1);  // it says what the numbering and memos lack
    EXPECT_EQ(files(), before);

    // A command that writes makes the repair in the file.
    const std::string in = io.file("in");
    fs::create_directory(platform::toPath(in));
    // The directory is empty, so nothing is added, yet the import still commits the repair. It has
    // to follow the comparison above, which needs the store unrepaired.
    EXPECT_EQ(run({"import", store, in}).exit, 0);
    EXPECT_EQ(run({"check", store}).out, "数据库完好\n");
}

// What a writer killed in the middle of its work leaves beside a store.
enum class LeftBehind { Nothing, HotJournal, LogWithFrames };

// Runs its tests once for each kind of leftover. Nothing is the plain case, showing that the
// commands succeed on the same store when no writer was killed.
class StoreLeftByAKilledWriter : public StoreTool,
                                 public ::testing::WithParamInterface<LeftBehind> {
  protected:
    // Each case asserts that its leftover really exists. Without that, a helper that produced none
    // would leave an ordinary store and the test would prove nothing. A fatal failure here also
    // keeps the test body from running.
    void SetUp() override {
        path = makeStore("Tavrine.edb", "A,B");
        switch (GetParam()) {
            case LeftBehind::Nothing:
                break;
            case LeftBehind::HotJournal:
                copyMidTransaction();
                ASSERT_TRUE(fs::exists(platform::toPath(path + "-journal")));
                break;
            case LeftBehind::LogWithFrames:
                commitOnlyToTheLog(
                    "UPDATE memos SET \"代码\" = 'in the log'"
                    " WHERE id = (SELECT id FROM rows WHERE recno = 1)");
                ASSERT_GT(fs::file_size(platform::toPath(path + "-wal")), 0u);
                break;
        }
    }

    // A rollback journal that nothing holds: a writer in rollback mode has spilled a change into
    // the file, and the file with its journal is copied before the writer ends, as if killed.
    void copyMidTransaction() {
        // The writer works on a copy in io, so that dir receives only the finished pair of store
        // and journal.
        const std::string writing = io.file("writing.edb");
        fs::copy_file(platform::toPath(path), platform::toPath(writing));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(writing.c_str(), &db), SQLITE_OK);
        // 200000 random bytes become 400000 hex digits, far more than a cache of two pages holds,
        // so SQLite must write pages to the file before any commit. The transaction stays open on
        // purpose.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"
                               "INSERT INTO meta VALUES('x', hex(randomblob(200000)))",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        // Removed, then copied: the Windows runtime's copy refuses to overwrite.
        fs::remove(platform::toPath(path));
        fs::copy_file(platform::toPath(writing), platform::toPath(path));
        fs::copy_file(platform::toPath(writing + "-journal"), platform::toPath(path + "-journal"));
        // Closing rolls the open transaction back and removes its journal, so both files must be
        // copied before this.
        sqlite3_close(db);
    }

    // A committed change that lives only in the log, as a writer killed before its checkpoint
    // leaves it, shared-memory file included.
    void commitOnlyToTheLog(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // By default the last connection to close moves the log into the database and deletes it.
        // This must be set before the close for the log to survive.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The mode is switched first, so that the statement is written to the log and not straight
        // into the database file.
        const std::string all = "PRAGMA journal_mode=WAL;" + statement;
        ASSERT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    std::string path;
};

// A read command reads what the log holds, and refuses a store that only a rollback could make
// whole, saying what recovers it; either way every byte beside the store stays.
TEST_P(StoreLeftByAKilledWriter, ReadCommandsLeaveEveryFileAsItWas) {
    // Only the rollback journal makes reading impossible: the file holds part of an unfinished
    // change. A log with committed frames can be read as it is.
    const bool needsRollback = GetParam() == LeftBehind::HotJournal;
    const auto before = filesUnder(dir.path());
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"ls", path},
                                               {"cat", path, "A"},
                                               {"render", path, "A"},
                                               {"export", path, io.file("exported")},
                                               {"check", path}}) {
        const ToolRun r = run(args);
        if (needsRollback) {
            EXPECT_EQ(r.exit, 1) << args[0];
            // Even check prints no finding here, because it refuses before it has a state to
            // judge.
            EXPECT_EQ(r.out, "") << args[0];
            EXPECT_EQ(lineCount(r.err), 1) << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find("需先由"), std::string::npos) << args[0] << ": " << r.err;
        } else {
            EXPECT_EQ(r.exit, 0) << args[0] << ": " << r.err;
        }
        // Comparing inside EXPECT_TRUE makes a failure name the command instead of printing the
        // bytes of whole stores.
        EXPECT_TRUE(filesUnder(dir.path()) == before) << args[0];
    }
    // The database file alone still says "code of A", so this answer can come only from the log.
    if (GetParam() == LeftBehind::LogWithFrames) {
        EXPECT_EQ(run({"cat", path, "A"}).out, "in the log");
    }
    // A command that writes recovers it.
    const std::string in = io.file("in");
    fs::create_directory(platform::toPath(in));
    EXPECT_EQ(run({"import", path, in}).exit, 0);
    EXPECT_EQ(run({"check", path}).out, "数据库完好\n");
}

// Names the test by the enumerator's position, so this array must keep the order of the enum and
// grow with it.
std::string leftBehindName(const ::testing::TestParamInfo<LeftBehind>& info) {
    static const char* const names[] = {"Nothing", "HotJournal", "LogWithFrames"};
    return names[static_cast<int>(info.param)];
}

// An enumerator missing from this list would never be tested.
INSTANTIATE_TEST_SUITE_P(Leftovers, StoreLeftByAKilledWriter,
                         ::testing::Values(LeftBehind::Nothing, LeftBehind::HotJournal,
                                           LeftBehind::LogWithFrames),
                         leftBehindName);

TEST_F(StoreTool, ReplacingAnExportNeverDeletesThroughALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a right that a Windows user lacks by default";
#endif
    // A replacing export removes what the earlier manifest lists. Here the manifest is rewritten
    // to list paths that lead through a link out of the export directory, and the files behind it
    // must survive.
    const std::string store = makeStore("Tavrine.edb", "A,B");
    const fs::path target = platform::toPath(io.file("target"));
    const fs::path elsewhere = platform::toPath(io.file("elsewhere"));
    // A real export comes first, so that the directory is one that --replace accepts.
    ASSERT_EQ(run({"export", store, platform::toUtf8(target)}).exit, 0);
    fs::create_directories(elsewhere / "sub");
    writeFile(platform::toUtf8(elsewhere / "important.txt"), "important");
    writeFile(platform::toUtf8(elsewhere / "sub/x.txt"), "x");
    fs::create_directory_symlink(elsewhere, target / "link");
    writeFile(platform::toUtf8(target / "tavrine-export.json"),
              "{\"format\": \"tavrine-export\", \"version\": 1, \"nodes\": [\n"
              "{\"parent\": -1, \"kind\": 1, \"name\": \"A\", \"file\": \"link/important.txt\"},\n"
              "{\"parent\": -1, \"kind\": 1, \"name\": \"x\", \"file\": \"link/sub/x.txt\"},\n"
              "{\"parent\": -1, \"kind\": 0, \"name\": \"s\", \"directory\": \"link/sub\"}]}");
    const ToolRun r = run({"export", store, platform::toUtf8(target), "--replace"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(readFile(platform::toUtf8(elsewhere / "important.txt")), "important");
    EXPECT_EQ(readFile(platform::toUtf8(elsewhere / "sub/x.txt")), "x");
    // One line for each listed entry: the two files and the directory link/sub. Leaving them does
    // not fail the export.
    EXPECT_EQ(lineCount(r.err), 3) << r.err;
    EXPECT_NE(r.err.find("未删除“link/important.txt”"), std::string::npos) << r.err;
}

// A store the tool may not use, and what makes it so.
enum class Unusable { Locked, LockedAndDamaged, LockedAndTruncated, Truncated, Foreign, NotSqlite };

// Makes one store and then spoils it in the way the parameter names. The locked cases keep their
// lock through the whole test, because the holder is a member of the fixture.
class UnusableStore : public StoreTool, public ::testing::WithParamInterface<Unusable> {
  protected:
    void SetUp() override {
        path = makeStore("Tavrine.edb", "F(A,B),C");
        switch (GetParam()) {
            case Unusable::Locked:
                holder = std::make_unique<StoreHeldElsewhere>(path);
                ASSERT_TRUE(holder->held());
                break;
            case Unusable::LockedAndDamaged: {
                // Damaged while a running program has it open: still that program's.
                holder = std::make_unique<StoreHeldElsewhere>(path);
                ASSERT_TRUE(holder->held());
                std::string bytes = readFile(path);
                // The overwritten range is bytes 4096 to 6143. The size check keeps it inside the
                // file, so the damage changes content but not length.
                ASSERT_GT(bytes.size(), 8192u);
                bytes.replace(4096, 2048, std::string(2048, '\xde'));
                writeFile(path, bytes);
                break;
            }
            case Unusable::LockedAndTruncated:
                holder = std::make_unique<StoreHeldElsewhere>(path);
                ASSERT_TRUE(holder->held());
                // Cut only after the lock is taken, since the holder has to open the store while
                // it is whole.
                fs::resize_file(platform::toPath(path), fs::file_size(platform::toPath(path)) / 2);
                break;
            case Unusable::Truncated:
                fs::resize_file(platform::toPath(path), fs::file_size(platform::toPath(path)) / 2);
                break;
            // A sound SQLite database with somebody else's table: SQLite opens it, but it is not a
            // store of this program.
            case Unusable::Foreign: {
                fs::remove(platform::toPath(path));
                sqlite3* db = nullptr;
                sqlite3_open(path.c_str(), &db);
                sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)", nullptr,
                             nullptr, nullptr);
                sqlite3_close(db);
                break;
            }
            case Unusable::NotSqlite:
                writeFile(path, "name,value\nA,1\n");
                break;
        }
    }
    // Maps each name in dir to its content, so a changed byte, a new companion file and a removed
    // file all show as a difference.
    std::map<std::string, std::string> entries() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out[platform::toUtf8(e.path().filename())] = readFile(platform::toUtf8(e.path()));
        return out;
    }

    std::string path;
    // Null in the cases without a lock. Members of this class are destroyed before those of the
    // base, so the lock is released before dir goes.
    std::unique_ptr<StoreHeldElsewhere> holder;
};

// Unlike a store left by a killed writer, these must be refused by import as well, so the writing
// command stands in the same list as the reading ones.
TEST_P(UnusableStore, GivesOneLineOnStandardErrorAndIsLeftUntouched) {
    const std::string in = io.file("in");
    fs::create_directory(platform::toPath(in));
    writeFile(in + "/x.txt", "x");
    const std::map<std::string, std::string> before = entries();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"ls", path},
                                               {"cat", path, "1"},
                                               {"export", path, io.file("exported")},
                                               {"import", path, in},
                                               {"check", path},
                                               {"render", path, "1"}}) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.exit, 1) << args[0];
        EXPECT_EQ(lineCount(r.err), 1) << args[0] << ": " << r.err;
        // The check may report what it found on standard output; the other commands must not print
        // a partial result.
        if (args[0] != "check") {
            EXPECT_EQ(r.out, "") << args[0];
        }
        EXPECT_TRUE(entries() == before) << args[0];
        // A refused export must not leave even an empty directory.
        EXPECT_FALSE(fs::exists(platform::toPath(io.file("exported")))) << args[0];
    }
    // The lock must be the reason given even when the file is damaged or cut short too, as its
    // state belongs to the program holding it.
    if (GetParam() == Unusable::Locked || GetParam() == Unusable::LockedAndDamaged ||
        GetParam() == Unusable::LockedAndTruncated) {
        EXPECT_NE(run({"ls", path}).err.find("锁定"), std::string::npos);
    }
}

std::string unusableName(const ::testing::TestParamInfo<Unusable>& info) {
    // Indexed by the enumerator's value, so the order must match the enum.
    static const char* const names[] = {"Locked",    "LockedAndDamaged", "LockedAndTruncated",
                                        "Truncated", "Foreign",          "NotSqlite"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Stores, UnusableStore,
                         ::testing::Values(Unusable::Locked, Unusable::LockedAndDamaged,
                                           Unusable::LockedAndTruncated, Unusable::Truncated,
                                           Unusable::Foreign, Unusable::NotSqlite),
                         unusableName);

}  // namespace
}  // namespace tavrine::testing
