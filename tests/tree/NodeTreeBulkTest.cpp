/*
 * Checks that inserting or removing several items at once keeps the tree's shape, and that the
 * selection stays on its item or moves to a surviving one, with a counter of selection events.
 */
#include <gtest/gtest.h>

#include "support/TreeNotation.h"
#include "tree/NodeTree.h"

namespace tavrine {
namespace {

// Root, A with children A1 and A2, B.
tree::NodeTree smallTree(int& selectionEvents) {
    tree::NodeTree tree;
    tree.addItem(-1, "root", 0, 0, 0);
    const int a = tree.addItem(0, "A", 0, 0, 1);
    tree.addItem(a, "A1", 1, 1, 2);
    tree.addItem(a, "A2", 1, 1, 3);
    tree.addItem(0, "B", 1, 1, 4);
    // Set last, so building the tree counts nothing. The handler refers to the caller's counter,
    // which must outlive the tree.
    tree.setSelectionHandler([&selectionEvents] { ++selectionEvents; });
    return tree;
}

TEST(NodeTreeInsertItems, KeepsLevelDifferencesAndShiftsTheSelection) {
    int events = 0;
    tree::NodeTree tree = smallTree(events);
    tree.setSelected(4);
    const std::vector<tree::ItemSnapshot> branch = {{"X", 0, 0, 5, 7, true}, {"X1", 1, 1, 6, 8, false}};
    tree.insertItems(4, 3, branch);
    EXPECT_EQ(testing::TreeNotation::printItems(tree), "root(A(A1,A2,X(X1)),B)");
    EXPECT_EQ(tree.parent(5), 4);
    EXPECT_TRUE(tree.isExpanded(4));
    // B was item 4; two items inserted before it make it 6.
    EXPECT_EQ(tree.selected(), 6);
    EXPECT_EQ(tree.text(6), "B");
    EXPECT_EQ(events, 1);  // only the setSelected above
}

TEST(NodeTreeRemoveDescendants, LeavesTheItemAndMovesASelectionAmongThemToIt) {
    int events = 0;
    tree::NodeTree tree = smallTree(events);
    tree.setSelected(3);
    tree.removeDescendants(1);
    EXPECT_EQ(testing::TreeNotation::printItems(tree), "root(F:A,B)");
    EXPECT_EQ(tree.selected(), 1);
    // One event from setSelected, one from the removal moving the selection.
    EXPECT_EQ(events, 2);
    tree.removeDescendants(2);  // no children: nothing changes
    EXPECT_EQ(tree.count(), 3);
}

}  // namespace
}  // namespace tavrine
