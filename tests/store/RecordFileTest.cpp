#include "store/RecordFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <tuple>

#include "platform/Files.h"
#include "platform/Process.h"
#include "support/FakeDesktop.h"
#include "support/Links.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::gbk;
using Values = std::vector<store::FieldValue>;

constexpr int kName = 1, kNumber = 2, kMemo = 3, kFlag = 4;

const std::vector<store::FieldSpec>& testFields() {
    static const std::vector<store::FieldSpec> fields = {
        {"name", store::FieldType::Text, 10},
        {"num", store::FieldType::Integer, 0},
        {"memo", store::FieldType::Memo, 0},
        {"flag", store::FieldType::Logical, 0},
    };
    return fields;
}

// Runs SQL on the closed file through a connection of its own, as another tool would.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The values of a query's first column, one per row, as text ("NULL" for none), read from the
// closed file (a path or a URI) without changing it.
std::vector<std::string> queryColumn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out.emplace_back(text ? text : "NULL");
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

std::string queryText(const std::string& path, const std::string& sql) {
    const std::vector<std::string> column = queryColumn(path, sql);
    return column.empty() ? std::string() : column.front();
}

// Every field of record `recno`; an empty text in place of one that cannot be read.
Values valuesOf(const store::RecordFile& file, int recno) {
    Values out;
    for (int fieldNo : {kName, kNumber, kMemo, kFlag})
        out.push_back(file.valueAt(recno, fieldNo).value_or(store::FieldValue()));
    return out;
}

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store::RecordFile::create(m_path, testFields()));
        ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
    }
    // Reopens the file, so reads come from the disk and not the memory of the last open.
    void reopen() {
        m_file.close();
        ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
    }
    Values recordValues(int recno) {
        EXPECT_TRUE(m_file.hasRecord(recno));
        return valuesOf(m_file, recno);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int k = 1; k <= m_file.recordCount(); ++k)
            out.push_back(m_file.textAt(k, kName).value_or(""));
        return out;
    }
    void addNamed(std::initializer_list<const char*> list) {
        for (const char* name : list) {
            ASSERT_TRUE(m_file.addRecord({std::string(name), std::int64_t{0}, std::string("memo ") + name}));
        }
    }

    testing::TempDir m_dir;
    std::string m_path = m_dir.file("t.edb");
    store::RecordFile m_file;
};

TEST(RecordFileCreate, RefusesAnExistingFileAndInvalidFieldLists) {
    testing::TempDir dir;
    const std::string existing = dir.file("existing");
    testing::writeFile(existing, "keep me");
    EXPECT_FALSE(store::RecordFile::create(existing, testFields()));
    EXPECT_EQ(testing::readFile(existing), "keep me");

    const std::vector<std::vector<store::FieldSpec>> invalid = {
        {},
        {{"", store::FieldType::Integer, 0}},
        {{"seventeen_bytes_x", store::FieldType::Integer, 0}},
        {{"t", store::FieldType::Text, 0}},
        {{"t", store::FieldType::Text, 1025}},
        {{"same", store::FieldType::Integer, 0}, {"same", store::FieldType::Memo, 0}},
        {{"deleted", store::FieldType::Integer, 0}},  // the file's own column: refused only by SQLite
    };
    for (size_t i = 0; i < invalid.size(); ++i) {
        const std::string path = dir.file("invalid" + std::to_string(i));
        EXPECT_FALSE(store::RecordFile::create(path, invalid[i])) << i;
        EXPECT_FALSE(std::filesystem::exists(platform::toPath(path))) << i;
    }
    EXPECT_TRUE(store::RecordFile::create(dir.file("widths"), {{"a", store::FieldType::Text, 1}, {"b", store::FieldType::Text, 1024}}));
}

// A symbolic link at the path is something there: creation leaves it, and whatever it points
// to, as it was.
TEST(RecordFileCreate, LeavesADanglingLinkAlone) {
    TAVRINE_SKIP_WITHOUT_LINKS();
    testing::TempDir dir;
    const std::string targets[] = {dir.file("missing directory/t.edb"), dir.file("missing.edb")};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const std::string link = dir.file("link.edb");
        std::filesystem::create_symlink(target, link);
        EXPECT_FALSE(store::RecordFile::create(link, testFields()));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link), target);
        EXPECT_FALSE(std::filesystem::exists(target));
        std::filesystem::remove(link);
    }
}

// A store is whole in its file after close, with no log beside it, whether the file was left in
// WAL mode as made or in rollback-journal mode by another tool.
TEST(RecordFileClose, LeavesTheStoreWholeWithNoLogBeside) {
    const char* const modes[] = {"PRAGMA user_version = 0;", "PRAGMA journal_mode=DELETE;"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        testing::TempDir dir;
        const std::string path = dir.file("t.edb");
        ASSERT_TRUE(store::RecordFile::create(path, testFields()));
        runSql(path, mode);
        store::RecordFile file;
        ASSERT_EQ(file.open(path), store::RecordFile::OpenResult::Opened);
        ASSERT_TRUE(file.addRecord({std::string("kept"), std::int64_t{1}, std::string("memo")}));
        file.close();
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(path + side)) << side;
        EXPECT_EQ(queryText("file:" + path + "?immutable=1", "SELECT name FROM rows"), "kept");
    }
}

