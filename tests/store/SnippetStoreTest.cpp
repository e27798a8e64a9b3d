/*
 * Runs the store against real files in temporary directories: it builds record sets or trees,
 * saves, closes and reopens, and compares the reloaded tree in printed notation. The fixture
 * starts each test with an empty, open store, and an item's value is the number of its record,
 * which is how the helpers get from the tree to the file. Saving renumbers records into tree
 * order, so several tests trace record numbers before and after. The last tests cover when a file
 * with much free space is compacted, and what remains when that fails.
 */
#include "store/SnippetStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::TreeNotation;
using testing::gbk;

class SnippetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_store.CreateStore());
        ASSERT_EQ(m_store.OpenStore(m_tree), store::RecordFile::OpenResult::Opened);
    }
    // Closes the store and opens it again into a fresh tree, as the next start does.
    tree::NodeTree reopened() {
        // The close has to come first, so that the tree is built from what reached the file.
        // m_tree is left alone and can still be compared with the result.
        m_store.close();
        tree::NodeTree tree;
        EXPECT_EQ(m_store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        return tree;
    }
    // Every item names its own record: same name and picture.
    void expectItemsMatchRecords(const tree::NodeTree& tree) {
        store::RecordFile& records = m_store.records();
        // Index 0 is the root, which has no record, so the walk starts at 1.
        for (int i = 1; i < tree.count(); ++i) {
            ASSERT_TRUE(records.hasRecord(tree.value(i))) << i;
            EXPECT_EQ(records.textAt(tree.value(i), store::field::Name), tree.text(i)) << i;
            EXPECT_EQ(records.integerAt(tree.value(i), store::field::Icon), tree.picture(i)) << i;
        }
    }
    // Lists the parent of each record in record order; a missing value reads as 0, just like a
    // record directly under the root.
    std::vector<int> parentField() {
        std::vector<int> out;
        for (int k = 1; k <= m_store.records().recordCount(); ++k)
            out.push_back(
                static_cast<int>(m_store.records().integerAt(k, store::field::Parent).value_or(0)));
        return out;
    }

    // Declared before m_store because the store's path is made from it; members are destroyed in
    // reverse order, so the directory also outlives the store.
    testing::TempDir m_dir;
    store::SnippetStore m_store{m_dir.file("Tavrine.edb")};
    tree::NodeTree m_tree;
};

// Marked records normally vanish in the purge before a load; one that is still there (the purge
// failed) must not come back as a node.
TEST_F(SnippetStoreTest, LoadLeavesOutRecordsMarkedDeleted) {
    store::RecordFile& records = m_store.records();
    ASSERT_TRUE(records.addRecord({std::string("A"), std::int64_t{0}, std::int64_t{1}}));
    ASSERT_TRUE(records.addRecord({std::string("B"), std::int64_t{0}, std::int64_t{1}}));
    ASSERT_TRUE(records.markDeleted(2));
    // LoadTree is called directly, since going through OpenStore would purge record 2 first and
    // the mark would never be met.
    m_store.LoadTree(m_tree);
    EXPECT_EQ(TreeNotation::print(m_tree), "@+(A)");
    EXPECT_EQ(m_tree.value(1), 1);
}

TEST_F(SnippetStoreTest, CreatesTheSixFields) {
    const auto& f = m_store.records().fields();
    ASSERT_EQ(f.size(), 6u);
    const char* names[] = {"名称", "上级", "图标", "代码", "展开", "备注"};
    const store::FieldType types[] = {store::FieldType::Text, store::FieldType::Integer, store::FieldType::Integer,
                               store::FieldType::Memo, store::FieldType::Logical, store::FieldType::Memo};
    for (size_t i = 0; i < 6; ++i) {
        // Field names are stored as GBK while the literals here are UTF-8, hence the conversion.
        EXPECT_EQ(f[i].name, gbk(names[i]));
        EXPECT_EQ(f[i].type, types[i]);
    }
    EXPECT_EQ(f[0].width, 100);
    EXPECT_FALSE(m_store.CreateStore());  // never over an existing file
}

