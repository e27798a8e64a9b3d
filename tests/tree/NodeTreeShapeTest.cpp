// The tree keeps its shape (parents, rows, children, branch ends, the id and value indexes) up to
// date change by change. This checks it against a plain copy of the tree that derives every one
// of those by a walk over the levels, as the tree once did after each change.
#include "tree/NodeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::TreeNotation;
using tree::ItemSnapshot;
using tree::NodeTree;
using tree::TreeRows;

// What the walk over the levels gives.
struct Shape {
    std::vector<int> parent;                 // by index
    std::vector<int> row;                    // by index
    std::vector<int> branchEnd;              // by index
    std::vector<std::vector<int>> children;  // by parent + 1 (the top level at 0)
};

// The walk: each item's parent is the last item before it one level up; a level that skips one
// finds no parent.
Shape walk(const std::vector<int>& levels) {
    const int n = static_cast<int>(levels.size());
    Shape s;
    s.parent.assign(n, -1);
    s.row.assign(n, 0);
    s.branchEnd.assign(n, n);
    // One list more than there are items, because the children of parent p are kept at p + 1 and
    // the top level, parent -1, takes list 0.
    s.children.assign(static_cast<size_t>(n) + 1, {});
    std::vector<int> pathByLevel;
    for (int i = 0; i < n; ++i) {
        const int lvl = levels[i];
        // Shrinking drops the entries of deeper levels, so no later item finds its parent in a
        // branch that has ended. Growing by more than one fills the gap with -1: levels 1, 2, 4
        // leave {0, 1, -1, 2}, so the third item reads -1 at level 3 and becomes a top-level row.
        // Levels must be at least 1, since the next line writes at lvl - 1.
        pathByLevel.resize(lvl, -1);
        pathByLevel[lvl - 1] = i;
        s.parent[i] = lvl > 1 ? pathByLevel[lvl - 2] : -1;
        auto& siblings = s.children[s.parent[i] + 1];
        // Siblings are met in row order, so the number already listed is this item's row.
        s.row[i] = static_cast<int>(siblings.size());
        siblings.push_back(i);
        // A branch runs up to the first later item that is not deeper; with none, it ends at n.
        int end = i + 1;
        while (end < n && levels[end] > lvl) ++end;
        s.branchEnd[i] = end;
    }
    return s;
}

// The tree as a list of items in pre-order, changed by the simplest code that does what the
// tree's header promises.
class Reference {
  public:
    struct Item {
        int level = 1;
        int value = 0;
        // Copied from the tree, not made up here, so the comparison depends on an id staying with
        // its item and not on how ids are handed out.
        std::uint32_t id = 0;
        bool expanded = false;
    };
    struct Notice {
        std::string what;  // as the recording observer writes it
    };

    std::vector<Item> items;
    // -1 when nothing is selected. remove() sets -2 for a moment so that the select() after it
    // sees a change.
    int selected = -1;
    // The lowest index touched since the last mark. Insertions, removals and moves can only lower
    // it; Pair::markUnchangedBefore() sets it anew.
    int changedFrom = 0;
    // Ids of inserted and moved items in the order of the changes, repeats included, until they
    // are taken or the tree is cleared. Removing an item leaves its id in the list.
    std::vector<std::uint32_t> placeChanges;
    std::vector<std::string> notices;

    int count() const { return static_cast<int>(items.size()); }
    // Derived anew on each call, so a Shape kept across a change still describes the items before
    // it. Indices read from it must be used or corrected with that in mind, as move() does.
    Shape shape() const {
        std::vector<int> levels;
        for (const Item& item : items) levels.push_back(item.level);
        return walk(levels);
    }