TEST(RecordFileOpen, MissingFileIsMissing) {
    testing::TempDir dir;
    store::RecordFile file;
    EXPECT_EQ(file.open(dir.file("none.edb")), store::RecordFile::OpenResult::Missing);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(dir.file("none.edb"))));
}

TEST(RecordFileOpen, OpensAPathWithCharactersThatMeanSomethingInAnAddress) {
    testing::TempDir dir;
#ifdef _WIN32
    // A Windows file name cannot hold '?'.
    const std::filesystem::path folder = dir.path() / "a#b%41 c";
#else
    const std::filesystem::path folder = dir.path() / "a?b#c%41 d";
#endif
    std::filesystem::create_directory(folder);
    const std::string path = platform::toUtf8(folder / "t.edb");
    ASSERT_TRUE(store::RecordFile::create(path, testFields()));
    store::RecordFile file;
    ASSERT_EQ(file.open(path), store::RecordFile::OpenResult::Opened);
    EXPECT_TRUE(file.addRecord({std::string("a")}));
}

TEST_F(RecordFileTest, NewFileIsEmptyWithItsFields) {
    EXPECT_EQ(m_file.recordCount(), 0);
    ASSERT_EQ(m_file.fields().size(), testFields().size());
    for (size_t i = 0; i < testFields().size(); ++i) {
        EXPECT_EQ(m_file.fields()[i].name, testFields()[i].name);
        EXPECT_EQ(m_file.fields()[i].type, testFields()[i].type);
    }
    EXPECT_EQ(m_file.fields()[0].width, 10);
    // No record: reads give nothing, writes fail.
    for (int fieldNo : {kName, kNumber, kMemo, kFlag})
        EXPECT_EQ(m_file.valueAt(1, fieldNo), std::nullopt) << fieldNo;
    EXPECT_FALSE(m_file.write(1, kName, std::string("x")));
    EXPECT_FALSE(m_file.markDeleted(1));
}

TEST_F(RecordFileTest, AddRecordWithFewerValuesLeavesTheRestEmptyAndGivesItsNumber) {
    EXPECT_EQ(m_file.addRecord({std::string("one"), std::int64_t{5}, std::string("m"), true}), 1);
    EXPECT_EQ(m_file.addRecord({std::string("two")}), 2);
    EXPECT_FALSE(m_file.addRecord({std::string("a"), std::int64_t{1}, std::string(), false, std::string()}));
    EXPECT_FALSE(m_file.addRecord({std::string("a"), std::string("not a number")}));
    EXPECT_EQ(m_file.recordCount(), 2);
    reopen();
    EXPECT_EQ(m_file.recordCount(), 2);
    EXPECT_EQ(recordValues(1), (Values{std::string("one"), std::int64_t{5}, std::string("m"), true}));
    EXPECT_EQ(recordValues(2), (Values{std::string("two"), std::int64_t{0}, std::string(), false}));
}

