#include <gtest/gtest.h>

#include "store/SnippetStore.h"
#include "store/StoreCheck.h"
#include "support/ClosedFile.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

// The check of a store whose last run did not end: its tree is in the places, and "上级" of a
// record made in that run is its parent's index at the time, so the places are checked instead.
namespace tavrine {
namespace {

using Problem = store::StoreFinding::Problem;

struct UnsettledCase {
    const char* name;
    const char* sql;  // run on the unsettled store "C,F(A,B)" (records F1 A2 B3 C4, C moved first)
    std::vector<store::StoreFinding> findings;
};

std::ostream& operator<<(std::ostream& out, const UnsettledCase& c) {
    return out << c.name;
}

class UnsettledStoreCheck : public ::testing::TestWithParam<UnsettledCase> {};

TEST_P(UnsettledStoreCheck, FindsWhatThePlacesCannotMake) {
    testing::TempDir dir;
    const std::string path = dir.file("Tavrine.edb");
    ASSERT_TRUE(testing::TreeNotation::writeStore(path, "F(A,B),C"));
    {
        store::SnippetStore store(path);
        tree::NodeTree tree;
        ASSERT_EQ(store.OpenStore(tree), store::RecordFile::OpenResult::Opened);
        tree.moveBranch(4, 0, 0);
        ASSERT_TRUE(store.SavePlaces(tree));
        store.records().close();  // as a kill leaves it
    }
    ASSERT_TRUE(testing::execClosed(path, GetParam().sql));
    const store::StoreCheckResult result = store::checkStore(path);
    EXPECT_EQ(result.outcome, GetParam().findings.empty() ? store::StoreCheckResult::Outcome::Sound
                                                          : store::StoreCheckResult::Outcome::Damaged);
    EXPECT_EQ(result.findings, GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsettledStoreCheck,
    ::testing::Values(
        UnsettledCase{"as_left", "SELECT 1", {}},
        // A creation-time "上级" may name any index; only a settled store orders them.
        UnsettledCase{"a_late_parent_index", "UPDATE rows SET \"上级\" = 9 WHERE recno = 2", {}},
        UnsettledCase{"an_orphan",
                      "UPDATE rows SET parent_id = 99 WHERE recno = 2",
                      {{Problem::PlaceParentMissing, 2, "99"}}},
        UnsettledCase{"a_deleted_parent",
                      "UPDATE rows SET deleted = 1 WHERE recno = 1",
                      {{Problem::PlaceParentMissing, 2, "1"}, {Problem::PlaceParentMissing, 3, "1"}}},
        UnsettledCase{"a_cycle",
                      "UPDATE rows SET parent_id = (SELECT id FROM rows WHERE recno = 2)"
                      " WHERE recno = 1",
                      {{Problem::PlaceCycle, 1, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