    // The rows an insertion of `levels` at `index` adds, or nothing when it is a reset.
    std::optional<TreeRows> rowsOfInsertion(int index, const std::vector<int>& levels) const {
        const Shape s = shape();
        // `levels` must not be empty. The first level is that of the new rows; anything deeper
        // belongs to the branches under them.
        const int top = levels.front();
        // 0 in front of the first item, so at index 0 only level 1 passes the check for a skipped
        // level.
        int before = index > 0 ? items[index - 1].level : 0;
        TreeRows rows;
        for (int lvl : levels) {
            if (lvl < top || lvl > before + 1) return std::nullopt;
            if (lvl == top) ++rows.count;
            before = lvl;
        }
        // The item now at `index` would become a child of the last new row and so change its
        // parent, which inserted rows cannot tell. In "@(F(a,b))" a level 2 item put at 2 would
        // take a and b from F.
        if (index < count() && items[index].level > top) return std::nullopt;
        // Climbs from the item in front to the nearest ancestor above the new level. In
        // "@(F(a,b),G)" an insertion of level 2 at 4 goes from b (3) over F (1) to the root (0),
        // which is the parent.
        int p = index - 1;
        while (p >= 0 && items[p].level >= top) p = s.parent[p];
        if (top > 1 && (p < 0 || items[p].level != top - 1)) return std::nullopt;
        rows.parent = top > 1 ? p : -1;
        const auto& siblings = s.children[rows.parent + 1];
        // The child list is ascending, as it was filled in pre-order, so the siblings below
        // `index` are those in front of the new row. With siblings {1, 4, 6} an insertion at 4
        // gets row 1.
        rows.row = static_cast<int>(std::lower_bound(siblings.begin(), siblings.end(), index) -
                                    siblings.begin());
        return rows;
    }

    // `ids` are the ids the tree gave the new items.
    void insert(int index, std::vector<Item> added) {
        std::vector<int> levels;
        for (const Item& item : added) levels.push_back(item.level);
        // The rows must be worked out while the items are still as they were, since both the
        // parent and the row are read from the old shape.
        const std::optional<TreeRows> rows = rowsOfInsertion(index, levels);
        notices.push_back(rows ? "insert " + text(*rows) : "reset");
        // Every new item is listed, those below the new rows too, whereas move() lists only the
        // top item of its branch.
        for (const Item& item : added) placeChanges.push_back(item.id);
        items.insert(items.begin() + index, added.begin(), added.end());
        changedFrom = std::min(changedFrom, index);
        // An item at `index` itself moves back as well, so the selection stays on it. -1 is below
        // every valid index and stays.
        if (selected >= index) selected += static_cast<int>(added.size());
        notices.push_back(rows ? "inserted" : "reset done");
    }

    // Removes the items in [first, end), which must be whole branches; `rows` names them as they
    // stand before the removal.
    void remove(int first, int end, const TreeRows& rows) {
        const bool selectionRemoved = selected >= first && selected < end;
        // Chosen before the erase, while the removed items' level and parent can still be read.
        // The index holds afterwards too: it is either `first`, where the next sibling slides in,
        // or something before it.
        const int replacement = selectionRemoved ? replacementForRemoved(first, end) : -1;
        notices.push_back("remove " + text(rows));
        items.erase(items.begin() + first, items.begin() + end);
        changedFrom = std::min(changedFrom, first);
        if (selectionRemoved) {
            // Matches no index and not -1 either, so select() cannot return early. When item 1 is
            // selected and removed and its next sibling slides into 1, the notice "select 1" must
            // still come, as must "select -1" when nothing is left.
            selected = -2;
        } else if (selected >= end) {
            selected -= end - first;
        }
        notices.push_back("removed");
        // Comes after "removed", so the expand and select notices carry indices of the tree as it
        // is after the removal.
        if (selectionRemoved) select(replacement);
    }