TEST_F(RecordFileTest, ReadsAndWritesTakeOnlyExistingRecords) {
    addNamed({"a", "b"});
    EXPECT_TRUE(m_file.hasRecord(1));
    for (int recno : {0, -1, 3}) {
        EXPECT_FALSE(m_file.hasRecord(recno)) << recno;
        EXPECT_EQ(m_file.valueAt(recno, kName), std::nullopt) << recno;
        EXPECT_FALSE(m_file.write(recno, kName, std::string("x"))) << recno;
        EXPECT_FALSE(m_file.markDeleted(recno)) << recno;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

// A write of a value of another numeric type is converted; any other mismatch is refused and
// nothing is written.
TEST(RecordFileWrite, FollowsTheTypeRule) {
    const Values initial = {std::string("abc"), std::int64_t{7}, std::string("memo"), true};
    struct Case {
        int field;
        store::FieldValue value;
        bool accepted;
        store::FieldValue stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {kName, std::string("xyz"), true, std::string("xyz")},
        {kName, std::string("0123456789AB"), true, std::string("0123456789")},
        {kName, std::int64_t{5}, false, std::string("abc")},
        {kName, true, false, std::string("abc")},
        {kNumber, std::int64_t{-1}, true, std::int64_t{-1}},
        {kNumber, 12.9, true, std::int64_t{12}},
        {kNumber, -12.9, true, std::int64_t{-12}},
        {kNumber, std::int64_t{2147483647}, true, std::int64_t{2147483647}},
        {kNumber, std::int64_t{-2147483648LL}, true, std::int64_t{-2147483648LL}},
        {kNumber, std::int64_t{1} << 40, false, std::int64_t{7}},
        {kNumber, 1e300, false, std::int64_t{7}},
        {kNumber, nan, false, std::int64_t{7}},
        {kNumber, std::string("5"), false, std::int64_t{7}},
        {kNumber, false, false, std::int64_t{7}},
        {kMemo, std::string(5000, 'm'), true, std::string(5000, 'm')},
        {kMemo, std::int64_t{1}, false, std::string("memo")},
        {kMemo, 1.5, false, std::string("memo")},
        {kFlag, false, true, false},
        {kFlag, std::int64_t{0}, false, true},
        {kFlag, gbk("假"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.value) + " into field " + std::to_string(c.field));
        testing::TempDir dir;
        const std::string path = dir.file("w.edb");
        ASSERT_TRUE(store::RecordFile::create(path, testFields()));
        store::RecordFile file;
        ASSERT_EQ(file.open(path), store::RecordFile::OpenResult::Opened);
        ASSERT_TRUE(file.addRecord(initial));
        EXPECT_EQ(file.write(1, c.field, c.value), c.accepted);
        Values expected = initial;
        expected[static_cast<size_t>(c.field) - 1] = c.stored;
        file.close();
        ASSERT_EQ(file.open(path), store::RecordFile::OpenResult::Opened);
        ASSERT_TRUE(file.hasRecord(1));
        EXPECT_EQ(valuesOf(file, 1), expected);
    }
}

// Texts go through the file unchanged, whatever their bytes: GBK, four-byte GB18030 and bytes
// that are no valid GBK at all (a remark loaded from a foreign file).
TEST_F(RecordFileTest, TextsKeepTheirBytes) {
    const std::string texts[] = {
        gbk("易语言"),
        gbk("a😀b"),
        std::string("\xFF\xFE\x80 half \xD2"),
        std::string("nul\0inside", 10),
        "\xEF\xBB\xBF utf-8 read as gbk \xE6\x98\x93",
        "\x80\x81\x30\x81\x30",  // as long in UTF-8, yet its first byte is no GB18030
    };
    for (const auto& t : texts) ASSERT_TRUE(m_file.addRecord({std::string("\xFF\xFE"), std::int64_t{0}, t}));
    reopen();
    for (int k = 1; k <= static_cast<int>(std::size(texts)); ++k) {
        EXPECT_EQ(m_file.textAt(k, kMemo).value_or(""), texts[k - 1]) << k;
        EXPECT_EQ(m_file.textAt(k, kName).value_or(""), "\xFF\xFE") << k;
    }
}

TEST_F(RecordFileTest, MarkedRecordsKeepTheirNumbersUntilPurgeRenumbersTheRest) {
    addNamed({"a", "b", "c", "d", "e"});
    for (int recno : {2, 4}) {
        ASSERT_TRUE(m_file.hasRecord(recno));
        ASSERT_TRUE(m_file.markDeleted(recno));
    }
    EXPECT_TRUE(m_file.isDeleted(2));
    EXPECT_FALSE(m_file.isDeleted(3));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    reopen();  // the marks are in the file
    EXPECT_TRUE(m_file.isDeleted(2) && m_file.isDeleted(4));
    ASSERT_TRUE(m_file.purge());
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "e"}));
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(m_file.textAt(3, kMemo).value_or(""), "memo e");  // the memo follows its record
    EXPECT_FALSE(m_file.isDeleted(2));
    // New records take the numbers after the purged ones.
    EXPECT_EQ(m_file.addRecord({std::string("f")}), 4);
}

TEST_F(RecordFileTest, ClearRemovesEveryRecord) {
    addNamed({"a", "b"});
    ASSERT_TRUE(m_file.clear());
    EXPECT_EQ(m_file.recordCount(), 0);
    reopen();
    EXPECT_EQ(m_file.recordCount(), 0);
    addNamed({"c"});
    EXPECT_EQ(recordValues(1)[2], store::FieldValue(std::string("memo c")));
}

