#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tree/ItemSnapshot.h"

namespace tavrine::tree {

// A run of sibling rows: `count` children of item `parent` (−1: the top level) from child row
// `row` on, each with its branch.
struct TreeRows {
    int parent = -1;
    int row = 0;
    int count = 0;
};

// Receives every change of a NodeTree, so that a view can follow it item by item. A structural
// change is announced before it is made, with every index as it is then, and reported once it is
// made; an observer reads the tree from these calls but never changes it. A load or a clear is a
// reset: everything may have changed.
class NodeTreeObserver {
  public:
    virtual ~NodeTreeObserver() = default;
    // `rows` are added; their parent's index is the same before and after.
    virtual void treeRowsAboutToBeInserted(const TreeRows&) {}
    virtual void treeRowsInserted(const TreeRows&) {}
    // `rows` go, with their branches.
    virtual void treeRowsAboutToBeRemoved(const TreeRows&) {}
    virtual void treeRowsRemoved() {}
    // Row `from` with its branch becomes a child of `toParent` before its child row `toRow`, both
    // counted before the move; `movedTo` is the moved item's index once moved.
    virtual void treeRowsAboutToBeMoved(const TreeRows& /*from*/, int /*toParent*/, int /*toRow*/) {
    }
    virtual void treeRowsMoved(int /*movedTo*/) {}
    virtual void treeAboutToBeReset() {}
    virtual void treeReset() {}
    // The text or picture of item `index` changed.
    virtual void treeItemChanged(int /*index*/) {}
    // Item `index` was expanded or collapsed.
    virtual void treeItemExpandChanged(int /*index*/) {}
    // The selected index changed (also to −1).
    virtual void treeSelectionChanged(int /*index*/) {}
};

// The tree of nodes, addressed by pre-order index (root 0, −1 none). Each item has a text, a
// picture, a selected picture, a value (its record number; the root's is 0) and an indent level
// (a top-level item has level 1). Level, text, picture, value, parent, child row, child count,
// branch end and the item of a stable id or of a value are O(1); the n-th child is O(1) when the
// children are read in order, else O(log(branch) · depth). A structural change costs the shift
// of the items after it, the depth of the tree and the siblings where it happens, never a walk
// over the tree. Every item also has a stable id, kept from its addition until it is removed or
// the tree is cleared, whatever moves around it.
class NodeTree {
  public:
    NodeTree() = default;

    // The number of items, and whether `index` names one of them.
    int count() const { return static_cast<int>(m_items.size()); }
    bool isValid(int index) const { return index >= 0 && index < count(); }

    // Item properties; an index that names no item gives "", picture −1, value 0, level 0.
    std::string text(int index) const { return std::string(textView(index)); }
    // The text without a copy, valid until the tree next changes.
    std::string_view textView(int index) const;
    int picture(int index) const;
    int selectedPicture(int index) const;
    int value(int index) const;
    int level(int index) const;
    bool isExpanded(int index) const;
    // Parent index, −1 for a top-level item or an invalid index.
    int parent(int index) const;
    bool hasChildren(int index) const;
    // One past the last index of the branch of `index` (the item and everything below it).
    int branchEnd(int index) const;
    // The number of children of `index`, of the top level for −1; 0 for an index that names no
    // item.
    int childCount(int index) const;
    // The index of child `row` of `parentIndex` (−1: of the top level); −1 when there is none.
    int child(int parentIndex, int row) const;
    // The position of `index` among its parent's children (0 for the first), −1 for no item.
    int row(int index) const;
    // The stable id of item `index` (0 for no item) and the index of the item with id `id` (−1
    // when no item has it).
    std::uint32_t idOf(int index) const;
    int indexOfId(std::uint32_t id) const;