    // Moves the branch at `index` to be child number `row` of newParent, -1 being the top level,
    // and returns its new index. `row` is counted without the moved branch. A refused move returns
    // -1 and changes nothing.
    int move(int index, int newParent, int row) {
        const Shape s = shape();
        if (index < 0 || index >= count() || newParent < -1 || newParent >= count()) return -1;
        const int end = s.branchEnd[index];
        // A branch cannot go under itself or one of its own descendants.
        if (newParent >= index && newParent < end) return -1;
        const int oldParent = s.parent[index];
        const int oldRow = s.row[index];
        const auto& target = s.children[newParent + 1];
        // The branch does not count among its own siblings, so under the same parent the last
        // allowed row is one less.
        const int rows = static_cast<int>(target.size()) - (newParent == oldParent ? 1 : 0);
        if (row < 0 || row > rows) return -1;
        // Already in place: the index is returned, but no notice is given and no mark is changed.
        if (newParent == oldParent && row == oldRow) return index;
        // `target` still holds the moved branch, so from its old row on each position lies one
        // further. Moving a to row 1 in "F(a,b)" skips a itself and gives position 2, the end of
        // F.
        const int skipped = newParent == oldParent && row >= oldRow ? 1 : 0;
        const int at = row + skipped;
        // The index to insert before, still counted with the branch in its old place: the start of
        // the sibling that will follow, or else the end of the parent's branch or of the tree.
        const int to = at < static_cast<int>(target.size()) ? target[at]
                       : newParent < 0                      ? count()
                                                            : s.branchEnd[newParent];
        const int size = end - index;
        const int levelShift =
            (newParent < 0 ? 1 : items[newParent].level + 1) - items[index].level;
        // The notice counts the moved row too, unlike `row`: moving the first of two children
        // behind the second is told as row 2 and not 1.
        const int toRow = newParent == oldParent && row > oldRow ? row + 1 : row;
        notices.push_back("move " + text({oldParent, oldRow, 1}) + " to " +
                          std::to_string(newParent) + ":" + std::to_string(toRow));
        std::vector<Item> branch(items.begin() + index, items.begin() + end);
        for (Item& item : branch) item.level += levelShift;
        items.erase(items.begin() + index, items.begin() + end);
        // Erasing the branch pulls everything behind it down by its size. When `to` equals `index`
        // or `end` the branch stays where it is and only its level changes.
        const int movedTo = to > index ? to - size : to;
        items.insert(items.begin() + movedTo, branch.begin(), branch.end());
        // A selection inside the branch travels with it, keeping its distance from the branch's
        // top item.
        if (selected >= index && selected < end) {
            // In the edge case that selects b at 3 and moves F from 1 to behind c under G, movedTo
            // is 3, so the selection becomes 3 + 3 - 1 = 5.
            selected += movedTo - index;
        } else if (selected >= std::min(to, end) && selected < std::max(to, index)) {
            // The items between the two places shift by the branch's size, towards the gap it
            // left: [end, to) when it moves down, [to, index) when it moves up. With 5 selected,
            // moving item 2 to 7 leaves the selection at 4.
            selected += to > index ? -size : size;
        }
        placeChanges.push_back(items[movedTo].id);
        // The change starts at the earlier of the two places, the old or the new.
        changedFrom = std::min({changedFrom, index, to});
        notices.push_back("moved " + std::to_string(movedTo));
        return movedTo;
    }

    void select(int index) {
        // Every index out of range means no selection, as -1 does.
        if (index < 0 || index >= count()) index = -1;
        if (index == selected) return;
        const Shape s = shape();
        std::vector<int> collapsed;
        // Gathered from the parent upwards, so the list runs innermost first and is read backwards
        // to open the outermost ancestor first.
        for (int a = index >= 0 ? s.parent[index] : -1; a >= 0; a = s.parent[a])
            if (!items[a].expanded) collapsed.push_back(a);
        for (auto a = collapsed.rbegin(); a != collapsed.rend(); ++a) {
            items[*a].expanded = true;
            notices.push_back("expand " + std::to_string(*a));
        }
        // Set after the ancestors are open, so the expand notices come before the select notice.
        selected = index;
        notices.push_back("select " + std::to_string(index));
    }

    // Announced as a reset even when the tree is empty, and without a select notice when a
    // selection is lost. The place changes not yet taken go with the items.
    void clear() {
        notices.push_back("reset");
        items.clear();
        selected = -1;
        changedFrom = 0;
        placeChanges.clear();
        notices.push_back("reset done");
    }

    // When several items hold the value, the one with the lowest index wins.
    int indexOfValue(int value) const {
        for (int i = 0; i < count(); ++i)
            if (items[i].value == value) return i;
        return -1;
    }

