#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "store/ItemSnapshot.h"

namespace tavrine {

// Receives every change of a NodeTree, so a view can mirror it.
class NodeTreeObserver {
public:
    virtual ~NodeTreeObserver() = default;
    // Items were added, removed or reordered; every index may have changed.
    virtual void treeStructureChanged() = 0;
    // The text or picture of item `index` changed.
    virtual void treeItemChanged(int index) = 0;
    // Item `index` was expanded or collapsed.
    virtual void treeItemExpandChanged(int index) = 0;
    // The selected index changed (also to −1).
    virtual void treeSelectionChanged(int index) = 0;
};

// The tree of nodes, addressed by pre-order index (root 0, −1 none). Each item has a text, a
// picture, a selected picture, a value (its record number; the root's is 0) and an indent level
// (a top-level item has level 1). Level, parent and value are O(1) amortised.
class NodeTree {
public:
    NodeTree() = default;

    // The number of items, and whether `index` names one of them.
    int count() const { return static_cast<int>(m_items.size()); }
    bool isValid(int index) const { return index >= 0 && index < count(); }

    // Item properties; an index that names no item gives "", picture −1, value 0, level 0.
    const std::string& text(int index) const;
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

    // Appends an item as the last child of `parentIndex`, or as the last top-level item when
    // `parentIndex` names no item; returns the new item's index.
    int addItem(int parentIndex, const std::string& text, int picture, int selectedPicture,
                int value);
    // Inserts an item at pre-order position `index` with the given level; the caller keeps the
    // pre-order consistent (level at most one deeper than the item before it). A position past
    // the end or a level below 1 inserts nothing.
    void insertItem(int index, int level, const std::string& text, int picture,
                    int selectedPicture, int value);
    // Inserts copies of `items` (a branch or a run of branches, in pre-order) at position `index`
    // in one step: the first gets level `level`, the others keep their level differences to it.
    // The caller keeps the pre-order consistent; a copy that would get a level below 1 inserts
    // nothing. Costs one shift of the items after `index`.
    void insertItems(int index, int level, std::span<const ItemSnapshot> items);
    // Removes the item and its whole branch. When the selection lay in it, the next sibling, else
    // the previous sibling, else the parent becomes selected (and the event is raised).
    void removeItem(int index);
    // Removes every item below `index` in one step, leaving the item. A selection among them
    // moves to `index` (and the event is raised).
    void removeDescendants(int index);
    // Removes every item; the selection becomes −1 without an event.
    void clear();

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
    void setSelectionHandler(std::function<void()> handler) { m_onSelectionChanged = std::move(handler); }
    // Called once per selection that opens items, with all of them, outermost first, so that
    // their states can be stored together; without a handler they are just expanded.
    void setExpandHandler(std::function<void(std::span<const int>)> handler) { m_onExpand = std::move(handler); }

    // The view that mirrors the tree (null: none); not owned, it must outlive its attachment.
    void setObserver(NodeTreeObserver* observer) { m_observer = observer; }
    // Between beginBatch and the matching endBatch, structural changes are reported to the
    // observer once, at the end, instead of after each change (for loads and moves).
    void beginBatch() { ++m_batchDepth; }
    void endBatch();

private:
    // An item is stored as exactly what a snapshot of it holds.
    using Item = ItemSnapshot;

    void ensureParents() const;
    void revealAncestors(int index);
    int replacementForRemoved(int first, int end) const;
    void removeRange(int first, int end);
    void structureChanged();

    std::vector<Item> m_items;
    mutable std::vector<int> m_parents;  // valid while m_parentsValid
    mutable bool m_parentsValid = true;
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

}  // namespace tavrine