// Numbers another tool left that are not 1..n: the order they give is kept and becomes 1..n
// at open, so a new record goes last and an edit does not shuffle the records again.
TEST_F(RecordFileTest, RecordNumbersBecomeOneToNAtOpen) {
    struct Case {
        const char* what;
        std::vector<const char*> numbering;  // each on a connection of its own
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"gaps", {"UPDATE rows SET recno = recno * 10;"}, {"a", "b", "c", "d"}},
        {"none below 5", {"UPDATE rows SET recno = recno + 4;"}, {"a", "b", "c", "d"}},
        {"duplicates, in the order of their rows",
         {"UPDATE rows SET recno = CASE name WHEN 'c' THEN 1 WHEN 'd' THEN 1 ELSE 2 END;"},
         {"c", "d", "a", "b"}},
        {"no number",
         {"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
          "replace(sql, 'recno INTEGER NOT NULL', 'recno INTEGER') WHERE name = 'rows';",
          "UPDATE rows SET recno = NULL WHERE name = 'c';"},
         {"c", "a", "b", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_file.clear();
        addNamed({"a", "b", "c", "d"});
        m_file.close();
        for (const char* sql : c.numbering) runSql(m_path, sql);
        ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(m_file.addRecord({std::string("e"), std::int64_t{0}, std::string("memo e")}), 5);
        std::vector<std::string> expected = c.order;
        std::swap(expected[0], expected[1]);
        expected.push_back("e");
        EXPECT_FALSE(m_file.renumber({2, 1}).empty());
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(names(), expected);
            reopen();
        }
        m_file.close();
        EXPECT_EQ(queryColumn(m_path, "SELECT recno FROM rows ORDER BY recno"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
    }
}

// A record whose memo row another tool deleted gets an empty one at open, so what is written to
// its memo is kept.
TEST_F(RecordFileTest, ARecordWithoutItsMemoRowKeepsWhatIsWrittenToIt) {
    addNamed({"a", "b"});
    m_file.close();
    runSql(m_path, "DELETE FROM memos WHERE id = (SELECT id FROM rows WHERE name = 'a');");
    ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(m_file.textAt(1, kMemo).value_or(""), "");
    EXPECT_TRUE(m_file.write(1, kMemo, std::string("kept")));
    reopen();
    EXPECT_EQ(recordValues(1),
              (Values{std::string("a"), std::int64_t{0}, std::string("kept"), false}));
    EXPECT_EQ(recordValues(2)[2], store::FieldValue(std::string("memo b")));
}

// Opened read-only, a file that needs repairs is read as repaired and keeps every byte, and no
// log is left beside it.
TEST_F(RecordFileTest, OpenedReadOnlyTheFileIsRepairedInMemoryOnly) {
    addNamed({"a", "b", "c"});
    m_file.close();
    runSql(m_path, "UPDATE rows SET recno = recno * 10;"
                   "DELETE FROM memos WHERE id = (SELECT id FROM rows WHERE name = 'b');");
    const std::string before = testing::readFile(m_path);
    ASSERT_EQ(m_file.open(m_path, {}, {}, store::RecordFile::Access::ReadOnly),
              store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m_file.textAt(2, kMemo), "");
    EXPECT_EQ(m_file.textAt(3, kMemo), "memo c");
    EXPECT_FALSE(m_file.scanMemo(kMemo, 1, [](int, const std::string&) { return true; }));
    EXPECT_FALSE(m_file.write(1, kName, std::string("changed")));
    EXPECT_FALSE(m_file.addRecord({std::string("d")}));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    m_file.close();
    EXPECT_EQ(testing::readFile(m_path), before);
    EXPECT_FALSE(platform::fileExists(m_path + "-wal"));
    EXPECT_FALSE(platform::fileExists(m_path + "-shm"));
}

// A read by record number says when there is nothing to read.
TEST_F(RecordFileTest, AReadByRecordNumberReportsWhatItCannotRead) {
    addNamed({"a", "b"});
    EXPECT_EQ(m_file.textAt(2, kMemo), "memo b");
    EXPECT_EQ(m_file.textAt(2, kName), "b");
    for (const auto& [recno, fieldNo] : {std::pair{0, kName}, std::pair{3, kMemo},
                                         std::pair{1, 0}, std::pair{1, 9}, std::pair{1, kNumber}})
        EXPECT_EQ(m_file.textAt(recno, fieldNo), std::nullopt) << recno << " " << fieldNo;
}

// A deleted mark of 0.5 counts as deleted for the purge's SQL but not for the record read: the
// purge removes the record from the file while it stays readable. A write to it then reaches no
// row and must say so; what is read afterwards is the file as it is.
TEST_F(RecordFileTest, AWriteThatReachesNoRowFails) {
    const std::function<bool(store::RecordFile&)> writes[] = {
        [](store::RecordFile& f) { return f.write(1, kName, std::string("lost")); },
        [](store::RecordFile& f) { return f.write(1, kMemo, std::string("lost")); },
        [](store::RecordFile& f) { return f.markDeleted(1); },
    };
    for (const auto& write : writes) {
        m_file.clear();
        addNamed({"ghost", "b", "gone"});
        m_file.close();
        runSql(m_path,
               "UPDATE rows SET deleted = 0.5 WHERE name = 'ghost'; UPDATE rows SET deleted = 1 "
               "WHERE name = 'gone';");
        ASSERT_EQ(m_file.open(m_path), store::RecordFile::OpenResult::Opened);
        ASSERT_TRUE(m_file.purge());
        ASSERT_TRUE(m_file.hasRecord(1));
        ASSERT_EQ(m_file.textAt(1, kName).value_or(""), "ghost");
        EXPECT_FALSE(write(m_file));
        EXPECT_THAT(m_file.lastError(), ::testing::EndsWith(": 记录已不在文件中"));
        EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
        reopen();
        EXPECT_EQ(recordValues(1),
                  (Values{std::string("b"), std::int64_t{0}, std::string("memo b"), false}));
    }
}

TEST_F(RecordFileTest, RenumberPutsTheListedRecordsFirstAndReturnsTheMap) {
    addNamed({"a", "b", "c", "d"});
    const std::vector<int> oldToNew = m_file.renumber({3, 1});
    EXPECT_EQ(oldToNew, (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b", "d"}));
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(m_file.textAt(1, kMemo).value_or(""), "memo c");
    for (const std::vector<int>& bad : {std::vector<int>{1, 1}, {0}, {5}}) {
        EXPECT_TRUE(m_file.renumber(bad).empty());
        EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b", "d"}));
    }
}

std::vector<store::FieldValue> fieldColumn(store::RecordFile& file, int fieldNo) {
    std::vector<store::FieldValue> out;
    for (int k = 1; k <= file.recordCount(); ++k)
        out.push_back(file.valueAt(k, fieldNo).value_or(store::FieldValue()));
    return out;
}

std::vector<std::int64_t> numbers(store::RecordFile& file) {
    std::vector<std::int64_t> out;
    for (const store::FieldValue& v : fieldColumn(file, kNumber)) out.push_back(std::get<std::int64_t>(v));
    return out;
}

struct RenumberWithValuesCase {
    const char* what;
    std::vector<int> order;
    int fieldNo;
    Values values;
    std::vector<int> oldToNew;              // empty: refused
    std::vector<std::string> namesAfter;
    std::vector<std::int64_t> numbersAfter;
};

// Records a b c d with numbers 1 2 3 4.
TEST_F(RecordFileTest, RenumberSetsAFieldByNewNumberInTheSameCommit) {
    const std::vector<std::string> abcd = {"a", "b", "c", "d"};
    const std::vector<RenumberWithValuesCase> cases = {
        {"numbers and values together; unlisted records keep theirs", {3, 1}, kNumber,
         {std::int64_t{30}, std::int64_t{10}}, {0, 2, 3, 1, 4}, {"c", "a", "b", "d"}, {30, 10, 2, 4}},
        {"values alone, the order unchanged", {1, 2, 3, 4}, kNumber, {std::int64_t{1}, std::int64_t{0}},
         {0, 1, 2, 3, 4}, abcd, {1, 0, 3, 4}},
        {"a real is truncated as a write truncates it", {}, kNumber, {2.9, -2.9}, {0, 1, 2, 3, 4}, abcd,
         {2, -2, 3, 4}},
        {"a value outside 32 bits", {2, 1}, kNumber, {std::int64_t{1} << 40}, {}, abcd, {1, 2, 3, 4}},
        {"a value of another type", {2, 1}, kNumber, {std::string("1")}, {}, abcd, {1, 2, 3, 4}},
        {"more values than records", {}, kNumber, Values(5, std::int64_t{0}), {}, abcd, {1, 2, 3, 4}},
        {"a memo field", {2, 1}, kMemo, {std::string("m")}, {}, abcd, {1, 2, 3, 4}},
        {"no such field", {2, 1}, 5, {std::int64_t{0}}, {}, abcd, {1, 2, 3, 4}},
        {"a record listed twice", {2, 2}, kNumber, {std::int64_t{0}}, {}, abcd, {1, 2, 3, 4}},
        {"no such record", {5}, kNumber, {std::int64_t{0}}, {}, abcd, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_file.clear();
        for (int k = 1; k <= 4; ++k)
            ASSERT_TRUE(m_file.addRecord({abcd[k - 1], std::int64_t{k}, "memo " + abcd[k - 1]}));
        EXPECT_EQ(m_file.renumber(c.order, c.fieldNo, c.values), c.oldToNew);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(names(), c.namesAfter);
            EXPECT_EQ(numbers(m_file), c.numbersAfter);
            EXPECT_EQ(m_file.textAt(1, kMemo).value_or(""), "memo " + c.namesAfter[0]);
            reopen();
        }
    }
}

TEST_F(RecordFileTest, RenumberCutsATextValueToTheFieldWidth) {
    addNamed({"a", "b"});
    EXPECT_FALSE(m_file.renumber({2}, kName, {std::string("twelve chars"), std::string("x")}).empty());
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"twelve cha", "x"}));
    EXPECT_EQ(m_file.textAt(1, kMemo).value_or(""), "memo b");
}

// Many records are written a batch at a time; a reversal of more than a few batches, with a
// partial last one, must land every record and value in its place.
TEST_F(RecordFileTest, RenumberReversesManyRecords) {
    constexpr int n = 257;
    {
        store::RecordFile::Transaction t(m_file);
        for (int k = 1; k <= n; ++k) m_file.addRecord({std::to_string(k), std::int64_t{k}});
    }
    std::vector<int> order;
    Values values;
    std::vector<std::string> expectedNames;
    std::vector<std::int64_t> expectedNumbers;
    for (int k = n; k >= 1; --k) {
        order.push_back(k);
        values.push_back(std::int64_t{-k});
        expectedNames.push_back(std::to_string(k));
        expectedNumbers.push_back(-k);
    }
    const std::vector<int> oldToNew = m_file.renumber(order, kNumber, values);
    ASSERT_EQ(oldToNew.size(), static_cast<size_t>(n) + 1);
    EXPECT_EQ(oldToNew[1], n);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(names(), expectedNames);
        EXPECT_EQ(numbers(m_file), expectedNumbers);
        reopen();
    }
}