    // Gives parent/row+count, so "0/1+2" stands for two rows from row 1 under item 0. Both sides
    // write with this one function, so notices can be compared as text.
    static std::string text(const TreeRows& rows) {
        return std::to_string(rows.parent) + "/" + std::to_string(rows.row) + "+" +
               std::to_string(rows.count);
    }

  private:
    // Picks the next sibling, else the nearest previous sibling, else the parent, or -1 when a
    // lone top-level item goes.
    int replacementForRemoved(int first, int end) const {
        const Shape s = shape();
        const int lvl = items[first].level;
        // The next sibling has the index `end` now but `first` once the range is gone.
        if (end < count() && items[end].level == lvl) return first;
        const int p = s.parent[first];
        // Between the parent and `first`, an item of the same level is a sibling, and going
        // backwards finds the nearest one. When all children of an item are removed, p is first -
        // 1, so the loop does not run and the parent is chosen.
        for (int i = first - 1; i > p; --i)
            if (items[i].level == lvl) return i;
        return p;
    }
};

// Writes every notice as the reference does.
class RecordingObserver : public tree::NodeTreeObserver {
  public:
    // treeItemChanged is not overridden, so a notice about an item's own data is not recorded and
    // takes no part in the comparison.
    std::vector<std::string> notices;

    void treeRowsAboutToBeInserted(const TreeRows& rows) override {
        notices.push_back("insert " + Reference::text(rows));
    }
    void treeRowsInserted(const TreeRows&) override { notices.push_back("inserted"); }
    void treeRowsAboutToBeRemoved(const TreeRows& rows) override {
        notices.push_back("remove " + Reference::text(rows));
    }
    void treeRowsRemoved() override { notices.push_back("removed"); }
    void treeRowsAboutToBeMoved(const TreeRows& from, int toParent, int toRow) override {
        notices.push_back("move " + Reference::text(from) + " to " + std::to_string(toParent) +
                          ":" + std::to_string(toRow));
    }
    void treeRowsMoved(int movedTo) override {
        notices.push_back("moved " + std::to_string(movedTo));
    }
    void treeAboutToBeReset() override { notices.push_back("reset"); }
    void treeReset() override { notices.push_back("reset done"); }
    void treeItemExpandChanged(int index) override {
        notices.push_back("expand " + std::to_string(index));
    }
    void treeSelectionChanged(int index) override {
        notices.push_back("select " + std::to_string(index));
    }
};

// Both trees side by side: each change goes to both, and compare() tells the first difference.
class Pair {
  public:
    Pair() { tree.setObserver(&observer); }
    // The observer is declared after the tree and so is destroyed first; detaching it keeps the
    // tree from holding a pointer to an observer that is gone.
    ~Pair() { tree.setObserver(nullptr); }
    // A copied tree could go on reporting to the observer of the pair it was copied from.
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    NodeTree tree;
    Reference ref;
    RecordingObserver observer;