    // Appends an item as the last child of `parentIndex`, or as the last top-level item when
    // `parentIndex` names no item; returns the new item's index.
    int addItem(int parentIndex, const std::string& text, int picture, int selectedPicture,
                int value);
    // Inserts an item at pre-order position `index` with the given level; the caller keeps the
    // pre-order consistent (level at most one deeper than the item before it). A position past
    // the end or a level below 1 inserts nothing.
    void insertItem(int index, int level, const std::string& text, int picture, int selectedPicture,
                    int value);
    // Inserts copies of `items` (a branch or a run of branches, in pre-order) at position `index`
    // in one step: the first gets level `level`, the others keep their level differences to it.
    // The caller keeps the pre-order consistent; a copy that would get a level below 1 inserts
    // nothing. Costs one shift of the items after `index`.
    void insertItems(int index, int level, std::span<const ItemSnapshot> items);
    // Appends an item at the end in pre-order with the given level (at most one deeper than the
    // last item's), without looking for its parent: for loads that walk a tree in pre-order.
    void appendItem(int level, std::string_view text, int picture, int selectedPicture, int value,
                    bool expanded);
    // Removes the item and its whole branch. When the selection lay in it, the next sibling, else
    // the previous sibling, else the parent becomes selected (and the event is raised).
    void removeItem(int index);
    // Removes every item below `index` in one step, leaving the item. A selection among them
    // moves to `index` (and the event is raised).
    void removeDescendants(int index);
    // Moves item `index` with its branch so that it becomes child `row` of `newParent` (−1: of
    // the top level), counted among the children it has once the item has left; its branch
    // keeps its shape, expand states and values. The selection stays on its item, without an
    // event. Refused (−1, nothing changes) for an index that names no item, a parent inside the
    // moved branch and a row past the last; returns the moved item's new index.
    int moveBranch(int index, int newParent, int row);
    // The ids of the items inserted (each item of an insertion) or moved (a moved branch's top)
    // since the last call, which then forgets them; a clear forgets them too.
    std::vector<std::uint32_t> takePlaceChanges();
    // The index of the item whose value is `value` (−1 when none has it; the first when several).
    int indexOfValue(int value) const;
    // Removes every item; the selection becomes −1 without an event.
    void clear();
    // Room for `items` items and some more, so a load does not grow the tree step by step and
    // the changes after it do not move it in memory.
    void reserve(int items);

    // The smallest index from which items may have moved, changed parent or come or gone since
    // markUnchangedBefore last said that the items before its index were stored as they are
    // (count() when nothing changed since): where a save of the structure has to start looking.
    int changedFrom() const { return std::min(m_changedFrom, count()); }
    void markUnchangedBefore(int index) { m_changedFrom = index; }

    // Change one item (an index that names no item is ignored). Text, picture and expand state
    // are reported to the observer; the value, which no view shows, is not.
    void setText(int index, const std::string& text);
    void setPicture(int index, int picture, int selectedPicture);
    void setValue(int index, int value);
    void setExpanded(int index, bool expanded);

    // The selected index, −1 for none.
    int selected() const { return m_selected; }
    // Selects `index` (−1 clears) and makes it visible: its collapsed ancestors are expanded
    // through the expand handler as if the user had opened them. When the selection changes, the
    // selection-changed handler runs to its end before this returns.
    void setSelected(int index);
    void setSelectionHandler(std::function<void()> handler) {
        m_onSelectionChanged = std::move(handler);
    }
    // Called once per selection that opens items, with all of them, outermost first, so that
    // their states can be stored together; without a handler they are just expanded.
    void setExpandHandler(std::function<void(std::span<const int>)> handler) {
        m_onExpand = std::move(handler);
    }

    // The view that follows the tree (null: none); not owned, it must outlive its attachment.
    void setObserver(NodeTreeObserver* observer) { m_observer = observer; }
    // Between beginBatch and the matching endBatch, changes are not reported one by one: a batch
    // that changes the structure is one reset for the observer (for loads).
    void beginBatch() { ++m_batchDepth; }
    void endBatch();