// Records whose ids no longer follow their numbers (every renumbering leaves them so) open in
// record order, long names and short ones alike.
TEST_F(RecordFileTest, RecordsOpenInTheirOrderWhateverTheOrderOfTheirIds) {
    constexpr int n = 300;
    {
        store::RecordFile::Transaction t(m_file);
        for (int k = 1; k <= n; ++k) m_file.addRecord({std::string(k % 3 ? "r" : "longer") + std::to_string(k), std::int64_t{k}});
    }
    std::vector<int> order;
    for (int k = 1; k <= n; ++k) order.push_back((k * 7) % n + 1);  // cycles of several lengths
    ASSERT_FALSE(m_file.renumber(order).empty());
    const std::vector<std::string> expected = names();
    const std::vector<std::int64_t> numbersBefore = numbers(m_file);
    reopen();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(numbers(m_file), numbersBefore);
}

// The rows written are those the file reports to the test's watch.
TEST_F(RecordFileTest, RenumberWritesOnlyTheRecordsWhoseNumberOrValueChanges) {
    addNamed({"a", "b", "c", "d", "e"});
    std::vector<std::int64_t> written;
    m_file.watchRowWritesForTesting([&](const std::string& table, std::int64_t id) {
        if (table == "rows") written.push_back(id);
    });
    // c and d exchange places; b's value changes; a and e stay as they are.
    const Values values = {std::int64_t{0}, std::int64_t{7}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}};
    ASSERT_FALSE(m_file.renumber({1, 2, 4, 3, 5}, kNumber, values).empty());
    m_file.close();
    std::vector<std::string> writtenNames;
    for (std::int64_t id : written)
        writtenNames.push_back(
            queryText(m_path, "SELECT name FROM rows WHERE id = " + std::to_string(id)));
    std::sort(writtenNames.begin(), writtenNames.end());
    EXPECT_EQ(writtenNames, (std::vector<std::string>{"b", "c", "d"}));
}