    // Both hold the notation's tree, stored as it is, with no change or notice pending.
    bool build(const std::string& notation) {
        // Call this on a new pair: the reference's items are appended, and its selection and
        // notices stay as they are.
        if (!TreeNotation::buildTree(tree, notation)) return false;
        for (int i = 0; i < tree.count(); ++i)
            ref.items.push_back({tree.level(i), tree.value(i), tree.idOf(i), tree.isExpanded(i)});
        tree.takePlaceChanges();
        // Puts both marks at the end, so the next change shows where it starts by lowering them.
        markUnchangedBefore(tree.count());
        observer.notices.clear();
        return true;
    }
    void insertItems(int index, int level, const std::vector<ItemSnapshot>& run) {
        const int before = tree.count();
        tree.insertItems(index, level, run);
        const int added = tree.count() - before;
        // A run that is empty or that the tree refuses adds nothing, so the reference must stay as
        // it is too.
        if (added == 0) return;
        std::vector<Reference::Item> items;
        for (int k = 0; k < added; ++k) {
            const ItemSnapshot& s = run[k];
            // The run keeps its inner shape and is shifted so that its first item gets `level`:
            // levels 4, 5 inserted at level 2 become 2, 3.
            items.push_back(
                {s.level + level - run.front().level, s.value, tree.idOf(index + k), s.expanded});
        }
        ref.insert(index, std::move(items));
    }
    void insertItem(int index, int level, int value) {
        const int before = tree.count();
        tree.insertItem(index, level, "i", 1, 1, value);
        if (tree.count() > before) ref.insert(index, {{level, value, tree.idOf(index), false}});
    }
    void appendItem(int level, int value, bool expanded) {
        const int before = tree.count();
        tree.appendItem(level, "a", 1, 1, value, expanded);
        if (tree.count() > before)
            ref.insert(before, {{level, value, tree.idOf(before), expanded}});
    }
    void addItem(int parent, int value) {
        // The place and level come from the tree's own answer; the reference then derives the
        // parent, row and branch ends from them for compare() to check.
        const int at = tree.addItem(parent, "n", 1, 1, value);
        ref.insert(at, {{tree.level(at), value, tree.idOf(at), false}});
    }
    void removeItem(int index) {
        tree.removeItem(index);
        if (index < 0 || index >= ref.count()) return;
        // The reference has not changed yet, so its shape still gives the branch and row as they
        // were before the removal.
        const Shape s = ref.shape();
        ref.remove(index, s.branchEnd[index], {s.parent[index], s.row[index], 1});
    }
    void removeDescendants(int index) {
        tree.removeDescendants(index);
        if (index < 0 || index >= ref.count()) return;
        const Shape s = ref.shape();
        // An item without descendants gives no notice and leaves the mark alone.
        if (s.branchEnd[index] == index + 1) return;
        ref.remove(index + 1, s.branchEnd[index],
                   {index, 0, static_cast<int>(s.children[index + 1].size())});
    }
    void moveBranch(int index, int newParent, int row) {
        const int expected = ref.move(index, newParent, row);
        EXPECT_EQ(tree.moveBranch(index, newParent, row), expected)
            << "move " << index << " under " << newParent << " at " << row;
    }
    void setSelected(int index) {
        tree.setSelected(index);
        ref.select(index);
    }
    void setValue(int index, int value) {
        tree.setValue(index, value);
        // The reference changes neither its mark nor its notices here, so compare() expects the
        // same of the tree.
        if (index >= 0 && index < ref.count()) ref.items[index].value = value;
    }
    void clear() {
        tree.clear();
        ref.clear();
    }
    void markUnchangedBefore(int index) {
        tree.markUnchangedBefore(index);
        ref.changedFrom = index;
    }
    void takePlaceChanges() {
        EXPECT_EQ(tree.takePlaceChanges(), ref.placeChanges);
        ref.placeChanges.clear();
    }

