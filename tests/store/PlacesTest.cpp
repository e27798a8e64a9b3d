#include <gtest/gtest.h>

#include <random>
#include <set>

#include "store/SnippetStore.h"
#include "support/ClosedFile.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

// The places of the records: what a run writes instead of renumbering, the mark that says so, the
// load from the places after a run that did not end, and the settle that brings the file to rest.
namespace tavrine {
namespace {

using store::RecordFile;
using testing::TreeNotation;
using testing::execClosed;
using testing::queryClosed;

std::string formatOf(const std::string& path) {
    return queryClosed(path, "SELECT value FROM meta WHERE key = 'format'");
}

class Places : public ::testing::Test {
protected:
    void fill(const std::string& notation) {
        ASSERT_TRUE(m_store.CreateStore());
        ASSERT_EQ(m_store.OpenStore(m_tree), RecordFile::OpenResult::Opened);
        ASSERT_TRUE(TreeNotation::fillStore(m_store, m_tree, notation));
        // The records were added without places, as by a program that knows none: the next
        // open gives them theirs.
        m_store.close();
        ASSERT_EQ(m_store.OpenStore(m_tree), RecordFile::OpenResult::Opened);
    }
    // Adds a code item named `name` as child `row` of `parent`, record and item, as a create does.
    int create(int parent, int row, const std::string& name) {
        const int at = row < m_tree.childCount(parent) ? m_tree.child(parent, row)
                                                      : m_tree.branchEnd(parent);
        const int recno = m_store.addNode({name, parent, 1, TreeNotation::codeOf(name), false, {}});
        m_tree.insertItem(at, m_tree.level(parent) + 1, name, 1, 1, recno);
        return at;
    }
    std::string path() const { return m_dir.file("Tavrine.edb"); }