// A renumbering the file refuses leaves numbers and values as they were, in the file and in
// what the record file reads.
TEST_F(RecordFileTest, ARefusedRenumberingChangesNothing) {
    addNamed({"a", "b", "c"});
    m_file.failCommitsForTesting(true);
    const Values values = {std::int64_t{1}, std::int64_t{666}, std::int64_t{3}};
    EXPECT_TRUE(m_file.renumber({3, 2, 1}, kNumber, values).empty());
    m_file.failCommitsForTesting(false);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(numbers(m_file), (std::vector<std::int64_t>{0, 0, 0}));
        reopen();
    }
}

// A group whose commit fails takes every change of the group back, those of nested groups too,
// in the file and in what the record file reads.
TEST_F(RecordFileTest, TransactionRollsBackTheWholeGroupOnFailure) {
    addNamed({"a", "b"});
    {
        store::RecordFile::Transaction outer(m_file);
        addNamed({"c"});
        {
            store::RecordFile::Transaction inner(m_file);
            EXPECT_TRUE(m_file.write(1, kName, std::string("changed")));
        }
        EXPECT_TRUE(m_file.markDeleted(2));
        EXPECT_TRUE(m_file.write(2, kNumber, std::int64_t{666}));
        m_file.failCommitsForTesting(true);
    }
    m_file.failCommitsForTesting(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(m_file.isDeleted(2));
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(m_file.isDeleted(2));
    // The file is usable afterwards; a failing single write changes nothing.
    m_file.failCommitsForTesting(true);
    EXPECT_FALSE(m_file.write(1, kNumber, std::int64_t{666}));
    m_file.failCommitsForTesting(false);
    EXPECT_TRUE(m_file.write(1, kNumber, std::int64_t{3}));
    reopen();
    EXPECT_EQ(recordValues(1), (Values{std::string("a"), std::int64_t{3}, std::string("memo a"), false}));
}

TEST_F(RecordFileTest, TransactionCommitReportsTheOutcome) {
    addNamed({"a"});
    {
        store::RecordFile::Transaction t(m_file);
        m_file.write(1, kNumber, std::int64_t{1});
        EXPECT_TRUE(t.commit());
    }
    {
        store::RecordFile::Transaction t(m_file);
        m_file.write(1, kNumber, std::int64_t{666});
        m_file.failCommitsForTesting(true);
        EXPECT_FALSE(t.commit());
        m_file.failCommitsForTesting(false);
    }
    EXPECT_EQ(m_file.integerAt(1, kNumber).value_or(0), 1);
}

// A change that fails says why: what was being done and, where SQLite refused it, SQLite's own
// message, so that a report of a failure can say more than that it failed.
TEST_F(RecordFileTest, AFailedChangeKeepsItsReason) {
    struct Case {
        const char* what;
        std::function<void(store::RecordFile&)> seam;
        std::function<bool(store::RecordFile&)> change;
        std::string reason;
    };
    const auto failWrites = [](store::RecordFile& f) { f.failWritesForTesting(true); };
    const auto failCommits = [](store::RecordFile& f) { f.failCommitsForTesting(true); };
    const auto none = [](store::RecordFile&) {};
    const Case cases[] = {
        {"a refused write", failWrites,
         [](store::RecordFile& f) { return f.write(1, kName, std::string("x")); },
         "写入记录: not authorized"},
        {"a refused memo write", failWrites,
         [](store::RecordFile& f) { return f.write(1, kMemo, std::string("x")); },
         "写入记录: not authorized"},
        {"a refused record", failWrites,
         [](store::RecordFile& f) { return f.addRecord({std::string("x")}).has_value(); },
         "添加记录: not authorized"},
        {"a refused mark", failWrites, [](store::RecordFile& f) { return f.markDeleted(1); },
         "标记删除: not authorized"},
        {"a refused renumbering", failWrites,
         [](store::RecordFile& f) {
             return !f.renumber({2, 1}).empty();
         },
         "重新编号: not authorized"},
        {"a refused commit", failCommits,
         [](store::RecordFile& f) { return f.write(1, kName, std::string("x")); },
         "提交更改: constraint failed"},
        {"a refused group", failCommits,
         [](store::RecordFile& f) {
             store::RecordFile::Transaction t(f);
             f.write(1, kName, std::string("x"));
             f.markDeleted(2);
             return t.commit();
         },
         "提交更改: constraint failed"},
        {"a value of another type", none,
         [](store::RecordFile& f) { return f.write(1, kNumber, std::string("x")); },
         "写入记录: 值与字段的类型不符"},
        {"no such record", none, [](store::RecordFile& f) { return f.markDeleted(3); },
         "标记删除: 没有这条记录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_file.clear();
        addNamed({"a", "b"});
        c.seam(m_file);
        EXPECT_FALSE(c.change(m_file));
        m_file.failWritesForTesting(false);
        m_file.failCommitsForTesting(false);
        EXPECT_EQ(m_file.lastError(), c.reason);
        EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    }
}

// Opening and creating say why a file was refused, in words of their own where SQLite has none.
TEST(RecordFileOpen, ARefusedFileKeepsItsReason) {
    testing::TempDir dir;
    const std::string path = dir.file("t.edb");
    store::RecordFile file;
    EXPECT_EQ(file.open(path), store::RecordFile::OpenResult::Missing);
    EXPECT_EQ(file.lastError(), "打开数据库: 文件不存在");
    testing::writeFile(path, "not a database");
    EXPECT_EQ(file.open(path), store::RecordFile::OpenResult::NotAStore);
    EXPECT_EQ(file.lastError(), "打开数据库: 不是完整的 SQLite 数据库");
    std::string reason;
    EXPECT_FALSE(store::RecordFile::create(path, testFields(), &reason));
    EXPECT_EQ(reason, "创建数据库: 文件已存在或无法新建");
    EXPECT_FALSE(store::RecordFile::create(dir.file("u.edb"), {}, &reason));
    EXPECT_EQ(reason, "创建数据库: 字段表无效");
    const std::string store = dir.file("s.edb");
    ASSERT_TRUE(store::RecordFile::create(store, testFields()));
    ASSERT_EQ(file.open(store), store::RecordFile::OpenResult::Opened);
    store::RecordFile second;
    EXPECT_EQ(second.open(store), store::RecordFile::OpenResult::Locked);
    EXPECT_EQ(second.lastError(), "读取数据库结构: database is locked");
}

// A store in a directory the program may not write cannot have its log beside it: the open says
// what SQLite said.
TEST(RecordFileOpen, AStoreInAReadOnlyDirectoryKeepsSqlitesReason) {
#ifdef _WIN32
    GTEST_SKIP() << "a directory's permissions do not keep files out of it on Windows";
#endif
    if (platform::isSuperUser()) GTEST_SKIP() << "root writes every directory";
    testing::TempDir dir;
    const std::string path = dir.file("t.edb");
    ASSERT_TRUE(store::RecordFile::create(path, testFields()));
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    store::RecordFile file;
    const store::RecordFile::OpenResult result = file.open(path);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_NE(result, store::RecordFile::OpenResult::Opened);
    EXPECT_EQ(file.lastError(), "读取数据库结构: attempt to write a readonly database");
}

// The seam that stands for a full disk: a single write and a whole group fail, and neither the
// file nor the mirror keeps any of it.
TEST_F(RecordFileTest, FailingCommitsChangeNothing) {
    addNamed({"a"});
    m_file.failCommitsForTesting(true);
    EXPECT_FALSE(m_file.write(1, kName, std::string("single")));
    {
        store::RecordFile::Transaction t(m_file);
        EXPECT_TRUE(m_file.write(1, kName, std::string("grouped")));
        addNamed({"b"});
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    m_file.failCommitsForTesting(false);
    EXPECT_TRUE(m_file.write(1, kName, std::string("later")));
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"later"}));
}

