#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "store/IdIndex.h"
#include "store/RecordFile.h"
#include "store/RowTable.h"
#include "support/TempDir.h"

// The record mirror's storage and its id index: rows that never move when others come, and the
// number of every id right after every kind of change.
namespace tavrine {
namespace {

using store::FieldType;
using store::RecordFile;

struct Payload {
    int value = 0;
    std::string text;
};

// A row once added keeps its address while a million more come, and shrinking keeps the rows
// before the cut.
TEST(RowTable, AddingRowsMovesNoneAndShrinkingKeepsTheFirst) {
    store::RowTable<Payload> table;
    table.push_back({7, "first"});
    const Payload* first = &table[0];
    for (int k = 1; k < 3 * static_cast<int>(store::RowTable<Payload>::kChunkRows) + 5; ++k)
        table.push_back({k, {}});
    EXPECT_EQ(&table[0], first);
    EXPECT_EQ(table[0].text, "first");
    EXPECT_EQ(table[table.size() - 1].value, static_cast<int>(table.size()) - 1);
    table.resize(3);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2].value, 2);
    table.resize(5);
    EXPECT_EQ(table[4].value, 0);
    EXPECT_EQ(&table[0], first);
}

class MirrorIndex : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RecordFile::create(m_path, {{"name", FieldType::Text, 20},
                                               {"memo", FieldType::Memo, 0}}));
        ASSERT_EQ(m_file.open(m_path), RecordFile::OpenResult::Opened);
        for (int k = 0; k < 250; ++k) ASSERT_TRUE(m_file.addRecord({std::to_string(k)}));
    }
    // Every record is found by its id, and an id no record has by none.
    void expectEveryIdFound() {
        for (int k = 1; k <= m_file.recordCount(); ++k)
            ASSERT_EQ(m_file.recnoOf(m_file.idOf(k)), k) << k;
        EXPECT_EQ(m_file.recnoOf(987654321), 0);
    }
    std::vector<int> range(int first, int end) {
        std::vector<int> out(static_cast<size_t>(end - first));
        std::iota(out.begin(), out.end(), first);
        return out;
    }

    testing::TempDir m_dir;
    std::string m_path = m_dir.file("t.edb");
    RecordFile m_file;
};

// Ids come in record order, which after a settle is the tree's order: a node made late, with a
// high id, often comes early. Every id must be found whatever the order it was set in.
TEST(IdIndex, FindsEveryIdWhateverTheOrderItCameIn) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
    };
    std::vector<std::int64_t> highInTheMiddle(10000);
    std::iota(highInTheMiddle.begin(), highInTheMiddle.end(), 1);
    highInTheMiddle.insert(highInTheMiddle.begin() + 5000, 10001);
    std::vector<std::int64_t> highFirst = highInTheMiddle;
    std::rotate(highFirst.begin(), highFirst.begin() + 5000, highFirst.begin() + 5001);
    std::vector<std::int64_t> descending(highInTheMiddle.rbegin(), highInTheMiddle.rend());
    const Case cases[] = {{"a high id in the middle", highInTheMiddle},
                          {"a high id first", highFirst},
                          {"descending", descending},
                          {"far apart", {1, 1'000'000'000, 2, 3, 5'000, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::IdIndex index;
        for (size_t k = 0; k < c.ids.size(); ++k) index.set(c.ids[k], static_cast<int>(k) + 1);
        for (size_t k = 0; k < c.ids.size(); ++k)
            ASSERT_EQ(index.find(c.ids[k]), static_cast<int>(k) + 1) << "id " << c.ids[k];
        EXPECT_EQ(index.find(c.ids.size() + 5), 0);
    }
}

TEST_F(MirrorIndex, FindsEveryRecordAfterEveryKindOfChange) {
    const std::int64_t goneId = m_file.idOf(3);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"open", [&] {}},
        {"mark and purge",
         [&] {
             ASSERT_TRUE(m_file.markDeleted(std::vector<int>{3, 40, 41, 200}));
             ASSERT_TRUE(m_file.purge());
             EXPECT_EQ(m_file.recnoOf(goneId), 0);
         }},
        {"renumber",
         [&] {
             std::vector<int> order = range(1, m_file.recordCount() + 1);
             std::reverse(order.begin(), order.end());
             ASSERT_FALSE(m_file.renumber(order).empty());
         }},
        {"undo of an add",
         [&] {
             ASSERT_TRUE(m_file.startRecording());
             ASSERT_TRUE(m_file.addRecord({std::string("new")}));
             const RecordFile::ChangeSet added = m_file.stopRecording();
             ASSERT_TRUE(m_file.applyChanges({added}, true));
             ASSERT_TRUE(m_file.applyChanges({added}, false));
         }},
        {"failed commit",
         [&] {
             m_file.failCommitsForTesting(true);
             EXPECT_FALSE(m_file.addRecord({std::string("lost")}));
             m_file.failCommitsForTesting(false);
         }},
        {"reopen",
         [&] {
             m_file.close();
             ASSERT_EQ(m_file.open(m_path), RecordFile::OpenResult::Opened);
         }},
        {"clear and add", [&] {
             ASSERT_TRUE(m_file.clear());
             ASSERT_TRUE(m_file.addRecord({std::string("only")}));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        expectEveryIdFound();
    }
}

// Many records are marked in one commit, in batches that need not be full; one that does not
// exist, or a commit that fails, marks none.
TEST_F(MirrorIndex, MarksManyRecordsInOneCommitOrNone) {
    EXPECT_FALSE(m_file.markDeleted(std::vector<int>{1, 2, 251}));
    m_file.failCommitsForTesting(true);
    EXPECT_FALSE(m_file.markDeleted(range(1, 180)));
    m_file.failCommitsForTesting(false);
    for (int k = 1; k <= m_file.recordCount(); ++k) ASSERT_FALSE(m_file.isDeleted(k)) << k;

    ASSERT_TRUE(m_file.markDeleted(range(20, 251)));
    m_file.close();
    ASSERT_EQ(m_file.open(m_path), RecordFile::OpenResult::Opened);
    for (int k = 1; k <= m_file.recordCount(); ++k) EXPECT_EQ(m_file.isDeleted(k), k >= 20) << k;
}

}  // namespace
}  // namespace tavrine
