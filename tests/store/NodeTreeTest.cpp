#include "store/NodeTree.h"

#include <gtest/gtest.h>

#include <random>

#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::TreeNotation;

std::vector<int> parents(const NodeTree& tree) {
    std::vector<int> out;
    for (int i = 0; i < tree.count(); ++i) out.push_back(tree.parent(i));
    return out;
}

TEST(NodeTree, AddressesItemsInPreOrder) {
    NodeTree tree;
    // Built out of pre-order: children added to earlier parents slide into their branch.
    tree.addItem(-1, "@", 0, 0, 0);
    EXPECT_EQ(tree.addItem(0, "F", 0, 0, 1), 1);
    EXPECT_EQ(tree.addItem(-1, "X", 1, 1, 2), 2);
    EXPECT_EQ(tree.addItem(0, "G", 0, 0, 3), 2);  // before X
    EXPECT_EQ(tree.addItem(1, "A", 1, 1, 4), 2);  // inside F, before G
    EXPECT_EQ(tree.addItem(2, "B", 1, 1, 5), 3);
    EXPECT_EQ(tree.addItem(1, "C", 1, 1, 6), 4);  // F's last child, after A's branch
    EXPECT_EQ(TreeNotation::print(tree), "@(F(C:A(B),C),F:G),X");
    EXPECT_EQ(parents(tree), (std::vector<int>{-1, 0, 1, 2, 1, 0, -1}));
    const int levels[] = {1, 2, 3, 4, 3, 2, 1};
    const int ends[] = {6, 5, 4, 4, 5, 6, 7};
    for (int i = 0; i < tree.count(); ++i) {
        EXPECT_EQ(tree.level(i), levels[i]) << i;
        EXPECT_EQ(tree.branchEnd(i), ends[i]) << i;
        EXPECT_EQ(tree.hasChildren(i), ends[i] > i + 1) << i;
    }
    EXPECT_EQ(tree.value(4), 6);
    // Indices that name no item.
    for (int bad : {-1, 7}) {
        EXPECT_EQ(tree.text(bad), "");
        EXPECT_EQ(tree.picture(bad), -1);
        EXPECT_EQ(tree.value(bad), 0);
        EXPECT_EQ(tree.level(bad), 0);
        EXPECT_EQ(tree.parent(bad), -1);
        EXPECT_EQ(tree.branchEnd(bad), -1);
        EXPECT_FALSE(tree.hasChildren(bad));
    }
}

TEST(NodeTree, AddItemWithAnInvalidParentAppendsAtTheTopLevel) {
    for (int parent : {-1, -5, 4, 100}) {
        NodeTree tree;
        ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A,B)"));
        EXPECT_EQ(tree.addItem(parent, "T", 1, 1, 9), 3) << parent;
        EXPECT_EQ(TreeNotation::print(tree), "@(A,B),T");
    }
}

// Adding and removing shift the selection with its item and raise no event; removing the
// selected item selects its next sibling, else its previous sibling, else its parent, with the
// event.
TEST(NodeTree, RemoveItemTakesTheBranchAndMovesTheSelection) {
    struct Case {
        const char* tree;
        int selected;
        int removed;
        const char* after;
        int selectedAfter;
        bool event;
    };
    const Case cases[] = {
        {"@+(A(a1,a2),B,C)", 1, 1, "@+(B,C)", 1, true},        // next sibling
        {"@+(A+(a1,a2),B,C)", 3, 1, "@+(B,C)", 1, true},       // selection below the removed item
        {"@+(A,B(b1),C+(c1))", 5, 4, "@+(A,B(b1))", 2, true},  // previous sibling
        {"@+(A+(a1+(x)))", 3, 2, "@+(F:A+)", 1, true},         // parent
        {"@(A),X,Y", 3, 3, "@(A),X", 2, true},                 // previous top-level item
        {"@", 0, 0, "", -1, true},                             // nothing left
        {"@+(A,B(b1),C)", 1, 2, "@+(A,C)", 1, false},          // selection before: unchanged
        {"@+(A,B(b1),C)", 4, 2, "@+(A,C)", 2, false},          // selection after: shifted
        {"@(A,B(b1),C)", -1, 2, "@(A,C)", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " remove " + std::to_string(c.removed));
        NodeTree tree;
        ASSERT_TRUE(TreeNotation::buildTree(tree, c.tree));
        tree.setSelected(c.selected);
        int events = 0, seen = -9;
        tree.setSelectionHandler([&] {
            ++events;
            seen = tree.selected();
        });
        tree.removeItem(c.removed);
        EXPECT_EQ(TreeNotation::print(tree), c.after);
        EXPECT_EQ(tree.selected(), c.selectedAfter);
        EXPECT_EQ(events, c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(seen, c.selectedAfter);  // the handler sees the final tree
        }
    }
}