// A recorded group of every kind of change can be taken back and done again, exactly.
TEST_F(RecordFileTest, RecordedChangesGoBackAndForth) {
    addNamed({"a", "b", "c"});
    const std::vector<Values> before = {recordValues(1), recordValues(2), recordValues(3)};
    ASSERT_TRUE(m_file.startRecording());
    {
        store::RecordFile::Transaction t(m_file);
        m_file.write(1, kMemo, std::string("new memo"));
        m_file.markDeleted(2);
        addNamed({"d"});
        EXPECT_FALSE(m_file.renumber({3, 1, 4, 2}, kNumber, {std::int64_t{7}}).empty());
        EXPECT_TRUE(t.commit());
    }
    const store::RecordFile::ChangeSet changes = m_file.stopRecording();
    ASSERT_FALSE(changes.empty());
    const std::vector<std::string> after = names();
    EXPECT_EQ(after, (std::vector<std::string>{"c", "a", "d", "b"}));

    ASSERT_TRUE(m_file.applyChanges({changes}, true));
    reopen();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ((std::vector<Values>{recordValues(1), recordValues(2), recordValues(3)}), before);
    EXPECT_FALSE(m_file.isDeleted(2));

    ASSERT_TRUE(m_file.applyChanges({changes}, false));
    reopen();
    EXPECT_EQ(names(), after);
    EXPECT_EQ(recordValues(1), (Values{std::string("c"), std::int64_t{7}, std::string("memo c"), false}));
    EXPECT_EQ(recordValues(2), (Values{std::string("a"), std::int64_t{0}, std::string("new memo"), false}));
    EXPECT_TRUE(m_file.isDeleted(4));
}

// What the memory holds of every record, in record order: id, deletion mark and small fields.
using Mirror = std::vector<std::tuple<std::int64_t, bool, store::FieldValue, store::FieldValue, store::FieldValue>>;

