// The integrity check of a closed store: what it finds, and that it leaves the store as it was.
#include "store/StoreCheck.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "ExchangeSupport.h"
#include "platform/Files.h"
#include "store/SnippetStore.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::TreeNotation;
using Outcome = store::StoreCheckResult::Outcome;
using Problem = store::StoreFinding::Problem;

class StoreCheck : public ::testing::Test {
  protected:
    // A failed ASSERT here is fatal, so gtest skips the test body instead of checking a store that
    // was not written.
    void SetUp() override { ASSERT_TRUE(TreeNotation::writeStore(path(), "F(A,B),C")); }
    std::string path() const { return dir.file("Tavrine.edb"); }
    // Runs `sql` on the closed store with a plain connection.
    void damage(const std::string& sql) {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void. Closing the connection releases the file before checkStore opens it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The names in the store's directory, sorted because directory_iterator promises no order. A
    // side file such as "-wal" or "-shm" left by a check shows up here as an extra entry.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out.push_back(platform::toUtf8(e.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir;
};

TEST_F(StoreCheck, ASoundStoreIsSoundAndLeftAsItWas) {
    const std::string before = readFile(path());
    const store::StoreCheckResult result = store::checkStore(path());
    EXPECT_EQ(result.outcome, Outcome::Sound);
    EXPECT_TRUE(result.findings.empty());
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"Tavrine.edb"});
}

// One way to damage the store and the single finding it must give. A finding holds the problem,
// the record number and a detail text: setting the parent of record 2 to 4 gives ParentNotBefore,
// 2, "4". The number is 0 when the numbering as a whole is wrong and no one record is to blame.
struct DamageCase {
    const char* name;
    const char* sql;
    store::StoreFinding expected;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in its
// messages rather than the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreDamage : public StoreCheck, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamage, IsFoundAndNamed) {
    damage(GetParam().sql);
    const store::StoreCheckResult result = store::checkStore(path());
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    // Comparing the whole list also proves that one damage causes no follow-up findings. In
    // NoFirstNumber, for example, each number moves up by one while the parent values stay, yet
    // only RecordNumbers is expected.
    EXPECT_EQ(result.findings, std::vector<store::StoreFinding>{GetParam().expected});
    for (const store::StoreFinding& f : result.findings) EXPECT_FALSE(store::describeFinding(f).empty());
}