    // The first difference, or "" when there is none.
    std::string compare() const {
        std::ostringstream out;
        const int n = ref.count();
        // Must come first, since the checks below use the reference's indices on the tree.
        if (tree.count() != n)
            return "count " + std::to_string(tree.count()) + " != " + std::to_string(n);
        const Shape s = ref.shape();
        // An empty stream means no difference so far, so each loop stops at the first one and the
        // message names just that.
        for (int i = 0; i < n && out.tellp() == 0; ++i) {
            const Reference::Item& item = ref.items[i];
            if (tree.level(i) != item.level)
                out << "level of " << i;
            else if (tree.value(i) != item.value)
                out << "value of " << i;
            else if (tree.idOf(i) != item.id)
                out << "id of " << i;
            else if (tree.indexOfId(item.id) != i)
                out << "indexOfId of " << i;
            else if (tree.isExpanded(i) != item.expanded)
                out << "expanded of " << i;
            else if (tree.parent(i) != s.parent[i])
                out << "parent of " << i << ": " << tree.parent(i) << " != " << s.parent[i];
            else if (tree.row(i) != s.row[i])
                out << "row of " << i << ": " << tree.row(i) << " != " << s.row[i];
            else if (tree.branchEnd(i) != s.branchEnd[i])
                out << "branchEnd of " << i << ": " << tree.branchEnd(i)
                    << " != " << s.branchEnd[i];
            else if (tree.hasChildren(i) != (s.branchEnd[i] > i + 1))
                out << "hasChildren of " << i;
            else if (tree.indexOfValue(item.value) != ref.indexOfValue(item.value))
                out << "indexOfValue of " << item.value;
        }
        // Starts at -1 to check the top-level rows as well.
        for (int p = -1; p < n && out.tellp() == 0; ++p) {
            const auto& children = s.children[p + 1];
            if (tree.childCount(p) != static_cast<int>(children.size())) {
                out << "childCount of " << p << ": " << tree.childCount(p)
                    << " != " << children.size();
                break;
            }
            for (int r = 0; r < static_cast<int>(children.size()); ++r)
                if (tree.child(p, r) != children[r]) {
                    out << "child " << r << " of " << p << ": " << tree.child(p, r)
                        << " != " << children[r];
                    break;
                }
            // The rows just outside the list, one past the last and -1, must give -1.
            if (tree.child(p, static_cast<int>(children.size())) != -1 || tree.child(p, -1) != -1)
                out << "child past the rows of " << p;
        }
        if (out.tellp() == 0 && tree.selected() != ref.selected)
            out << "selected " << tree.selected() << " != " << ref.selected;
        // A mark beyond the last item counts as the end of the tree.
        if (out.tellp() == 0 && tree.changedFrom() != std::min(ref.changedFrom, n))
            out << "changedFrom " << tree.changedFrom();
        if (out.tellp() == 0 && tree.indexOfValue(-7) != ref.indexOfValue(-7))
            out << "indexOfValue of an unused value";
        // Compares order as well as content, over everything since the lists were last emptied.
        if (out.tellp() == 0 && observer.notices != ref.notices) {
            out << "notices:";
            for (const std::string& notice : observer.notices) out << " [" << notice << "]";
            out << " expected:";
            for (const std::string& notice : ref.notices) out << " [" << notice << "]";
        }
        return out.str();
    }
};

// A random branch or run of branches in pre-order, levels from 1.
std::vector<ItemSnapshot> randomRun(std::mt19937& rng, int& nextValue) {
    std::vector<ItemSnapshot> run;
    const int size = 1 + static_cast<int>(rng() % 5);
    int level = 1;
    for (int k = 0; k < size; ++k) {
        // Picks from 1 to one below the item before, so no level is skipped and none lies above
        // the first item's. Several items at level 1 make a run of several branches.
        if (k > 0)
            level = 1 + static_cast<int>(rng() %
                                         static_cast<unsigned>(level + 1));  // at most one deeper
        run.push_back({"r", 1, 1, nextValue++, level, rng() % 2 == 0});
    }
    return run;
}

// The levels an insertion at `at` may give without breaking the pre-order; with `adopting`, one
// less, so that the item at `at` becomes the new item's child.
std::pair<int, int> levelsAt(const NodeTree& tree, int at, bool adopting) {
    // The new item must be at least as deep as the one that follows, or it would take that one as
    // its child.
    const int following = at < tree.count() ? tree.level(at) : 1;
    const int highest = at > 0 ? tree.level(at - 1) + 1 : 1;
    const int lowest = adopting && at < tree.count() ? std::max(1, following - 1) : following;
    // Lowest and highest level. In "@(F(a,b),G)" at 4 the item before has level 3 and the one
    // after level 2, which gives 2 to 4. The min keeps the range from being empty.
    return {std::min(lowest, highest), highest};
}

