#include "commands/DeleteCommands.h"

#include "EditingFixture.h"
#include "commands/NodeCommands.h"
#include "commands/RemarkCommands.h"

namespace tavrine::testing {
namespace {

using DeleteCommands = EditingFixture;

const char* const kBranchQuestion = "该节点下存在子节点，确定要删除吗？";
const char* const kClearQuestion =
    "这是一个顶级父节点，是不允许删除的，如果继续删除操作则将清空全部子节点，您确定要这样做吗？";

struct LeafCase {
    const char* notation;
    const char* deleted;
    const char* expected;
    const char* selectedAfter;
};

std::ostream& operator<<(std::ostream& out, const LeafCase& c) {
    return out << c.notation << " " << c.deleted;
}

class LeafDeletion : public EditingFixture, public ::testing::WithParamInterface<LeafCase> {};

TEST_P(LeafDeletion, GoesWithoutAQuestionAndShowsANeighbour) {
    const LeafCase& c = GetParam();
    start(c.notation);
    setStored(c.selectedAfter, store::field::Code, gbk("neighbour code"));
    select(c.deleted);
    const int gone = tree().value(tree().selected());
    type("edited, then deleted");
    commands::DeleteNode(state().storeSession, state().status);
    EXPECT_TRUE(m_desktop.messages.empty());
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(tree().selected(), indexOf(c.selectedAfter));
    EXPECT_EQ(utf8(m_desktop.codeText), "neighbour code");
    EXPECT_EQ(status(0), c.selectedAfter);
    EXPECT_EQ(stored(c.selectedAfter, store::field::Code), "neighbour code");
    EXPECT_EQ(state().textPage.ShownRecord, tree().value(indexOf(c.selectedAfter)));
    // The marked record keeps its number, and its code, until the settle purges it.
    EXPECT_TRUE(state().library.store.records().isDeleted(gone));
    EXPECT_EQ(storedAt(gone, store::field::Code), TreeNotation::codeOf(c.deleted));
    restartWithoutShutdown();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(state().library.store.records().recordCount(), tree().count() - 1);
    EXPECT_EQ(storedRecords(), settledRecords());
}

INSTANTIATE_TEST_SUITE_P(Cases, LeafDeletion,
                         ::testing::Values(LeafCase{"F(A,B,C),G", "B", "F(A,C),G", "C"},
                                           LeafCase{"F(A,B,C),G", "C", "F(A,B),G", "B"},
                                           LeafCase{"F(A),G", "A", "F:F,G", "F"},
                                           LeafCase{"F:E,G", "E", "G", "G"},
                                           LeafCase{"A,B", "B", "A", "A"}));

TEST_F(DeleteCommands, TextOfTheNeighbourShownAfterADeletionReachesItsOwnRecord) {
    start("F(A,B,C),G");
    setStored("G", store::field::Code, gbk("g"));
    select("B");
    commands::DeleteNode(state().storeSession, state().status);
    ASSERT_EQ(status(0), "C");
    type("edited c");
    select("G");
    EXPECT_EQ(stored("C", store::field::Code), "edited c");
    EXPECT_EQ(stored("G", store::field::Code), "g");
    EXPECT_EQ(stored("A", store::field::Code), TreeNotation::codeOf("A"));
}

TEST_F(DeleteCommands, BranchIsDeletedOnlyAfterYes) {
    start("A,F(B,C(D,E)),G");
    select("F");
    m_desktop.answers = {platform::MessageAnswer::No};
    commands::DeleteNode(state().storeSession, state().status);
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(m_desktop.messages[0].text), kBranchQuestion);
    EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(m_desktop.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(printed(), "A,F(B,C(D,E)),G");
    EXPECT_EQ(tree().selected(), indexOf("F"));
    for (int r = 1; r <= 7; ++r) EXPECT_FALSE(state().library.store.records().isDeleted(r));

    m_desktop.answers = {platform::MessageAnswer::Yes};
    type("edited folder");
    commands::DeleteNode(state().storeSession, state().status);
    EXPECT_EQ(m_desktop.messages.size(), 2u);
    EXPECT_EQ(printed(), "A,G");
    EXPECT_EQ(tree().selected(), indexOf("G"));
    EXPECT_EQ(status(0), "G");
    EXPECT_EQ(stored("G", store::field::Code), TreeNotation::codeOf("G"));
    // The records keep their numbers while the program runs: the branch's are 2 to 6.
    const char* const deleted[] = {"F", "B", "C", "D", "E"};
    for (int r = 2; r <= 6; ++r) {
        EXPECT_TRUE(state().library.store.records().isDeleted(r)) << r;
        EXPECT_EQ(storedAt(r, store::field::Code), TreeNotation::codeOf(deleted[r - 2])) << r;
    }
    for (int r : {1, 7}) EXPECT_FALSE(state().library.store.records().isDeleted(r)) << r;
    restart();
    EXPECT_EQ(printed(), "A,G");
    EXPECT_EQ(state().library.store.records().recordCount(), 2);
}

TEST_F(DeleteCommands, RecordsBehindADeletedBranchAreRenumberedAtTheNextStart) {
    start("F(A,B),G(C),H");
    setStored("C", store::field::Code, gbk("c"));
    setStored("H", store::field::Remark, gbk("h"));
    select("F");
    commands::DeleteNode(state().storeSession, state().status);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), "G(C),H");
    EXPECT_EQ(storedAt(2, store::field::Code), "c");
    EXPECT_EQ(storedAt(3, store::field::Remark), "h");
}