// Records of "F(A,B),C": 1 F, 2 A, 3 B, 4 C.
INSTANTIATE_TEST_SUITE_P(
    Damages, StoreDamage,
    ::testing::Values(
        DamageCase{"ParentIsItself",
                   "UPDATE rows SET 上级 = 3 WHERE recno = 3",
                   {Problem::ParentNotBefore, 3, "3"}},
        DamageCase{"ParentIsLater",
                   "UPDATE rows SET 上级 = 4 WHERE recno = 2",
                   {Problem::ParentNotBefore, 2, "4"}},
        DamageCase{"KindTooLarge",
                   "UPDATE rows SET 图标 = 8 WHERE recno = 4",
                   {Problem::KindOutOfRange, 4, "8"}},
        DamageCase{"KindNegative",
                   "UPDATE rows SET 图标 = -1 WHERE recno = 1",
                   {Problem::KindOutOfRange, 1, "-1"}},
        DamageCase{"KindText",
                   "UPDATE rows SET 图标 = 'x' WHERE recno = 2",
                   {Problem::KindOutOfRange, 2, "x"}},
        DamageCase{"MemoMissing",
                   "DELETE FROM memos WHERE id = (SELECT id FROM rows WHERE recno = 2)",
                   {Problem::MissingMemo, 2, ""}},
        DamageCase{"NumberGap",
                   "UPDATE rows SET recno = 7 WHERE recno = 4",
                   {Problem::RecordNumbers, 0, "4 条记录，编号 1 至 7，不同的编号 4 个"}},
        DamageCase{"NumberTwice",
                   "UPDATE rows SET recno = 3 WHERE recno = 4",
                   {Problem::RecordNumbers, 0, "4 条记录，编号 1 至 3，不同的编号 3 个"}},
        DamageCase{"NoFirstNumber",
                   "UPDATE rows SET recno = recno + 1",
                   {Problem::RecordNumbers, 0, "4 条记录，编号 2 至 5，不同的编号 4 个"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What opening refuses as foreign, the check names, without running any of it.
class ForeignSchema : public StoreCheck,
                      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// The parameter pairs the SQL that adds an object with the detail expected for it, in the form
// "type name on table". The second half of the test ties the check to opening: a store reported as
// Foreign must also be refused by OpenStore, even for reading only.
TEST_P(ForeignSchema, IsNamedAndNotASoundStore) {
    damage(GetParam().first);
    const store::StoreCheckResult result = store::checkStore(path());
    EXPECT_EQ(result.outcome, Outcome::Foreign);
    const std::vector<store::StoreFinding> expected = {{Problem::ForeignObject, 0, GetParam().second}};
    EXPECT_EQ(result.findings, expected);
    store::SnippetStore store(path());
    tree::NodeTree tree;
    EXPECT_EQ(store.OpenStore(tree, store::RecordFile::Access::ReadOnly), store::RecordFile::OpenResult::NotAStore);
}

// Each object would show if it were run: the trigger empties memos on an insert into rows, and the
// view's recursion has no end condition, so reading it in full would never finish. A table or view
// counts as being on itself, hence "loop on loop".
INSTANTIATE_TEST_SUITE_P(
    Objects, ForeignSchema,
    ::testing::Values(
        std::pair{"CREATE TRIGGER t AFTER INSERT ON rows BEGIN DELETE FROM memos; END",
                  "trigger t on rows"},
        std::pair{"CREATE TABLE notes(x)", "table notes on notes"},
        std::pair{"CREATE VIEW loop AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                  "FROM n) SELECT i FROM n",
                  "view loop on loop"}));

// A table that is gone counts as damage, not as a foreign store. Only the table's name is looked
// for in the detail, so the rest of the wording may change.
TEST_F(StoreCheck, AMissingTableIsUnreadable) {
    damage("DROP VIEW records; DROP TABLE memos");
    const store::StoreCheckResult result = store::checkStore(path());
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].problem, Problem::Unreadable);
    EXPECT_NE(result.findings[0].detail.find("memos"), std::string::npos);
}

TEST_F(StoreCheck, DamagedPagesAreFound) {
    const std::string bytes = readFile(path());
    // More than four pages of 4096 bytes must exist, or the loop below would have too little to
    // overwrite. Pages count from 1, so page 4 starts at offset 12288. The loop starts 8 bytes
    // later, at 12296, and changes every seventh byte; after 584 steps it hits 16384, the first
    // byte of page 5.
    ASSERT_GT(bytes.size(), 4u * 4096);
    std::string damaged = bytes;
    // Page 4 on, the records' pages; the schema, the format mark and the field list stay whole.
    for (size_t i = 3 * 4096 + 8; i < damaged.size(); i += 7) damaged[i] = static_cast<char>(0xA5);
    testing::writeFile(path(), damaged);
    const store::StoreCheckResult result = store::checkStore(path());
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    EXPECT_FALSE(result.findings.empty());
}

// The order matters at the end: the format mark is changed first and its table dropped last, since
// the UPDATE needs meta to exist. Losing meta means NotAStore, whereas losing memos in the test
// above means Damaged, because without its mark the file can't be recognised as a store.
TEST_F(StoreCheck, WhatIsNoStoreIsToldApart) {
    EXPECT_EQ(store::checkStore(dir.file("missing.edb")).outcome, Outcome::Missing);
    testing::writeFile(dir.file("empty.edb"), "");
    EXPECT_EQ(store::checkStore(dir.file("empty.edb")).outcome, Outcome::NotAStore);
    testing::writeFile(dir.file("text.edb"), "just some text, long enough to fill a header\n");
    EXPECT_EQ(store::checkStore(dir.file("text.edb")).outcome, Outcome::NotAStore);
    EXPECT_EQ(store::checkStore(platform::toUtf8(dir.path())).outcome, Outcome::NotAStore);
    damage("UPDATE meta SET value = 'other' WHERE key = 'format'");
    EXPECT_EQ(store::checkStore(path()).outcome, Outcome::NotAStore);
    damage("DROP TABLE meta");
    EXPECT_EQ(store::checkStore(path()).outcome, Outcome::NotAStore);
}

TEST_F(StoreCheck, AStoreHeldByARunningProgramIsLocked) {
    {
        // The inner block ends the holder's life before the last check, which must then find the
        // same store Sound.
        const testing::StoreHeldElsewhere holder(path());
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(store::checkStore(path()).outcome, Outcome::Locked);
        // The log belongs to the holder and must survive the check, and no "-shm" file may appear.
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(entries(), (std::vector<std::string>{"Tavrine.edb", "Tavrine.edb-wal"}));
    }
    EXPECT_EQ(store::checkStore(path()).outcome, Outcome::Sound);
}

// A program killed while it ran leaves its write-ahead log; the check reads it and leaves it.
TEST_F(StoreCheck, AStoreLeftByAKilledProgramIsReadWithItsLogAndLeftAsItWas) {
    // Declared outside the block so that the copies outlive the open store. They are taken while
    // it is still open, because SQLite normally moves the log into the main file and deletes it
    // when the last connection closes.
    TempDir left;
    {
        store::SnippetStore store(path());
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        // An icon of 9 is out of range, so the write leaves a mark that the check of the copy must
        // report for record 2.
        ASSERT_TRUE(store.records().write(2, store::field::Icon, std::int64_t{9}));
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(platform::toPath(path() + suffix), platform::toPath(left.file(std::string("Tavrine.edb") + suffix)));
    }
    const std::string store = left.file("Tavrine.edb");
    const std::string before = readFile(store), logBefore = readFile(store + "-wal");
    const store::StoreCheckResult result = store::checkStore(store);
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    EXPECT_EQ(result.findings, (std::vector<store::StoreFinding>{{Problem::KindOutOfRange, 2, "9"}}));
    EXPECT_EQ(readFile(store), before);
    EXPECT_EQ(readFile(store + "-wal"), logBefore);
    // An ordinary SQLite connection to a database with a write-ahead log creates this index file
    // beside it, so comparing the store and log alone would not show that trace.
    EXPECT_FALSE(fs::exists(platform::toPath(store + "-shm")));
}

TEST_F(StoreCheck, ACheckPastItsBudgetSaysItIsUnfinished) {
    // A budget of -1 ms is spent before the check starts, so the result doesn't depend on the
    // machine's speed. The store is sound, yet the outcome is Damaged: an unfinished check must
    // not pass as Sound. Unfinished has to be the last finding, though others may come before it.
    const store::StoreCheckResult result = store::checkStore(path(), std::chrono::milliseconds(-1));
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    ASSERT_FALSE(result.findings.empty());
    EXPECT_EQ(result.findings.back().problem, Problem::Unfinished);
}

}  // namespace
}  // namespace tavrine