TEST(NodeTreeShape, EqualsTheWalkOverTheLevelsThroughRandomChanges) {
    // Fixed seeds let a failing step be run again.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Pair pair;
        std::mt19937 rng(seed);
        const auto pick = [&](int n) {
            // An empty tree gives 0 instead of a division by zero; as an index 0 is then out of
            // range, which tests that case too.
            return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n));
        };
        int nextValue = 1;
        pair.appendItem(1, 0, false);
        for (int step = 0; step < 2000; ++step) {
            const int n = pair.tree.count();
            const int op = pick(100);
            std::string what;
            if (op < 14) {
                what = "addItem";
                // Parents run from -1 to n, and n names no item.
                pair.addItem(pick(n + 2) - 1, nextValue++);
            } else if (op < 24) {
                what = "insertItem";
                const int at = pick(n + 1);
                const auto [lowest, highest] = levelsAt(pair.tree, at, pick(4) == 0);
                pair.insertItem(at, lowest + pick(highest - lowest + 1), nextValue++);
            } else if (op < 34) {
                what = "insertItems";
                const int at = pick(n + 1);
                const auto [lowest, highest] = levelsAt(pair.tree, at, false);
                pair.insertItems(at, lowest + pick(highest - lowest + 1),
                                 randomRun(rng, nextValue));
            } else if (op < 40) {
                what = "appendItem";
                pair.appendItem(1 + pick(n > 0 ? pair.tree.level(n - 1) + 1 : 1), nextValue++,
                                pick(2) == 0);
            } else if (op < 50) {
                what = "removeItem";
                // Small trees are left alone so that they do not dwindle away; the step still
                // compares.
                if (n > 6) pair.removeItem(pick(n));
            } else if (op < 53) {
                what = "removeDescendants";
                if (n > 6) pair.removeDescendants(pick(n));
            } else if (op < 75) {
                what = "moveBranch";
                const int parent = pick(n + 2) - 1;
                // Index, parent and row may each lie just out of range, with -1 as a row now and
                // then, so refused moves are tested along with real ones.
                pair.moveBranch(pick(n + 1), parent,
                                pick(pair.tree.childCount(parent) + 2) - (pick(10) == 0 ? 1 : 0));
            } else if (op < 85) {
                what = "setSelected";
                pair.setSelected(pick(n + 1) - 1);
            } else if (op < 90) {
                what = "setValue";
                // Now and then a value another item holds too, or one far beyond the others.
                const int value = pick(3) == 0    ? pick(nextValue)
                                  : pick(20) == 0 ? 1'000'000'000
                                                  : nextValue++;
                pair.setValue(pick(n), value);
            } else if (op < 94) {
                what = "takePlaceChanges";
                pair.takePlaceChanges();
            } else if (op < 97) {
                what = "markUnchangedBefore";
                pair.markUnchangedBefore(pick(n + 1));
            } else if (op < 98) {
                what = "expand";
                const int index = pick(n);
                // Goes straight to the tree, as Pair has no call for it, so the reference's flag
                // and notice are kept in step by hand.
                pair.tree.setExpanded(index, !pair.tree.isExpanded(index));
                if (index < n) {
                    pair.ref.items[index].expanded = !pair.ref.items[index].expanded;
                    pair.ref.notices.push_back("expand " + std::to_string(index));
                }
            } else if (n > 150 || pick(4) == 0) {
                // Large trees are always cleared here, because the reference walks all levels
                // again for each comparison.
                what = "clear";
                pair.clear();
            }
            const std::string difference = pair.compare();
            // Stops at the first difference, since the steps after it would start from trees that
            // already differ.
            ASSERT_EQ(difference, "")
                << "step " << step << " after " << what << ": " << TreeNotation::print(pair.tree);
            // Emptied on both sides after each step, so a failure lists only the notices of the
            // step that caused it.
            pair.observer.notices.clear();
            pair.ref.notices.clear();
        }
    }
}

