/*
 * Runs the move commands on small trees and checks that tree, selection, text page and store still
 * agree afterwards. Trees are written as text: brackets hold children, F: marks a childless
 * folder, a bare leaf is a code node, and @ spells out the root when items stand beside it. The
 * large tables share one test body, which moves, compares, restarts and compares again. Separate
 * tests cover undo steps, pending edits, expand states and record fields. Indices count in
 * pre-order from the root at 0, so one move can renumber other items too.
 */
#include "commands/NodeMoves.h"

#include <gtest/gtest.h>

#include "commands/MoveFixture.h"

namespace tavrine {
namespace {

using testing::TreeNotation;

// selected is an index in before, selectedAfter one in after: in the first case B goes from 2 to 3
// because E slips in front of it.
struct MoveCase {
    const char* name;
    const char* before;
    int selected;
    void (*command)(state::StoreSession&);
    const char* after;
    int selectedAfter;
    // Each record's "上级" after the move, and again after a restart.
    const char* stored;
};

// Indices in "A(B(F:B1,F:B2),F:E)": A 1, B 2, B1 3, B2 4, E 5.
const MoveCase kMoveCases[] = {
    {"DownSwapsWithNextSibling", "A(B(F:B1,F:B2),F:E)", 2, commands::MoveNodeDown,
     "A(F:E,B(F:B1,F:B2))", 3, "A=0 E=1 B=1 B1=3 B2=3"},
    {"UpSwapsWithPreviousSibling", "A(B(F:B1,F:B2),F:E)", 5, commands::MoveNodeUp,
     "A(F:E,B(F:B1,F:B2))", 2, "A=0 E=1 B=1 B1=3 B2=3"},
    {"DownOfLastSiblingChangesNothing", "A(B(F:B1,F:B2),F:E)", 5, commands::MoveNodeDown,
     "A(B(F:B1,F:B2),F:E)", 5, "A=0 B=1 B1=2 B2=2 E=1"},
    {"UpOfFirstSiblingChangesNothing", "A(B(F:B1,F:B2),F:E)", 2, commands::MoveNodeUp,
     "A(B(F:B1,F:B2),F:E)", 2, "A=0 B=1 B1=2 B2=2 E=1"},
    {"UpOfIndexOneDoesNothing", "A(B(F:B1,F:B2),F:E)", 1, commands::MoveNodeUp,
     "A(B(F:B1,F:B2),F:E)", 1, "A=0 B=1 B1=2 B2=2 E=1"},
    {"DownOfRootDoesNothing", "A(B(F:B1,F:B2),F:E)", 0, commands::MoveNodeDown,
     "A(B(F:B1,F:B2),F:E)", 0, "A=0 B=1 B1=2 B2=2 E=1"},
    {"DownWithBranchesOnBothSides", "A(B(F:B1,F:B2),C(C1(F:C11)),F:D)", 2, commands::MoveNodeDown,
     "A(C(C1(F:C11)),B(F:B1,F:B2),F:D)", 5, "A=0 C=1 C1=2 C11=3 B=1 B1=5 B2=5 D=1"},
    {"UpWithBranchesOnBothSides", "A(B(F:B1,F:B2),C(C1(F:C11)),F:D)", 5, commands::MoveNodeUp,
     "A(C(C1(F:C11)),B(F:B1,F:B2),F:D)", 2, "A=0 C=1 C1=2 C11=3 B=1 B1=5 B2=5 D=1"},
    {"RightOfFirstChildMovesNothing", "A(B(F:B1,F:B2),F:E)", 3, commands::MoveNodeRight,
     "A(B(F:B1,F:B2),F:E)", 3, "A=0 B=1 B1=2 B2=2 E=1"},
    {"RightMakesLastChildOfPreviousSibling", "A(B(F:B1,F:B2),F:E)", 5, commands::MoveNodeRight,
     "A(B(F:B1,F:B2,F:E))", 5, "A=0 B=1 B1=2 B2=2 E=2"},
    {"RightIntoCodeNodeMakesItAFolder", "A(D,F:E)", 3, commands::MoveNodeRight, "A(D(F:E))", 3,
     "A=0 D=1 E=2"},
    {"RightTakesTheBranchAlong", "A(B(F:B1),C(F:C1))", 4, commands::MoveNodeRight,
     "A(B(F:B1,C(F:C1)))", 4, "A=0 B=1 B1=2 C=2 C1=4"},
    {"LeftMovesTwoLevelsUp", "F1(F2(F:X))", 3, commands::MoveNodeLeft, "F1(F:F2),F:X", 3,
     "F1=0 F2=1 X=0"},
    {"LeftOfRootsGrandchildDoesNothing", "F1(F:X)", 2, commands::MoveNodeLeft, "F1(F:X)", 2,
     "F1=0 X=1"},
    {"LeftOfRootsChildDoesNothing", "F1(F:X)", 1, commands::MoveNodeLeft, "F1(F:X)", 1, "F1=0 X=1"},
    {"LeftAppendsAfterAllSiblingsOfGrandparent", "F1(F2(F:P,X(F:X1,F:X2),F:Q),F:G)", 4,
     commands::MoveNodeLeft, "F1(F2(F:P,F:Q),F:G),X(F:X1,F:X2)", 6,
     "F1=0 F2=1 P=2 Q=2 G=1 X=0 X1=6 X2=6"},
    {"UpOfItemBesideRootKeepsRootFirst", "@(F:A),F:X", 2, commands::MoveNodeUp, "@(F:A),F:X", 2,
     "A=0 X=-1"},
    {"RightOfItemBesideRootMovesIntoRoot", "@(F:A),F:X", 2, commands::MoveNodeRight, "F:A,F:X", 2,
     "A=0 X=0"},
    {"LeftUnderTopLevelFolderEndsBesideRoot", "@(F:A),G(P(F:X))", 4, commands::MoveNodeLeft,
     "@(F:A),G(F:P),F:X", 4, "A=0 G=-1 P=2 X=-1"},
};

// GoogleTest finds this overload through the argument's namespace; without it a failure would
// print the struct as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveTable : public ::testing::TestWithParam<MoveCase> {
  protected:
    testing::MoveFixture f;
};

TEST_P(MoveTable, TreeSelectionAndStoreAfterMoveAndRestart) {
    const MoveCase& c = GetParam();
    f.start(c.before, c.selected);
    // Left is the least obvious command in the table: it appends the node to the children of its
    // grandparent's parent. In F1(F2(F:X)) X leaves F2, skips F1 and lands under the root. In
    // F1(F:X) the grandparent is the root itself, and nothing moves.
    c.command(f.state().storeSession);
    EXPECT_EQ(TreeNotation::printItems(f.tree()), c.after);
    EXPECT_EQ(f.tree().selected(), c.selectedAfter);
    const std::string& shownName = f.tree().text(c.selectedAfter);
    // The page must follow the selection. The root has no code of its own and shows the about
    // text.
    EXPECT_EQ(f.desktop.codeText,
              c.selectedAfter == 0 ? state::AboutText() : TreeNotation::codeOf(shownName));
    // The store holds the move at once, in its places; the records follow at the exit.
    EXPECT_EQ(f.loadedItems(), c.after);

    f.restart();
    EXPECT_EQ(TreeNotation::printItems(f.tree()), c.after);
    // Parents are record numbers, which follow the new tree order after the restart. In
    // A(F:E,B(F:B1,F:B2)) A is 1, E 2 and B 3, hence B1=3. Parent 0 is the root, -1 the top level
    // beside it.
    EXPECT_EQ(f.storedParents(), c.stored);
    EXPECT_EQ(f.tree().selected(), c.selectedAfter);
}

// The case name replaces the running number in the test's name, so it must be unique in its table
// and made of characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(Moves, MoveTable, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A branch dropped at a place, as the tree's drag and drop does; the selected item is dragged.
template <int Parent, int Row>
void dropSelectedAt(state::StoreSession& session) {
    // Parent and row are template arguments because MoveCase holds a bare function pointer, which
    // can't carry captured values. A row names a gap between children: with B before E under A,
    // rows 0 and 1 leave B in place and row 2 puts it behind E.
    commands::MoveBranchTo(session, session.library.tree.selected(), {Parent, Row});
}

// Indices in "A(B(F:B1,F:B2),F:E)" as above; rows count the children with the branch in place.
const MoveCase kDropCases[] = {
    {"IntoFolderAfterItsLastChild", "A(B(F:B1,F:B2),F:E)", 5, dropSelectedAt<2, 2>,
     "A(B(F:B1,F:B2,F:E))", 5, "A=0 B=1 B1=2 B2=2 E=2"},
    {"BeforeFirstChild", "A(B(F:B1,F:B2),F:E)", 5, dropSelectedAt<2, 0>, "A(B(F:E,F:B1,F:B2))", 3,
     "A=0 B=1 E=2 B1=2 B2=2"},
    {"LaterAmongItsOwnSiblings", "A(B(F:B1,F:B2),F:E)", 2, dropSelectedAt<1, 2>,
     "A(F:E,B(F:B1,F:B2))", 3, "A=0 E=1 B=1 B1=3 B2=3"},
    {"IntoCodeNodeMakesItAFolder", "A(D,F:E)", 3, dropSelectedAt<2, 0>, "A(D(F:E))", 3,
     "A=0 D=1 E=2"},
    {"TopLevelItemIntoTheRoot", "@(F:A),F:X", 2, dropSelectedAt<0, 0>, "F:X,F:A", 1, "X=0 A=0"},
    {"WhereItStandsChangesNothing", "A(B(F:B1,F:B2),F:E)", 2, dropSelectedAt<1, 1>,
     "A(B(F:B1,F:B2),F:E)", 2, "A=0 B=1 B1=2 B2=2 E=1"},
    {"IntoItsOwnBranchIsRefused", "A(B(F:B1,F:B2),F:E)", 2, dropSelectedAt<3, 0>,
     "A(B(F:B1,F:B2),F:E)", 2, "A=0 B=1 B1=2 B2=2 E=1"},
    {"OntoItselfIsRefused", "A(B(F:B1,F:B2),F:E)", 2, dropSelectedAt<2, 2>, "A(B(F:B1,F:B2),F:E)",
     2, "A=0 B=1 B1=2 B2=2 E=1"},
    {"OfTheRootIsRefused", "A(B(F:B1,F:B2),F:E)", 0, dropSelectedAt<5, 0>, "A(B(F:B1,F:B2),F:E)", 0,
     "A=0 B=1 B1=2 B2=2 E=1"},
    {"AtTheTopLevelIsRefused", "A(B(F:B1,F:B2),F:E)", 5, dropSelectedAt<-1, 0>,
     "A(B(F:B1,F:B2),F:E)", 5, "A=0 B=1 B1=2 B2=2 E=1"},
    {"PastTheLastRowIsRefused", "A(B(F:B1,F:B2),F:E)", 5, dropSelectedAt<2, 3>,
     "A(B(F:B1,F:B2),F:E)", 5, "A=0 B=1 B1=2 B2=2 E=1"},
};

// Drops run through the same body, so a refusal must leave the store unchanged too. Refused are a
// parent inside the dragged branch, the branch itself, a dragged root, parent -1 and a row past
// the end: B has two children, so E may go to rows 0 to 2, not 3.
INSTANTIATE_TEST_SUITE_P(Drops, MoveTable, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Item 3 is B1, inside the dragged B, so the first drop is refused; row 0 under A is where B
// already stands, so the second is empty. The third changes the order and must leave a step.
TEST(MoveBranchTo, ARefusedOrEmptyDropLeavesNoStepToUndo) {
    testing::MoveFixture f;
    f.start("A(B(F:B1,F:B2),F:E)", 2);
    commands::MoveBranchTo(f.state().storeSession, 2, {3, 0});
    commands::MoveBranchTo(f.state().storeSession, 2, {1, 0});
    EXPECT_EQ(f.state().history.undoable(), nullptr);
    commands::MoveBranchTo(f.state().storeSession, 2, {1, 2});
    ASSERT_NE(f.state().history.undoable(), nullptr);
    EXPECT_EQ(f.state().history.undoable()->label, testing::gbk("移动“B”"));
}

// B1 is selected with an unsaved edit while E is dragged. The text has to reach B1's record before
// E takes over the page, or it would be lost or stored in E.
TEST(MoveBranchTo, ADraggedNodeThatIsNotShownTakesTheSelectionAndTheEditStaysWithItsNode) {
    testing::MoveFixture f;
    f.start("A(B(F:B1,F:B2),F:E)", 3);
    commands::OnUserEditedText(f.state().storeSession, "edited");
    commands::MoveBranchTo(f.state().storeSession, 5, {2, 0});  // E before B1
    EXPECT_EQ(f.codeOf("B1"), "edited");
    EXPECT_EQ(f.codeOf("E"), TreeNotation::codeOf("E"));
    EXPECT_EQ(f.tree().text(f.tree().selected()), "E");
    EXPECT_EQ(f.state().textPage.ShownRecord, f.recordNamed("E"));
}

// C and C1 are items 4 and 5 before the drop, 3 and 4 after it. The layout is asserted first
// because the new indices name them only in that tree.
TEST(MoveBranchTo, TheBranchKeepsItsExpandStates) {
    testing::MoveFixture f;
    f.start("A(B(F:B1),C(C1(F:C11)))", 4);
    f.tree().setExpanded(4, true);
    f.tree().setExpanded(5, true);
    commands::MoveBranchTo(f.state().storeSession, 4, {2, 0});  // C into B, before B1
    ASSERT_EQ(TreeNotation::printItems(f.tree()), "A(B(C(C1(F:C11)),F:B1))");
    EXPECT_TRUE(f.tree().isExpanded(3));  // C
    EXPECT_TRUE(f.tree().isExpanded(4));  // C1
}

struct EditedMoveCase {
    const char* name;
    const char* before;
    int selected;
    void (*command)(state::StoreSession&);
    const char* moved;
    const char* other;
};

// In the Down, Up and Left rows, other takes over the index the moved node had: after Left, X is
// at 4 and Y at 3. An edit written back by the old index would therefore land in the wrong record.
const EditedMoveCase kEditedMoves[] = {
    {"Down", "F:A,F:B", 1, commands::MoveNodeDown, "A", "B"},
    {"Up", "F:A,F:B", 2, commands::MoveNodeUp, "B", "A"},
    {"Right", "F:A,F:B", 2, commands::MoveNodeRight, "B", "A"},
    {"Left", "F1(F2(F:X),F:Y)", 3, commands::MoveNodeLeft, "X", "Y"},
};

void PrintTo(const EditedMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class EditedMove : public ::testing::TestWithParam<EditedMoveCase> {
  protected:
    testing::MoveFixture f;
};

// Nothing saves between the edit and the move, so the command itself must get the text into the
// moved node's record.
TEST_P(EditedMove, EditReachesTheMovedNodesOwnRecord) {
    const EditedMoveCase& c = GetParam();
    f.start(c.before, c.selected);
    commands::OnUserEditedText(f.state().storeSession, "edited");
    c.command(f.state().storeSession);
    EXPECT_EQ(f.codeOf(c.moved), "edited");
    EXPECT_EQ(f.codeOf(c.other), TreeNotation::codeOf(c.other));
    EXPECT_EQ(f.tree().text(f.tree().selected()), c.moved);
    EXPECT_EQ(f.desktop.codeText, "edited");
    EXPECT_EQ(f.state().textPage.ShownRecord, f.recordNamed(c.moved));
}

INSTANTIATE_TEST_SUITE_P(Moves, EditedMove, ::testing::ValuesIn(kEditedMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// E moves into D, a code node, which thereby becomes a folder. Its kind changes to 0 in record and
// tree, while its code and remark must survive.
TEST(MoveNodeRight, NewFolderKeepsItsCodeAndRemarkAndStoresItsKind) {
    testing::MoveFixture f;
    f.start("A(D,F:E)", 3);
    f.records().write(f.recordNamed("D"), store::field::Remark, std::string("note"));
    commands::MoveNodeRight(f.state().storeSession);
    const int d = f.recordNamed("D");
    EXPECT_EQ(f.records().integerAt(d, store::field::Icon), 0);
    EXPECT_EQ(f.records().textAt(d, store::field::Code), TreeNotation::codeOf("D"));
    EXPECT_EQ(f.records().textAt(d, store::field::Remark), "note");
    EXPECT_EQ(f.tree().selectedPicture(2), 0);
}

// C and C1 go from 4 and 5 to 2 and 3, B from 2 to 5. B was never expanded, so the last check
// fails if C1's state stays behind at index 5.
TEST(MoveNodeUp, ExpandedStateGoesWithTheNodes) {
    testing::MoveFixture f;
    f.start("A(B(F:B1),C(C1(F:C11)))", 4);
    f.tree().setExpanded(4, true);
    f.tree().setExpanded(5, true);
    commands::MoveNodeUp(f.state().storeSession);
    ASSERT_EQ(TreeNotation::printItems(f.tree()), "A(C(C1(F:C11)),B(F:B1))");
    EXPECT_TRUE(f.tree().isExpanded(2));   // C
    EXPECT_TRUE(f.tree().isExpanded(3));   // C1
    EXPECT_FALSE(f.tree().isExpanded(5));  // B
}

struct SiblingCase {
    int index;
    commands::SiblingDirection direction;
    int expected;
};

void PrintTo(const SiblingCase& c, std::ostream* os) {
    *os << c.index << (c.direction == commands::SiblingDirection::Next ? " next" : " previous");
}

class FindSiblingTable : public ::testing::TestWithParam<SiblingCase> {};

// Root 0 → A 1 → {B 2 → {B1 3, B2 4}, E 5}.
TEST_P(FindSiblingTable, NearestOnSameLevelWithinParent) {
    testing::MoveFixture f;
    f.start("A(B(F:B1,F:B2),F:E)", 0);
    const SiblingCase& c = GetParam();
    EXPECT_EQ(commands::FindSibling(f.tree(), c.index, c.direction), c.expected);
}

using D = commands::SiblingDirection;
// Neighbouring indices need not be siblings: 2 comes right before 3 but is its parent, and 5
// follows 4 but lies one level higher. The tree ends at 5, so 9 is out of range and, like -1,
// yields -1. For the root, Previous returns 0 itself and Next -1.
INSTANTIATE_TEST_SUITE_P(
    Moves, FindSiblingTable,
    ::testing::Values(SiblingCase{2, D::Next, 5}, SiblingCase{5, D::Previous, 2},
                      SiblingCase{3, D::Previous, -1}, SiblingCase{4, D::Next, -1},
                      SiblingCase{5, D::Next, -1}, SiblingCase{1, D::Previous, -1},
                      SiblingCase{0, D::Previous, 0}, SiblingCase{0, D::Next, -1},
                      SiblingCase{-1, D::Next, -1}, SiblingCase{9, D::Previous, -1}));

}  // namespace
}  // namespace tavrine