Mirror mirrorOf(const store::RecordFile& file) {
    Mirror out;
    for (int k = 1; k <= file.recordCount(); ++k) {
        const Values values = valuesOf(file, k);
        out.emplace_back(file.idOf(k), file.isDeleted(k), values[0], values[1], values[3]);
    }
    return out;
}

struct AppliedCase {
    const char* name;
    // Ids far apart, as another tool may leave them.
    bool sparseIds;
    std::function<void(store::RecordFile&)> change;
};

void PrintTo(const AppliedCase& c, std::ostream* os) {
    *os << c.name;
}

const AppliedCase kAppliedCases[] = {
    {"Renumbered", false,
     [](store::RecordFile& f) {
         f.renumber({4, 1, 3, 2}, kNumber, {std::int64_t{9}, std::int64_t{-3}, std::int64_t{5}});
     }},
    {"MarkedAndMovedBehind", false,
     [](store::RecordFile& f) {
         f.markDeleted(2);
         f.renumber({1, 3, 4});
     }},
    {"Added", false,
     [](store::RecordFile& f) {
         f.addRecord({std::string("new"), std::int64_t{7}});
     }},
    {"Cleared", false, [](store::RecordFile& f) { f.clear(); }},
    {"RenamedWithBytesThatAreNoGbk", false,
     [](store::RecordFile& f) {
         f.write(3, kName, std::string("\x80\xff"));
         f.write(3, kFlag, true);
     }},
    {"RenumberedWithSparseIds", true,
     [](store::RecordFile& f) {
         f.renumber({3, 4, 1, 2});
     }},
    {"AddedWithSparseIds", true, [](store::RecordFile& f) { f.addRecord({std::string("new")}); }},
};

class AppliedChanges : public RecordFileTest, public ::testing::WithParamInterface<AppliedCase> {};

// Undo and redo bring the memory of the records up to date from the change set itself; it must
// hold exactly what reading the file gives.
TEST_P(AppliedChanges, LeaveTheMemoryAsAReloadWould) {
    const AppliedCase& c = GetParam();
    addNamed({"a", "b", "c", "d"});
    if (c.sparseIds) {
        m_file.close();
        runSql(m_path,
               "UPDATE rows SET id = id * 1000000007; UPDATE memos SET id = id * 1000000007");
        reopen();
    }
    ASSERT_TRUE(m_file.startRecording());
    c.change(m_file);
    const store::RecordFile::ChangeSet changes = m_file.stopRecording();
    ASSERT_FALSE(changes.empty());
    for (const bool backwards : {true, false}) {
        SCOPED_TRACE(backwards ? "undone" : "redone");
        ASSERT_TRUE(m_file.applyChanges({changes}, backwards));
        const Mirror applied = mirrorOf(m_file);
        reopen();
        EXPECT_EQ(applied, mirrorOf(m_file));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, AppliedChanges, ::testing::ValuesIn(kAppliedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFileTest, RecordingAndApplyingRefuseWhatCannotWork) {
    addNamed({"a"});
    EXPECT_EQ(m_file.stopRecording(), "");  // none running
    ASSERT_TRUE(m_file.startRecording());
    EXPECT_FALSE(m_file.startRecording());
    EXPECT_EQ(m_file.stopRecording(), "");  // nothing changed
    ASSERT_TRUE(m_file.startRecording());
    m_file.write(1, kName, std::string("b"));
    const store::RecordFile::ChangeSet changes = m_file.stopRecording();
    // A file that cannot be written takes nothing back, in the file or the mirror.
    m_file.failCommitsForTesting(true);
    EXPECT_FALSE(m_file.applyChanges({changes}, true));
    EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
    m_file.failCommitsForTesting(false);
    EXPECT_FALSE(m_file.applyChanges({"not a change set"}, true));
    EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(m_file.applyChanges({changes, ""}, true));
    EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
}

// A sequence of sets is taken back last first and done again first first, as one; a set may
// change a record that an earlier one added, as naming a new node does.
TEST_F(RecordFileTest, JoinedChangesActAsOne) {
    addNamed({"a"});
    ASSERT_TRUE(m_file.startRecording());
    m_file.write(1, kName, std::string("b"));
    addNamed({"c"});
    const auto first = m_file.stopRecording();
    ASSERT_TRUE(m_file.startRecording());
    m_file.write(2, kName, std::string("named"));
    const auto second = m_file.stopRecording();
    for (const bool backwards : {true, false}) {
        SCOPED_TRACE(backwards ? "undone" : "redone");
        ASSERT_TRUE(m_file.applyChanges({first, second}, backwards));
        const Mirror applied = mirrorOf(m_file);
        reopen();
        EXPECT_EQ(applied, mirrorOf(m_file));
        const std::vector<std::string> expected =
            backwards ? std::vector<std::string>{"a"} : std::vector<std::string>{"b", "named"};
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(RecordFileTest, IdsStayWithTheirRecordsAcrossRenumbering) {
    addNamed({"a", "b"});
    const std::int64_t a = m_file.idOf(1);
    EXPECT_NE(a, 0);
    EXPECT_EQ(m_file.idOf(3), 0);
    ASSERT_FALSE(m_file.renumber({2, 1}).empty());
    EXPECT_EQ(m_file.recnoOf(a), 2);
    EXPECT_EQ(m_file.recnoOf(a + 100), 0);
}

}  // namespace
}  // namespace tavrine