// The store as the next start finds it: records in file order, some marked deleted.
struct StoredRecord {
    std::string name;
    // The number of the parent's record, counted from 1 in list order; 0 puts the item under the
    // root and -1 beside it.
    int parent;
    bool expanded = false;
    bool deleted = false;
};

TEST(SnippetStoreLoad, RebuildsTheTreeAndSavesItBack) {
    const std::string name100(100, 'n');
    // 99 + 2 + 4 bytes: byte 100 is the first half of the wide character, so a plain cut at 100
    // would leave half of it behind. The expected name therefore has 99 bytes.
    const std::string cutBeforeWide = std::string(99, 'a') + gbk("易") + "tail";
    struct Case {
        const char* what;
        std::vector<StoredRecord> records;
        std::string tree;                 // after open, after save and after reopen
        std::vector<int> parentsAfterSave;  // "上级" in record order after the save
    };
    const Case cases[] = {
        {"empty store: the root alone, expanded", {}, "@+", {}},
        {"-1 is a top-level item after the root's branch",
         {{"A", 0}, {"X", -1}, {"B", 0}}, "@+(F:A,F:B),F:X", {0, 0, -1}},
        {"nested folders in pre-order with expanded items",
         {{"F", 0, true}, {"G", 1, true}, {"H", 2}, {"I", 2}, {"J", 1}, {"K", 0, true}, {"L", 6}},
         "@+(F+(G+(F:H,F:I),F:J),K+(F:L))", {0, 1, 2, 2, 1, 0, 6}},
        {"expanded item under a collapsed parent",
         {{"F", 0}, {"G", 1, true}, {"H", 2}}, "@+(F(G+(F:H)))", {0, 1, 2}},
        {"a 120-byte name keeps its first 100 bytes",
         {{std::string(120, 'n'), 0}}, "@+(F:" + name100 + ")", {0}},
        {"the cut never splits a double-byte character: 99 bytes",
         {{cutBeforeWide, 0}}, "@+(F:" + std::string(99, 'a') + ")", {0}},
        {"deleted records are gone and the rest renumbered",
         {{"A", 0}, {"B", 1, false, true}, {"C", 0}, {"D", 0, false, true}, {"E", 0}},
         "@+(F:A,F:C,F:E)", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a directory of its own, because CreateStore refuses a path that already
        // holds a file.
        testing::TempDir dir;
        store::SnippetStore store(dir.file("Tavrine.edb"));
        ASSERT_TRUE(store.CreateStore());
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        for (const auto& r : c.records) {
            store::NodeRecord record;
            record.name = r.name;
            record.parent = r.parent;
            record.expanded = r.expanded;
            const int recno = store.addNode(record);
            ASSERT_NE(recno, 0);
            // The record is only marked here and keeps its number, so later parents in the list
            // still count it. It goes away in the purge at the next open.
            if (r.deleted) store.records().markDeleted(recno);
        }
        store.close();
        // The tree already holds the root from the first open; this open must replace that
        // content, not add to it.
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(TreeNotation::print(tree), c.tree);
        // The root has no record, so the counts differ by one; a marked record that survived the
        // purge would break this.
        EXPECT_EQ(store.records().recordCount(), tree.count() - 1);
        // An empty result means the save failed. A successful save returns a non-empty list even
        // for a store without records.
        ASSERT_FALSE(store.SaveTreeStructure(tree).empty());
        store.close();
        tree::NodeTree again;
        ASSERT_EQ(store.OpenStore(again), store::RecordFile::OpenResult::Opened);
        EXPECT_EQ(TreeNotation::print(again), c.tree);
        std::vector<int> parents;
        for (int i = 1; i < again.count(); ++i) {
            EXPECT_EQ(again.value(i), i);  // record k at tree index k
            parents.push_back(
                static_cast<int>(store.records().integerAt(i, store::field::Parent).value_or(0)));
        }
        EXPECT_EQ(parents, c.parentsAfterSave);
    }
}

// Moves the branch of `from` to pre-order position `to` (counted after its removal) with its
// top at `level`, as a move command does.
void moveBranch(tree::NodeTree& tree, int from, int to, int level) {
    // Removing the branch destroys its items, so everything needed to insert them again is copied
    // first.
    struct Saved {
        std::string text;
        int picture, value, level;
        bool expanded;
    };
    std::vector<Saved> branch;
    for (int i = from; i < tree.branchEnd(from); ++i)
        branch.push_back({tree.text(i), tree.picture(i), tree.value(i), tree.level(i), tree.isExpanded(i)});
    tree.removeItem(from);
    // The whole branch shifts by one amount, which keeps its inner shape: an item at level 2 moved
    // to level 3 gives a shift of 1, and its children go from 3 to 4.
    const int shift = level - branch.front().level;
    for (size_t k = 0; k < branch.size(); ++k) {
        const Saved& s = branch[k];
        // Items go back in pre-order at consecutive positions, so each parent is in place before
        // its children.
        const int at = to + static_cast<int>(k);
        tree.insertItem(at, s.level + shift, s.text, s.picture, s.picture, s.value);
        tree.setExpanded(at, s.expanded);
    }
}

// Records appended behind the others and items moved in the tree leave the records out of the
// tree's pre-order; the save must still give the next start exactly this tree.
TEST_F(SnippetStoreTest, SaveMakesTheReloadFaithfulWhateverTheRecordOrder) {
    ASSERT_TRUE(TreeNotation::fillStore(m_store, m_tree, "@+(F+(A,B),G(C))"));  // records F1 A2 B3 G4 C5
    store::RecordFile& records = m_store.records();
    store::NodeRecord n;
    n.name = "N";
    n.parent = 1;
    n.icon = 1;
    n.code = TreeNotation::codeOf("N");
    // The parent 1 is F's record. The new record is last in the file, yet its item lands at index
    // 4, ahead of G and C.
    const int nRecord = m_store.addNode(n);             // record 6 ...
    EXPECT_EQ(m_tree.addItem(1, "N", 1, 1, nRecord), 4);  // ... in the middle of the tree
    // G is at index 5 since N was inserted. Afterwards the order is G C F A B N, with the values 4
    // 5 1 2 3 6.
    moveBranch(m_tree, 5, 1, 2);                         // G with C before F
    m_tree.setExpanded(1, true);                         // G, as the expand handler does
    // Addressed through the item's value: index 1 now holds record 4, and writing to record 1
    // would expand F instead.
    records.write(m_tree.value(1), store::field::Expanded, true);
    records.markDeleted(m_tree.value(4));  // A deleted
    m_tree.removeItem(4);
    const std::string expected = "@+(G+(C),F+(B,N))";
    ASSERT_EQ(TreeNotation::print(m_tree), expected);

    const std::vector<int> oldToNew = m_store.SaveTreeStructure(m_tree);
    // Tree order G4 C5 F1 B3 N6; the deleted A2 is purged with the same commit.
    EXPECT_EQ(oldToNew, (std::vector<int>{0, 3, 0, 4, 1, 2, 5}));
    // The save also updates the tree in memory, so the open tree stays usable without a reload.
    for (int i = 1; i < m_tree.count(); ++i) EXPECT_EQ(m_tree.value(i), i);
    expectItemsMatchRecords(m_tree);
    EXPECT_EQ(records.recordCount(), 5);
    EXPECT_FALSE(records.hasMarkedRecords());
    tree::NodeTree loaded = reopened();
    EXPECT_EQ(TreeNotation::print(loaded), expected);
    EXPECT_EQ(records.recordCount(), loaded.count() - 1);
    expectItemsMatchRecords(loaded);
    // The code text is not part of the item, so it is compared separately to show that it moved
    // along with its record.
    for (int i = 1; i < loaded.count(); ++i) {
        EXPECT_EQ(records.textAt(loaded.value(i), store::field::Code),
                  TreeNotation::codeOf(loaded.text(i)));
    }
    // Parents follow the new numbers: C is under G (1), B and N are under F (3).
    EXPECT_EQ(parentField(), (std::vector<int>{0, 1, 0, 3, 3}));
}

TEST_F(SnippetStoreTest, AFailedSaveChangesNeitherTheFileNorTheTree) {
    ASSERT_TRUE(TreeNotation::fillStore(m_store, m_tree, "@+(A,F(B))"));  // records A1 F2 B3
    // The order becomes F B A with the values 2 3 1, so a successful save would have to change
    // every record number.
    moveBranch(m_tree, 1, 3, 3);  // A after B inside F: renumbers all three, rewrites two parents
    ASSERT_EQ(TreeNotation::print(m_tree), "@+(F(B,A))");
    m_store.records().failCommitsForTesting(true);
    EXPECT_TRUE(m_store.SaveTreeStructure(m_tree).empty());
    // Switched back before the reopen below, so that it runs with normal commits.
    m_store.records().failCommitsForTesting(false);
    // Still the old record numbers: had the tree been renumbered although the commit failed, its
    // items would name the wrong records.
    EXPECT_EQ(m_tree.value(1), 2);
    EXPECT_EQ(m_tree.value(2), 3);
    EXPECT_EQ(m_tree.value(3), 1);
    expectItemsMatchRecords(m_tree);
    EXPECT_EQ(TreeNotation::print(reopened()), "@+(A,F(B))");
}

TEST_F(SnippetStoreTest, ARecordFileOfAnotherLayoutIsNotAStore) {
    m_store.close();
    testing::TempDir dir;
    const std::string path = dir.file("other.edb");
    // Six fields and the right first name, but other types, so neither the field count nor that
    // name is enough to accept the file.
    ASSERT_TRUE(store::RecordFile::create(path, {{gbk("名称"), store::FieldType::Integer, 0}, {"b", store::FieldType::Memo, 0},
                                          {"c", store::FieldType::Memo, 0}, {"d", store::FieldType::Memo, 0},
                                          {"e", store::FieldType::Memo, 0}, {"f", store::FieldType::Memo, 0}}));
    const std::string before = testing::readFile(path);
    store::SnippetStore other(path);
    tree::NodeTree tree;
    // Something for a failed open to destroy: the tree must come out with this item and no root
    // added.
    tree.addItem(-1, "design item", 0, 0, 0);
    EXPECT_EQ(other.OpenStore(tree), store::RecordFile::OpenResult::NotAStore);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(TreeNotation::print(tree), "design item");
    EXPECT_EQ(testing::readFile(path), before);
}

// Sizes in bytes and whether compacting is expected to pay off.
struct SpaceCase {
    std::int64_t total, free;
    bool worth;
};

class MostlyFree : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(MostlyFree, NeedsMoreThanAQuarterOfTheFileAndMoreThanEightMebibytes) {
    EXPECT_EQ(store::isMostlyFree({GetParam().total, GetParam().free}), GetParam().worth);
}

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// Both limits are strict. Of 100 MiB, 26 free is enough and 25, exactly a quarter, is not; 9 free
// of 10 passes, while 8 free of 9 fails the second limit although most of the file is free.
INSTANTIATE_TEST_SUITE_P(Cases, MostlyFree,
                         ::testing::Values(SpaceCase{150 * kMiB, 148 * kMiB, true},
                                           SpaceCase{100 * kMiB, 26 * kMiB, true},
                                           SpaceCase{100 * kMiB, 25 * kMiB, false},
                                           SpaceCase{10 * kMiB, 9 * kMiB, true},
                                           SpaceCase{9 * kMiB, 8 * kMiB, false},
                                           SpaceCase{0, 0, false}));

// A store that held much more than it holds now: 12 MiB of code, deleted and purged.
class EmptiedStore : public SnippetStoreTest {
  protected:
    void SetUp() override {
        SnippetStoreTest::SetUp();
        store::RecordFile& records = m_store.records();
        {
            // The inner block ends the transaction before the records are marked and purged.
            store::RecordFile::Transaction bulk(records);
            for (int k = 0; k < 12; ++k)
                records.addRecord({std::string("big"), std::int64_t{0}, std::int64_t{1},
                                   std::string(std::size_t{1} << 20, 'x')});
            records.addRecord(
                {std::string("kept"), std::int64_t{0}, std::int64_t{1}, std::string("code")});
        }
        // Marking does not renumber, so 1 to 12 are the big records throughout. Only the purge
        // turns "kept" from record 13 into record 1.
        for (int k = 1; k <= 12; ++k) records.markDeleted(k);
        ASSERT_TRUE(records.purge());
        // Checks the premise of the derived tests: without enough free space, compacting would
        // have nothing to do and they would prove nothing.
        ASSERT_TRUE(store::isMostlyFree(records.space()));
    }
    std::uintmax_t fileSize() {
        // SQLite's write-ahead log can hold pages that are not yet in the main file, so the size
        // is taken after closing and before reopening. The store is open again on return, with its
        // one record checked.
        m_store.close();
        const std::uintmax_t size = std::filesystem::file_size(m_dir.path() / "Tavrine.edb");
        EXPECT_EQ(TreeNotation::print(reopened()), "@+(kept)");
        EXPECT_EQ(m_store.records().textAt(1, store::field::Code), "code");
        return size;
    }
};

TEST_F(EmptiedStore, IsCompactedAndKeepsItsRecords) {
    ASSERT_TRUE(m_store.compactIfMostlyFree());
    EXPECT_LT(m_store.records().space().free, 64 * 1024);
    EXPECT_LT(fileSize(), std::uintmax_t{1} << 20);
}

// A full disk, as a limit on the size of every file this process writes.
TEST_F(EmptiedStore, ACompactionThatFailsLeavesTheStoreAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "no limit on file sizes stands for a full disk on Windows";
#else
    const store::RecordFile::Space before = m_store.records().space();
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // store can report.
    const auto ignoredSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered. The hard limit stays, so the usual value can be restored
    // without privileges.
    const rlimit full{4096, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    const bool compacted = m_store.compactIfMostlyFree();
    // Restored before any check, because the limit covers each file the process writes, the test's
    // own output included.
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, ignoredSignal);
    EXPECT_FALSE(compacted);
    EXPECT_EQ(m_store.records().lastError(), "压缩数据库: disk I/O error");
    EXPECT_EQ(m_store.records().space().free, before.free);
    EXPECT_GT(fileSize(), std::uintmax_t{12} << 20);
#endif
}

TEST_F(SnippetStoreTest, ASmallOrFullStoreIsNotRewritten) {
    ASSERT_TRUE(m_store.records().addRecord({std::string("A"), std::int64_t{-1}, std::int64_t{1}}));
    ASSERT_TRUE(m_store.records().markDeleted(1));
    ASSERT_TRUE(m_store.records().purge());
    m_store.records().watchRowWritesForTesting([](const std::string& table, std::int64_t) {
        ADD_FAILURE() << "row written in " << table;
    });
    // The log file exists while the store is open, so it is measured without closing. The add,
    // mark and purge above are already in it.
    const std::uintmax_t before = std::filesystem::file_size(m_dir.path() / "Tavrine.edb-wal");
    // True also when there was nothing worth compacting; false is kept for a failure.
    EXPECT_TRUE(m_store.compactIfMostlyFree());
    EXPECT_EQ(std::filesystem::file_size(m_dir.path() / "Tavrine.edb-wal"), before);
}

}  // namespace
}  // namespace tavrine
