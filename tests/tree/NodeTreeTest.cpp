#include "tree/NodeTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::TreeNotation;

std::vector<int> parents(const tree::NodeTree& tree) {
    std::vector<int> out;
    for (int i = 0; i < tree.count(); ++i) out.push_back(tree.parent(i));
    return out;
}

TEST(NodeTree, AddressesItemsInPreOrder) {
    tree::NodeTree tree;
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
        tree::NodeTree tree;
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
        tree::NodeTree tree;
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
    tree::NodeTree tree;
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
    tree::NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A,B)"));
    const std::vector<tree::ItemSnapshot> run = {{"x", 1, 1, 7, 3}, {"y", 1, 1, 8, 1}};
    tree.insertItems(3, 1, run);  // y would get level −1
    EXPECT_EQ(TreeNotation::print(tree), "@(A,B)");
    tree.insertItems(3, 3, run);  // y gets level 1
    EXPECT_EQ(parents(tree), (std::vector<int>{-1, 0, 0, 2, -1}));
}

TEST(NodeTree, ALevelThatSkipsOneNeverMakesAnItemItsOwnParent) {
    tree::NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A)"));
    tree.insertItem(0, 2, "N", 1, 1, 9);
    EXPECT_EQ(tree.parent(0), -1);
    tree.setSelected(0);  // walks N's ancestors: must end
    EXPECT_EQ(tree.selected(), 0);
}