// The places where a change meets the edge of the tree or of a branch, each on a small tree.
// Indices in "@(F(a,b),G(c),H),T": @ 0, F 1, a 2, b 3, G 4, c 5, H 6, T 7.
TEST(NodeTreeShape, EqualsTheWalkAtTheEdges) {
    struct Case {
        const char* what;
        std::function<void(Pair&)> change;
    };
    // Starts at level 4 on purpose, so that inserting it at level 2 has to shift both levels.
    const std::vector<ItemSnapshot> branch = {{"X", 0, 0, 50, 4, false}, {"Y", 1, 1, 51, 5, false}};
    const Case cases[] = {
        {"insert at 0", [](Pair& p) { p.insertItem(0, 1, 40); }},
        {"insert at the end", [](Pair& p) { p.insertItem(8, 1, 40); }},
        {"insert at the end of a deep branch", [](Pair& p) { p.insertItem(4, 3, 40); }},
        {"insert a branch at the end", [&](Pair& p) { p.insertItems(8, 2, branch); }},
        {"append a child of the last item", [](Pair& p) { p.appendItem(2, 40, false); }},
        {"append after the last child",
         [](Pair& p) {
             // With T gone, H at level 2 is the last item, so the level 3 item appended next
             // becomes its child.
             p.removeItem(7);
             p.appendItem(3, 40, false);
         }},
        {"insert that adopts the items after it", [](Pair& p) { p.insertItem(2, 2, 40); }},
        {"remove the last child", [](Pair& p) { p.removeItem(3); }},
        {"remove the only child", [](Pair& p) { p.removeItem(5); }},
        {"remove the last item", [](Pair& p) { p.removeItem(7); }},
        {"remove the root's branch", [](Pair& p) { p.removeItem(0); }},
        {"remove the children of the root", [](Pair& p) { p.removeDescendants(0); }},
        {"move into the neighbour before", [](Pair& p) { p.moveBranch(4, 1, 2); }},
        {"move into the neighbour after", [](Pair& p) { p.moveBranch(1, 4, 0); }},
        {"move to the top level after the root's branch", [](Pair& p) { p.moveBranch(2, -1, 2); }},
        {"move the root's last child to the top level", [](Pair& p) { p.moveBranch(6, -1, 1); }},
        {"move the last item under the root", [](Pair& p) { p.moveBranch(7, 0, 0); }},
        {"move the first child to the end of its parent", [](Pair& p) { p.moveBranch(2, 1, 1); }},
        {"move to the end of the last item", [](Pair& p) { p.moveBranch(1, 7, 0); }},
        {"select inside a branch that moves down",
         [](Pair& p) {
             p.setSelected(3);
             p.moveBranch(1, 4, 1);
         }},
        {"select inside a branch that moves up",
         [](Pair& p) {
             p.setSelected(5);
             p.moveBranch(4, 0, 0);
         }},
        {"select between the places of a move",
         [](Pair& p) {
             p.setSelected(5);
             p.moveBranch(2, 0, 3);
         }},
        {"remove the selected last child",
         [](Pair& p) {
             p.setSelected(3);
             p.removeItem(3);
         }},
        {"remove a branch holding the selection",
         [](Pair& p) {
             // c is selected inside G's branch; once 4 and 5 are gone H slides into 4 and takes
             // the selection.
             p.setSelected(5);
             p.removeItem(4);
         }},
        {"clear and build again",
         [](Pair& p) {
             p.clear();
             p.appendItem(1, 1, false);
             p.addItem(0, 2);
             p.addItem(-1, 3);
         }},
        {"a value held twice, then once",
         [](Pair& p) {
             p.setValue(2, 6);
             p.setValue(6, 60);
         }},
        {"a value set back and forth",
         [](Pair& p) {
             p.setValue(2, 3);
             p.setValue(3, 2);
             // Items 2 and 3 now both hold 2, and item 2 has given 3 up again, so the lookup must
             // follow both changes.
             p.setValue(2, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        ASSERT_TRUE(pair.build("@(F(a,b),G(c),H),T"));
        c.change(pair);
        EXPECT_EQ(pair.compare(), "") << TreeNotation::print(pair.tree);
        // compare() does not look at the place changes, so they are checked here.
        pair.takePlaceChanges();
    }
}

// A level that skips one (which callers must not give) leaves the tree as the walk reads it.
TEST(NodeTreeShape, ALevelThatSkipsOneIsReadAsTheWalkReadsIt) {
    Pair pair;
    ASSERT_TRUE(pair.build("@(F(a,b),G(c),H),T"));
    // G at 4 has level 2, so level 4 skips one: the walk finds no parent and makes the item a
    // top-level row between @ and T. The reference expects a reset for it.
    pair.insertItem(5, 4, 40);  // under G's child c, which comes after it
    EXPECT_EQ(pair.compare(), "");
    pair.removeItem(5);
    pair.addItem(1, 41);
    // The notices were not emptied in between, so this checks those of the insertion, the removal
    // and the addition together.
    EXPECT_EQ(pair.compare(), "");
}

}  // namespace
}  // namespace tavrine