TEST(NodeTree, InsertAndClearKeepTheSelectionOnItsItemWithoutEvents) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@+(A,B)"));
    tree.setSelected(2);
    int events = 0;
    tree.setSelectionHandler([&] { ++events; });
    tree.insertItem(1, 2, "N", 1, 1, 7);
    tree.insertItem(9, 1, "past the end", 1, 1, 9);
    tree.insertItem(-1, 1, "before the start", 1, 1, 9);
    EXPECT_EQ(TreeNotation::print(tree), "@+(N,A,B)");
    EXPECT_EQ(tree.selected(), 3);
    EXPECT_EQ(tree.text(3), "B");
    EXPECT_EQ(tree.addItem(2, "c", 1, 1, 8), 3);  // under A, in the middle
    EXPECT_EQ(tree.selected(), 4);
    tree.setSelected(4);  // no change, no event
    tree.clear();
    EXPECT_EQ(tree.count(), 0);
    EXPECT_EQ(tree.selected(), -1);
    EXPECT_EQ(events, 0);
}

TEST(NodeTree, InsertItemsRefusesARunThatWouldLeaveTheTopLevel) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A,B)"));
    const std::vector<ItemSnapshot> run = {{"x", 1, 1, 7, 3}, {"y", 1, 1, 8, 1}};
    tree.insertItems(3, 1, run);  // y would get level −1
    EXPECT_EQ(TreeNotation::print(tree), "@(A,B)");
    tree.insertItems(3, 3, run);  // y gets level 1
    EXPECT_EQ(parents(tree), (std::vector<int>{-1, 0, 0, 2, -1}));
}

TEST(NodeTree, ALevelThatSkipsOneNeverMakesAnItemItsOwnParent) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A)"));
    tree.insertItem(0, 2, "N", 1, 1, 9);
    EXPECT_EQ(tree.parent(0), -1);
    tree.setSelected(0);  // walks N's ancestors: must end
    EXPECT_EQ(tree.selected(), 0);
}

// A selection is made visible: its collapsed ancestors open, outermost first, through the expand
// handler (which the program points at the expand event of the store).
TEST(NodeTree, SelectingOpensTheCollapsedAncestorsOutermostFirst) {
    NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A(B+(c)),D)"));
    std::vector<int> opened;
    int calls = 0;
    tree.setExpandHandler([&](std::span<const int> items) {
        ++calls;
        for (int index : items) {
            opened.push_back(index);
            tree.setExpanded(index, true);
        }
    });
    tree.setSelected(3);
    EXPECT_EQ(opened, (std::vector<int>{0, 1}));
    EXPECT_EQ(calls, 1);  // all at once, so the program stores them in one commit
    EXPECT_EQ(TreeNotation::print(tree), "@+(A+(B+(c)),D)");
    opened.clear();
    tree.setSelected(4);  // D's parent, the root, is open already
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(calls, 1);
}

class CountingObserver : public NodeTreeObserver {
public:
    int structure = 0, items = 0, expands = 0, selections = 0;
    void treeStructureChanged() override { ++structure; }
    void treeItemChanged(int) override { ++items; }
    void treeItemExpandChanged(int) override { ++expands; }
    void treeSelectionChanged(int) override { ++selections; }
};

TEST(NodeTree, ABatchReportsItsStructuralChangesOnce) {
    NodeTree tree;
    CountingObserver observer;
    tree.setObserver(&observer);
    {
        NodeTreeBatch batch(tree);
        ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A,B(C))"));
        tree.removeItem(1);
        EXPECT_EQ(observer.structure, 0);
    }
    EXPECT_EQ(observer.structure, 1);
    { NodeTreeBatch empty(tree); }
    EXPECT_EQ(observer.structure, 1);
    tree.setText(1, "b");
    tree.setExpanded(1, true);
    tree.setExpanded(1, true);  // no change
    EXPECT_EQ(observer.items, 1);
    EXPECT_EQ(observer.expands, 1);
}

// A load appends 100,000 items in pre-order and asks for parents as it goes; each add must cost
// no more than the depth of the tree, so this runs in milliseconds, not minutes.
TEST(NodeTree, BuildsALargeTreeInPreOrderWithoutQuadraticCost) {
    NodeTree tree;
    tree.addItem(-1, "@", 0, 0, 0);
    std::mt19937 rng(7);
    std::vector<int> path = {0};  // the last item and its ancestors
    for (int k = 1; k < 100000; ++k) {
        // Parent: some item on the path of the last item, at most 8 levels deep.
        const size_t depth = 1 + rng() % std::min<size_t>(path.size(), 8);
        path.resize(depth);
        const int index = tree.addItem(path.back(), "n", 1, 1, k);
        ASSERT_EQ(index, k);
        ASSERT_EQ(tree.parent(index), path.back());
        path.push_back(index);
    }
    EXPECT_EQ(tree.count(), 100000);
    EXPECT_EQ(tree.branchEnd(0), 100000);
}

}  // namespace
}  // namespace tavrine