// The mark and the new structure are one commit: a deletion whose commit the store refuses
// leaves the store as it was, never a marked record with parents that no longer fit once it is
// purged ("A,F(B)" would load with B pointing at itself).
TEST_F(DeleteCommands, ADeletionWhoseStructureCannotBeSavedLeavesTheStoreWhole) {
    start("A,F(B)");
    select("A");
    state().library.store.records().failCommitsForTesting(true);
    commands::DeleteNode(state().storeSession, state().status);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), "A,F(B)");
}

TEST_F(DeleteCommands, ClearAllOnTheRootAsksAndCancelKeepsEverything) {
    start("F(A),B");
    tree().setSelected(0);
    m_desktop.answers = {platform::MessageAnswer::Cancel};
    commands::DeleteNode(state().storeSession, state().status);
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(m_desktop.messages[0].text), kClearQuestion);
    EXPECT_EQ(m_desktop.messages[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_EQ(m_desktop.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(printed(), "F(A),B");
    EXPECT_EQ(state().library.store.records().recordCount(), 3);
}

class ClearAll : public EditingFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ClearAll, OkEmptiesTheStoreAndShowsTheRoot) {
    start("F(A),B");
    select("A");
    type("edited, then cleared");
    tree().setSelected(GetParam());
    commands::DeleteNode(state().storeSession, state().status);
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(m_desktop.messages[0].text), kClearQuestion);
    EXPECT_EQ(tree().count(), 1);
    EXPECT_EQ(state().library.store.records().recordCount(), 0);
    EXPECT_EQ(tree().selected(), 0);
    EXPECT_EQ(m_desktop.codeText, state::AboutText());
    EXPECT_EQ(state().textPage.ShownRecord, 0);
    EXPECT_EQ(status(0), "易语言代码");
    EXPECT_EQ(status(1), "这是一个顶级父节点，其他所有节点均建立在其下。");
    EXPECT_EQ(status(2), "子节点数目：0");
    restart();
    EXPECT_EQ(tree().count(), 1);
    EXPECT_EQ(state().library.store.records().recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(RootOrNothingSelected, ClearAll, ::testing::Values(0, -1));

TEST_F(DeleteCommands, NodesCreatedAfterClearingAllAreKept) {
    start("F(A),B");
    tree().setSelected(0);
    commands::DeleteNode(state().storeSession, state().status);
    commands::CreateNode(state().storeSession, 2);
    commands::OnLabelEditEnd(state().storeSession, state().status, m_desktop.labelEditIndex,
                             gbk("新的"));
    restart();
    EXPECT_EQ(printed(), "新的");
}

struct DescendantCase {
    const char* ancestor;
    const char* item;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const DescendantCase& c) {
    return out << c.ancestor << " " << c.item;
}

class Descendant : public EditingFixture, public ::testing::WithParamInterface<DescendantCase> {};

TEST_P(Descendant, FollowsTheParentsOnly) {
    start("A(B),C(D(E)),F");
    const DescendantCase& c = GetParam();
    EXPECT_EQ(commands::isDescendant(tree(), indexOf(c.ancestor), indexOf(c.item)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Descendant,
    ::testing::Values(DescendantCase{"A", "A", false}, DescendantCase{"A", "B", true},
                      DescendantCase{"C", "E", true}, DescendantCase{"D", "E", true},
                      DescendantCase{"B", "E", false}, DescendantCase{"A", "D", false},
                      DescendantCase{"E", "C", false}, DescendantCase{"易语言代码", "E", true},
                      DescendantCase{"易语言代码", "F", true}, DescendantCase{"B", "C", false}));

TEST_F(DeleteCommands, DescendantOfNoItemIsFalse) {
    start("A");
    EXPECT_FALSE(commands::isDescendant(tree(), -1, 1));
    EXPECT_FALSE(commands::isDescendant(tree(), 0, -1));
    EXPECT_FALSE(commands::isDescendant(tree(), 0, 5));
}

}  // namespace
}  // namespace tavrine::testing