// A selection is made visible: its collapsed ancestors open, outermost first, through the expand
// handler (which the program points at the expand event of the store).
TEST(NodeTree, SelectingOpensTheCollapsedAncestorsOutermostFirst) {
    tree::NodeTree tree;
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

// Follows a tree by its notices alone, as a view does: children lists of stable ids. After each
// change the copy must equal the tree, and each change must be announced while the tree is still
// as it was.
class ShadowObserver : public tree::NodeTreeObserver {
public:
    explicit ShadowObserver(const tree::NodeTree& tree) : m_tree(tree) { copyAll(); }

    int resets = 0, announced = 0, items = 0, expands = 0, selections = 0;

    void treeRowsAboutToBeInserted(const tree::TreeRows& rows) override {
        announce();
        m_rows = rows;
    }
    void treeRowsInserted(const tree::TreeRows& rows) override {
        EXPECT_EQ(rows.parent, m_rows.parent);
        std::vector<std::uint32_t>& siblings = m_children[idOfParent(rows.parent)];
        for (int k = 0; k < rows.count; ++k) {
            const int added = m_tree.child(rows.parent, rows.row + k);
            siblings.insert(siblings.begin() + rows.row + k, m_tree.idOf(added));
            copyBranch(added);
        }
        changed();
    }
    void treeRowsAboutToBeRemoved(const tree::TreeRows& rows) override {
        announce();
        std::vector<std::uint32_t>& siblings = m_children[idOfParent(rows.parent)];
        for (int k = 0; k < rows.count; ++k) eraseBranch(siblings[rows.row + k]);
        siblings.erase(siblings.begin() + rows.row, siblings.begin() + rows.row + rows.count);
    }
    void treeRowsRemoved() override { changed(); }
    void treeRowsAboutToBeMoved(const tree::TreeRows& from, int toParent, int toRow) override {
        announce();
        std::vector<std::uint32_t>& source = m_children[idOfParent(from.parent)];
        std::vector<std::uint32_t>& target = m_children[idOfParent(toParent)];
        const std::uint32_t moved = source[from.row];
        // The destination row counts the moved row too when both lie under one parent.
        const bool onePlace = &source == &target;
        target.insert(target.begin() + toRow, moved);
        source.erase(source.begin() + from.row + (onePlace && toRow <= from.row ? 1 : 0));
    }
    void treeRowsMoved(int movedTo) override {
        EXPECT_TRUE(m_tree.isValid(movedTo));
        changed();
    }
    void treeAboutToBeReset() override { announce(); }
    void treeReset() override {
        ++resets;
        copyAll();
        changed();
    }
    void treeItemChanged(int) override { ++items; }
    void treeItemExpandChanged(int) override { ++expands; }
    void treeSelectionChanged(int) override { ++selections; }

    bool matchesTree() const { return m_children == childrenOf(m_tree); }

private:
    static std::map<std::uint32_t, std::vector<std::uint32_t>> childrenOf(const tree::NodeTree& tree) {
        std::map<std::uint32_t, std::vector<std::uint32_t>> out;
        for (int p = -1; p < tree.count(); ++p) {
            auto& list = out[p < 0 ? 0 : tree.idOf(p)];
            for (int r = 0; r < tree.childCount(p); ++r) list.push_back(tree.idOf(tree.child(p, r)));
        }
        return out;
    }
    std::uint32_t idOfParent(int parent) const { return parent < 0 ? 0 : m_tree.idOf(parent); }
    void announce() {
        EXPECT_EQ(TreeNotation::print(m_tree), m_seen) << "changed before it was announced";
        ++announced;
    }
    void changed() { m_seen = TreeNotation::print(m_tree); }
    void copyBranch(int index) {
        auto& list = m_children[m_tree.idOf(index)];
        list.clear();
        for (int r = 0; r < m_tree.childCount(index); ++r) {
            list.push_back(m_tree.idOf(m_tree.child(index, r)));
            copyBranch(m_tree.child(index, r));
        }
    }
    void eraseBranch(std::uint32_t id) {
        for (std::uint32_t child : m_children[id]) eraseBranch(child);
        m_children.erase(id);
    }
    void copyAll() {
        m_children = childrenOf(m_tree);
        changed();
    }

    const tree::NodeTree& m_tree;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_children;
    tree::TreeRows m_rows;
    std::string m_seen;
};

TEST(NodeTree, ABatchIsOneResetAndAnEmptyBatchNone) {
    tree::NodeTree tree;
    ShadowObserver observer(tree);
    tree.setObserver(&observer);
    {
        tree::NodeTreeBatch batch(tree);
        ASSERT_TRUE(TreeNotation::buildTree(tree, "@(A,B(C))"));
        tree.removeItem(1);
        tree.setExpanded(1, true);  // inside the reset: no notice of its own
        EXPECT_EQ(observer.resets, 0);
    }
    EXPECT_EQ(observer.resets, 1);
    EXPECT_EQ(observer.announced, 1);
    EXPECT_EQ(observer.expands, 0);
    EXPECT_TRUE(observer.matchesTree());
    { tree::NodeTreeBatch empty(tree); }
    EXPECT_EQ(observer.resets, 1);
    tree.setText(1, "b");
    tree.setExpanded(1, false);
    tree.setExpanded(1, false);  // no change
    EXPECT_EQ(observer.items, 1);
    EXPECT_EQ(observer.expands, 1);
    EXPECT_EQ(observer.resets, 1);
}

// Each structural change is told as the rows it changes, so a view follows it without a reset; a
// run that would take the items after it as its children cannot be told so and is a reset.
TEST(NodeTree, EveryStructuralChangeIsToldAsTheRowsItChanges) {
    struct Case {
        const char* what;
        std::function<void(tree::NodeTree&)> change;
        const char* after;
        int resets;
        int changedFrom;  // where a save has to start looking
    };
    const std::vector<tree::ItemSnapshot> branch = {{"X", 0, 0, 50, 4, false}, {"Y", 1, 1, 51, 5, false}};
    // Indices in "@(F(a,b),G(c),H)": @ 0, F 1, a 2, b 3, G 4, c 5, H 6.
    const Case cases[] = {
        {"append under a parent", [](tree::NodeTree& t) { t.addItem(1, "N", 1, 1, 9); }, "@(F(a,b,N),G(c),H)", 0, 4},
        {"add in the middle", [](tree::NodeTree& t) { t.addItem(4, "N", 1, 1, 9); }, "@(F(a,b),G(c,N),H)", 0, 6},
        {"insert a branch", [&](tree::NodeTree& t) { t.insertItems(6, 2, branch); }, "@(F(a,b),G(c),X(Y),H)", 0, 6},
        {"insert at the top", [](tree::NodeTree& t) { t.insertItem(7, 1, "T", 1, 1, 9); }, "@(F(a,b),G(c),H),T", 0, 7},
        {"remove a branch", [](tree::NodeTree& t) { t.removeItem(1); }, "@(G(c),H)", 0, 1},
        {"remove the children", [](tree::NodeTree& t) { t.removeDescendants(1); }, "@(F:F,G(c),H)", 0, 2},
        {"move down", [](tree::NodeTree& t) { t.moveBranch(1, 0, 1); }, "@(G(c),F(a,b),H)", 0, 1},
        {"move to the end", [](tree::NodeTree& t) { t.moveBranch(1, 0, 2); }, "@(G(c),H,F(a,b))", 0, 1},
        {"move up", [](tree::NodeTree& t) { t.moveBranch(6, 0, 0); }, "@(H,F(a,b),G(c))", 0, 1},
        {"move into a sibling", [](tree::NodeTree& t) { t.moveBranch(4, 1, 1); }, "@(F(a,G(c),b),H)", 0, 3},
        {"move out to the top", [](tree::NodeTree& t) { t.moveBranch(2, -1, 1); }, "@(F(b),G(c),H),a", 0, 2},
        {"move before its parent", [](tree::NodeTree& t) { t.moveBranch(5, 0, 1); }, "@(F(a,b),c,F:G,H)", 0, 4},
        {"a run that adopts what follows", [](tree::NodeTree& t) { t.insertItem(2, 2, "N", 1, 1, 9); },
         "@(F:F,C:N(a,b),G(c),H)", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree::NodeTree tree;
        ASSERT_TRUE(TreeNotation::buildTree(tree, "@(F(a,b),G(c),H)"));
        ShadowObserver observer(tree);
        tree.setObserver(&observer);
        tree.markUnchangedBefore(tree.count());
        c.change(tree);
        EXPECT_EQ(TreeNotation::print(tree), c.after);
        EXPECT_TRUE(observer.matchesTree());
        EXPECT_EQ(observer.resets, c.resets);
        EXPECT_EQ(observer.announced, 1);
        EXPECT_EQ(tree.changedFrom(), c.changedFrom);
    }
}

struct MoveCase {
    const char* what;
    int selected, index, newParent, row;
    const char* after;
    int result, selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.what;
}

class MoveBranch : public ::testing::TestWithParam<MoveCase> {};

// Indices in "@(F(a,b+(b1)),G(c),H)": @ 0, F 1, a 2, b 3, b1 4, G 5, c 6, H 7.
TEST_P(MoveBranch, MovesTheBranchWithItsShapeAndKeepsTheSelectionOnItsItem) {
    const MoveCase& c = GetParam();
    tree::NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(F(a,b+(b1)),G(c),H)"));
    tree.setExpandHandler([](std::span<const int>) {});  // the selection opens nothing here
    tree.setSelected(c.selected);
    int events = 0;
    tree.setSelectionHandler([&] { ++events; });
    const std::string selectedText = tree.text(c.selected);
    const std::uint32_t movedId = tree.idOf(c.index);
    EXPECT_EQ(tree.moveBranch(c.index, c.newParent, c.row), c.result);
    EXPECT_EQ(TreeNotation::print(tree), c.after);
    EXPECT_EQ(tree.selected(), c.selectedAfter);
    EXPECT_EQ(tree.text(tree.selected()), selectedText);
    EXPECT_EQ(events, 0);
    if (c.result >= 0) {
        EXPECT_EQ(tree.idOf(c.result), movedId);
        EXPECT_EQ(tree.indexOfId(movedId), c.result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveBranch,
    ::testing::Values(
        MoveCase{"DeeperToTheEnd", 4, 3, 0, 3, "@(F(a),G(c),H,b+(b1))", 6, 7},
        MoveCase{"AcrossInFront", 6, 3, 5, 0, "@(F(a),G(b+(b1),c),H)", 4, 6},
        MoveCase{"BackIntoAnEarlierFolder", 2, 7, 1, 0, "@(F(H,a,b+(b1)),G(c))", 2, 3},
        MoveCase{"DownPastABranch", 3, 2, 1, 1, "@(F(b+(b1),a),G(c),H)", 4, 2},
        MoveCase{"OutToTheTopInPlace", 7, 7, -1, 1, "@(F(a,b+(b1)),G(c)),H", 7, 7},
        MoveCase{"WhereItIs", 1, 2, 1, 0, "@(F(a,b+(b1)),G(c),H)", 2, 1},
        MoveCase{"IntoItsOwnBranch", 1, 1, 3, 0, "@(F(a,b+(b1)),G(c),H)", -1, 1},
        MoveCase{"IntoItself", 1, 1, 1, 0, "@(F(a,b+(b1)),G(c),H)", -1, 1},
        MoveCase{"PastTheLastRow", 1, 2, 1, 2, "@(F(a,b+(b1)),G(c),H)", -1, 1},
        MoveCase{"NoSuchItem", 1, 9, 1, 0, "@(F(a,b+(b1)),G(c),H)", -1, 1},
        MoveCase{"NoSuchParent", 1, 2, 9, 0, "@(F(a,b+(b1)),G(c),H)", -1, 1}),
    [](const auto& info) { return std::string(info.param.what); });

// Random adds, inserts, removals and moves: the rows a view follows always match the tree, and an
// item's id names it through every move.
TEST(NodeTree, AViewFollowingTheNoticesStaysRightThroughRandomChanges) {
    tree::NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, "@(F(a,b(b1,b2)),G(c),H)"));
    ShadowObserver observer(tree);
    tree.setObserver(&observer);
    std::mt19937 rng(11);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int nextValue = 100;
    for (int step = 0; step < 600; ++step) {
        const int n = tree.count();
        switch (pick(5)) {
            case 0: tree.addItem(pick(n + 1) - 1, "n", 1, 1, nextValue++); break;
            case 1: {
                // A level between the item that follows and one below the item before.
                const std::vector<tree::ItemSnapshot> run = {{"x", 0, 0, nextValue, 2, true},
                                                       {"y", 1, 1, nextValue + 1, 3, false}};
                nextValue += 2;
                const int at = pick(n + 1);
                const int lowest = at < n ? tree.level(at) : 1;
                const int highest = at > 0 ? tree.level(at - 1) + 1 : 1;
                tree.insertItems(at, lowest + pick(highest - lowest + 1), run);
                break;
            }
            case 2:
                if (n > 4) tree.removeItem(1 + pick(n - 1));
                break;
            default: {
                const int moved = pick(n);
                const int parent = pick(n + 1) - 1;
                tree.moveBranch(moved, parent, pick(tree.childCount(parent) + 1));
            }
        }
        ASSERT_TRUE(observer.matchesTree()) << "step " << step << ": " << TreeNotation::print(tree);
        for (int i = 0; i < tree.count(); ++i) ASSERT_EQ(tree.indexOfId(tree.idOf(i)), i);
    }
    EXPECT_EQ(observer.resets, 0);
}

// Texts share one buffer; a rename in place, a longer one and removals keep every text right.
TEST(NodeTree, TextsStayRightThroughRenamesAndRemovals) {
    tree::NodeTree tree;
    tree.addItem(-1, "root", 0, 0, 0);
    for (int i = 1; i < 3000; ++i) tree.addItem(0, "item" + std::to_string(i), 1, 1, i);
    tree.setText(5, "x");
    tree.setText(6, std::string(100, 'y'));
    tree.setText(7, "");
    EXPECT_EQ(tree.text(5), "x");
    EXPECT_EQ(tree.text(6), std::string(100, 'y'));
    EXPECT_EQ(tree.text(7), "");
    for (int i = 0; i < 2000; ++i) tree.removeItem(8);  // enough dropped text to compact
    EXPECT_EQ(tree.count(), 1000);
    EXPECT_EQ(tree.text(4), "item4");
    EXPECT_EQ(tree.text(6), std::string(100, 'y'));
    EXPECT_EQ(tree.text(8), "item2008");
    EXPECT_EQ(tree.text(999), "item2999");
}

// A load appends 100,000 items in pre-order and asks for parents as it goes; each add must cost
// no more than the depth of the tree, so this runs in milliseconds, not minutes.
TEST(NodeTree, BuildsALargeTreeInPreOrderWithoutQuadraticCost) {
    tree::NodeTree tree;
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