  private:
    // 40 bytes an item; the texts lie back to back in m_text.
    struct Item {
        std::uint32_t textAt = 0;
        std::uint32_t textSize : 31 = 0;
        std::uint32_t expanded : 1 = 0;
        std::int32_t value = 0;
        std::int32_t level = 1;
        std::int32_t picture = 0;
        std::int32_t selectedPicture = 0;
        std::uint32_t id = 0;
        // The items of the branch, the item included; kOpenBranch for a branch that runs to the
        // end of the tree, which so grows with every item appended there at no cost.
        std::int32_t branchSize = 1;
        std::int32_t row = 0;
        std::int32_t childCount = 0;
    };
    static constexpr std::int32_t kOpenBranch = 0;
    // The items that hold a value, for the values 0… that the index covers.
    struct ValueHolders {
        std::uint32_t count = 0;
        std::uint32_t idXor = 0;  // the holder's id while there is one
    };

    Item makeItem(std::string_view text, int level, int picture, int selectedPicture, int value,
                  bool expanded);
    void structureChanging();
    void revealAncestors(int index);
    int replacementForRemoved(int first, int end) const;
    void removeRange(int first, int end, const TreeRows& rows);
    void forgetText(const Item& item);
    void compactText();
    bool rowsOfInsertion(int index, std::span<const Item> items, TreeRows& rows) const;
    int rowAmongChildren(int parentIndex, int index) const;
    void insertAt(int index, std::span<const Item> items);
    void spliceRun(int index, std::span<const Item> items, const TreeRows& rows);
    int insertionPoint(int newParent, int row, int movedFirst) const;
    void relocate(int index, int end, int to, int newParent, int levelShift);
    bool announcing() const { return m_observer && !m_batchChanged; }

    // The shape kept with the items (parents, branch sizes, rows, child counts, the id index).
    int& childCountOf(int index) { return index < 0 ? m_topLevelCount : m_items[index].childCount; }
    bool isOpenBranch(int index) const { return m_items[index].branchSize == kOpenBranch; }
    void closeOpenBranches(int from, int lowest);
    void growBranches(int from, int delta);
    void renumberChildren(int parentIndex, int fromChild, int firstRow);
    void shiftTail(int from, int threshold, int delta);
    void indexIds(int first, int end);
    int childOnPath(int parentIndex, int index) const;
    int childBySearch(int parentIndex, int row) const;
    int childByScan(int parentIndex, int row) const;
    void rebuildShape();

    // The value index: every item whose value lies in [0, m_valueHolders.size()) is counted in
    // its slot, the others in m_valuesOutside.
    void makeRoomForValue(int value);
    void countValue(int value, std::uint32_t id, bool held);
    int firstIndexOfValue(int value) const;

    std::vector<Item> m_items;
    std::string m_text;
    std::size_t m_deadText = 0;  // bytes of m_text no item holds any more
    std::uint32_t m_lastId = 0;
    std::vector<int> m_parents;    // by index
    std::vector<int> m_indexOfId;  // by id, −1 for an item gone
    int m_topLevelCount = 0;
    // Whether every item lies one level below its parent; a level that skips one (which callers
    // must not give) makes each structural change a rebuild of the shape, until it is gone.
    bool m_regular = true;
    std::vector<ValueHolders> m_valueHolders;  // by value
    int m_valuesOutside = 0;
    // The children child() found last, of the last two parents asked for (the latest first), so
    // that reading children in order costs a step each, also while their parent is looked up in
    // between, as a view's layout does.
    struct FoundChild {
        int parent = -2;
        int row = 0;
        int index = -1;
    };
    mutable std::array<FoundChild, 2> m_foundChildren;
    int m_changedFrom = 0;
    std::vector<std::uint32_t> m_placeChanges;
    int m_selected = -1;
    std::function<void()> m_onSelectionChanged;
    std::function<void(std::span<const int>)> m_onExpand;
    NodeTreeObserver* m_observer = nullptr;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};

// Scoped NodeTree::beginBatch/endBatch.
class NodeTreeBatch {
  public:
    explicit NodeTreeBatch(NodeTree& tree) : m_tree(tree) { m_tree.beginBatch(); }
    ~NodeTreeBatch() { m_tree.endBatch(); }
    NodeTreeBatch(const NodeTreeBatch&) = delete;
    NodeTreeBatch& operator=(const NodeTreeBatch&) = delete;

  private:
    NodeTree& m_tree;
};

}  // namespace tavrine::tree