    testing::TempDir m_dir;
    store::SnippetStore m_store{m_dir.file("Tavrine.edb")};
    tree::NodeTree m_tree;
};

// The mark is written with the first structural change and goes with its rollback; the settle
// clears it, so the file at rest has today's format.
TEST_F(Places, TheMarkComesWithTheFirstChangeAndGoesWithItsRollbackOrTheSettle) {
    fill("F(A,B)");
    RecordFile& records = m_store.records();
    EXPECT_FALSE(records.isUnsettled());
    {
        RecordFile::Transaction failed(records);
        create(1, 1, "N");
        EXPECT_TRUE(m_store.SavePlaces(m_tree));
        EXPECT_TRUE(records.isUnsettled());
        failed.rollback();
    }
    EXPECT_FALSE(records.isUnsettled());
    m_store.LoadTree(m_tree);
    records.failCommitsForTesting(true);
    create(1, 1, "N");
    EXPECT_FALSE(m_store.SavePlaces(m_tree));
    records.failCommitsForTesting(false);
    EXPECT_FALSE(records.isUnsettled());
    m_store.close();
    EXPECT_EQ(formatOf(path()), "tavrine-store");
    EXPECT_EQ(queryClosed(path(), "SELECT value FROM meta WHERE key = 'version'"), "2");

    ASSERT_EQ(m_store.OpenStore(m_tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::printItems(m_tree), "F(A,B)");
    create(1, 1, "N");
    ASSERT_TRUE(m_store.SavePlaces(m_tree));
    EXPECT_TRUE(records.isUnsettled());
    m_store.close();
    // A program that knows no places takes only "tavrine-store" for a store.
    EXPECT_EQ(formatOf(path()), "tavrine-store/unsettled");

    ASSERT_EQ(m_store.OpenStore(m_tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::printItems(m_tree), "F(A,N,B)");
    EXPECT_FALSE(records.isUnsettled());
    m_store.close();
    EXPECT_EQ(formatOf(path()), "tavrine-store");
}

// A create between two siblings writes its own row only: the neighbours keep their keys.
TEST_F(Places, ACreateWritesOnlyItsOwnPlace) {
    fill("F(A,B),G");
    RecordFile& records = m_store.records();
    std::vector<std::int64_t> written;
    RecordFile::Transaction transaction(records);
    const int at = create(1, 1, "N");
    records.watchRowWritesForTesting([&](const std::string& table, std::int64_t id) {
        if (table == "rows") written.push_back(id);
    });
    ASSERT_TRUE(m_store.SavePlaces(m_tree));
    records.watchRowWritesForTesting({});
    ASSERT_TRUE(transaction.commit());
    const int recno = m_tree.value(at);
    EXPECT_EQ(written, std::vector<std::int64_t>{records.idOf(recno)});
    EXPECT_GT(records.placeOf(m_tree.value(1))->key, 0);  // F, the first child of the root
    const RecordFile::Place a = *records.placeOf(m_tree.value(2));
    const RecordFile::Place n = *records.placeOf(recno);
    const RecordFile::Place b = *records.placeOf(m_tree.value(4));
    EXPECT_EQ(n.parentId, records.idOf(m_tree.value(1)));
    EXPECT_LT(a.key, n.key);
    EXPECT_LT(n.key, b.key);
    // Nothing left to place: a second save writes nothing.
    written.clear();
    records.watchRowWritesForTesting([&](const std::string&, std::int64_t id) { written.push_back(id); });
    ASSERT_TRUE(m_store.SavePlaces(m_tree));
    EXPECT_TRUE(written.empty());
}

// A program that knows no places changes "上级" only: the next open gives the records the places
// of the tree it loads, so that a load from the places gives that tree too.
TEST_F(Places, ATreeChangedWithoutThePlacesGetsThemBackAtTheNextOpen) {
    fill("F(A,B),G(C)");
    m_store.close();
    ASSERT_TRUE(execClosed(path(), "UPDATE rows SET \"上级\" = 1 WHERE recno = 4"));  // G into F
    ASSERT_EQ(m_store.OpenStore(m_tree), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::printItems(m_tree), "F(A,B,G(C))");
    ASSERT_TRUE(m_store.records().markUnsettled());
    tree::NodeTree fromPlaces;
    m_store.LoadTree(fromPlaces);
    EXPECT_EQ(TreeNotation::printItems(fromPlaces), "F(A,B,G(C))");
}

// Places that make no tree (here a cycle of two, as no command writes one) build no tree: the
// one on screen stays, so that nothing empty is settled over the records.
TEST_F(Places, PlacesThatMakeNoTreeLeaveTheTreeAsItWas) {
    fill("F(A),G(B)");
    RecordFile& records = m_store.records();
    ASSERT_TRUE(records.markUnsettled());
    const std::int64_t f = records.idOf(1), g = records.idOf(3);
    const std::pair<int, RecordFile::Place> cycle[] = {{1, {g, 1}}, {3, {f, 1}}};
    ASSERT_TRUE(records.setPlaces(cycle));
    EXPECT_FALSE(m_store.LoadTree(m_tree));
    EXPECT_EQ(TreeNotation::printItems(m_tree), "F(A),G(B)");
}

// A random run of creates, deletes and moves, each followed by SavePlaces, and then a kill: the
// places alone must give the tree back, and the settle at the next open must leave exactly the
// file a settle of that tree writes (records 1..n in pre-order, "上级" the parent index, nothing
// marked); both loaders then agree.
class RandomRun : public Places, public ::testing::WithParamInterface<unsigned> {
protected:
    void step(std::mt19937& rng, int k) {
        RecordFile& records = m_store.records();
        RecordFile::Transaction transaction(records);
        const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const int what = pick(10);
        if (what < 5 || m_tree.count() < 3) {
            const int parent = pick(6) == 0 ? -1 : pick(m_tree.count());
            const int rows = m_tree.childCount(parent);
            const int row = parent < 0 ? rows : pick(rows + 1);
            // Appended, not `"T" + std::to_string(k)`, which draws g++ 12's false -Wrestrict.
            std::string name = parent < 0 ? "T" : "N";
            name += std::to_string(k);
            if (parent < 0) {
                const int recno = m_store.addNode({name, -1, 1, "t", false, {}});
                m_tree.insertItem(m_tree.count(), 1, name, 1, 1, recno);
            } else {
                create(parent, row, name);
            }
        } else if (what < 7) {
            const int gone = 1 + pick(m_tree.count() - 1);
            for (int i = gone; i < m_tree.branchEnd(gone); ++i) records.markDeleted(m_tree.value(i));
            m_tree.removeItem(gone);
        } else {
            const int moved = 1 + pick(m_tree.count() - 1);
            int parent = pick(m_tree.count() + 1) - 1;
            if (parent >= moved && parent < m_tree.branchEnd(moved)) parent = 0;
            const int rows = m_tree.childCount(parent) - (m_tree.parent(moved) == parent ? 1 : 0);
            const int row = parent < 0 ? 1 + pick(rows) : pick(rows + 1);
            m_tree.moveBranch(moved, parent, row);
        }
        ASSERT_TRUE(m_store.SavePlaces(m_tree));
        ASSERT_TRUE(transaction.commit());
    }
};

TEST_P(RandomRun, ThePlacesGiveTheTreeBackAndTheSettleLeavesItAtRest) {
    fill("@+(F+(A,B(C,D)),G(E),H),X(Y)");
    std::mt19937 rng(GetParam());
    for (int k = 0; k < 60; ++k) ASSERT_NO_FATAL_FAILURE(step(rng, k)) << k;
    const std::string expected = TreeNotation::print(m_tree);
    m_store.close();  // as a kill leaves it: no settle
    ASSERT_EQ(formatOf(path()), "tavrine-store/unsettled");

    tree::NodeTree fromPlaces;
    ASSERT_EQ(m_store.OpenStore(fromPlaces, RecordFile::Access::ReadOnly), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(fromPlaces), expected);
    m_store.close();
    ASSERT_EQ(formatOf(path()), "tavrine-store/unsettled");

    tree::NodeTree settled;
    ASSERT_EQ(m_store.OpenStore(settled), RecordFile::OpenResult::Opened);
    EXPECT_EQ(TreeNotation::print(settled), expected);
    RecordFile& records = m_store.records();
    EXPECT_FALSE(records.isUnsettled());
    EXPECT_FALSE(records.hasMarkedRecords());
    ASSERT_EQ(records.recordCount(), settled.count() - 1);
    for (int i = 1; i < settled.count(); ++i) {
        EXPECT_EQ(settled.value(i), i);
        EXPECT_EQ(records.integerAt(i, store::field::Parent), settled.parent(i)) << i;
        EXPECT_EQ(records.textAt(i, store::field::Name), settled.text(i)) << i;
    }
    // The places stay valid through the settle: loaded from them, the tree is the same.
    ASSERT_TRUE(records.markUnsettled());
    tree::NodeTree again;
    m_store.LoadTree(again);
    EXPECT_EQ(TreeNotation::print(again), expected);
    m_store.close();
    EXPECT_EQ(formatOf(path()), "tavrine-store/unsettled");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRun, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// An unsettled store whose places make no tree is refused and left as it is.
struct BrokenPlaces {
    const char* name;
    const char* sql;  // run on the store "F(A,B),G" (records F1 A2 B3 G4), unsettled
};

std::ostream& operator<<(std::ostream& out, const BrokenPlaces& c) {
    return out << c.name;
}

class BrokenPlacesTest : public Places, public ::testing::WithParamInterface<BrokenPlaces> {};

TEST_P(BrokenPlacesTest, AreRefusedUntouched) {
    fill("F(A,B),G");
    m_store.records().markUnsettled();
    m_store.close();
    ASSERT_TRUE(execClosed(path(), GetParam().sql));
    const std::string before = testing::readFile(path());
    tree::NodeTree tree;
    EXPECT_EQ(m_store.OpenStore(tree), RecordFile::OpenResult::NotAStore);
    EXPECT_EQ(testing::readFile(path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPlacesTest,
    ::testing::Values(
        BrokenPlaces{"orphan", "UPDATE rows SET parent_id = 999 WHERE recno = 2"},
        BrokenPlaces{"cycle", "UPDATE rows SET parent_id = (SELECT id FROM rows WHERE recno = 2)"
                              " WHERE recno = 1"},
        BrokenPlaces{"own parent", "UPDATE rows SET parent_id = id WHERE recno = 4"},
        BrokenPlaces{"deleted parent", "UPDATE rows SET deleted = 1 WHERE recno = 1"},
        BrokenPlaces{"kind 8", "UPDATE rows SET \"图标\" = 8 WHERE recno = 3"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
}  // namespace tavrine
