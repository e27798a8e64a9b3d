/*
 * Keeps the tree as one flat list in pre-order, where the levels alone define its shape: a branch
 * is an item and the run of deeper items right after it. Parent indexes are a cache derived from
 * the levels, rebuilt on the next request once a change has invalidated it; appending a single
 * item extends it instead. Changes of structure shift the selected index along with the items and
 * go through structureChanged, which a batch holds back until its outermost end. Text, picture,
 * expand and selection events are not held back.
 */
#include "store/NodeTree.h"

#include <algorithm>
#include <iterator>

namespace tavrine {
namespace {
// `text` returns a reference, so its answer for an invalid index needs a string that outlives the
// call.
const std::string kNoText;
}

const std::string& NodeTree::text(int index) const {
    return isValid(index) ? m_items[index].text : kNoText;
}
int NodeTree::picture(int index) const { return isValid(index) ? m_items[index].picture : -1; }
int NodeTree::selectedPicture(int index) const {
    return isValid(index) ? m_items[index].selectedPicture : -1;
}
int NodeTree::value(int index) const { return isValid(index) ? m_items[index].value : 0; }
int NodeTree::level(int index) const { return isValid(index) ? m_items[index].level : 0; }
bool NodeTree::isExpanded(int index) const { return isValid(index) && m_items[index].expanded; }

int NodeTree::parent(int index) const {
    if (!isValid(index)) return -1;
    ensureParents();
    return m_parents[index];
}

bool NodeTree::hasChildren(int index) const {
    // Pre-order puts a first child directly after its parent, so one look at the next item is
    // enough.
    return isValid(index) && index + 1 < count() && m_items[index + 1].level > m_items[index].level;
}

int NodeTree::branchEnd(int index) const {
    if (!isValid(index)) return -1;
    const int lvl = m_items[index].level;
    // With levels 1, 2, 3, 2, 1 the branch of index 1 ends at 3 and that of index 0 at 4.
    int end = index + 1;
    while (end < count() && m_items[end].level > lvl) ++end;
    return end;
}

void NodeTree::ensureParents() const {
    if (m_parentsValid) return;
    m_parents.assign(m_items.size(), -1);
    std::vector<int> pathByLevel;  // pathByLevel[l - 1]: the last item seen at level l
    for (int i = 0; i < count(); ++i) {
        const int lvl = m_items[i].level;
        // A level that skips one (which callers must not give) finds no parent rather than a
        // stale or zeroed path entry, which could make an item its own parent.
        pathByLevel.resize(lvl, -1);
        // The resize also drops entries deeper than this item, which belong to branches already
        // finished. For levels 1, 2, 3, 2 the last item cuts the path to two entries and gets
        // index 0 as its parent.
        pathByLevel[lvl - 1] = i;
        m_parents[i] = lvl > 1 ? pathByLevel[lvl - 2] : -1;
    }
    m_parentsValid = true;
}

int NodeTree::addItem(int parentIndex, const std::string& text, int picture, int selectedPicture,
                      int value) {
    if (!isValid(parentIndex)) {
        insertItem(count(), 1, text, picture, selectedPicture, value);
        return count() - 1;
    }
    // Fast path for building in pre-order: the parent's branch already ends at the last item
    // when the parent is the last item or one of its ancestors.
    int at = -1;
    const int lastIndex = count() - 1;
    const int parentLevel = m_items[parentIndex].level;
    // Climbing from the last item costs at most the depth of the tree, where branchEnd would walk
    // the parent's whole branch. Once the climb is above the parent's level, the parent cannot be
    // on the path.
    for (int a = lastIndex; a >= 0 && level(a) >= parentLevel; a = parent(a)) {
        if (a == parentIndex) {
            at = count();
            break;
        }
    }
    if (at < 0) at = branchEnd(parentIndex);
    insertItem(at, parentLevel + 1, text, picture, selectedPicture, value);
    return at;
}

void NodeTree::insertItem(int index, int level, const std::string& text, int picture,
                          int selectedPicture, int value) {
    if (index < 0 || index > count() || level < 1) return;
    const bool atEnd = index == count();
    if (atEnd && m_parentsValid) {
        // Appending keeps every existing parent index; only the new one is added.
        int p = index - 1;
        while (p >= 0 && m_items[p].level >= level) p = m_parents[p];
        // The climb has skipped everything at the new level or deeper: appending level 2 after
        // levels 1, 2, 3 goes from index 2 to 1 to 0, the parent.
        m_parents.push_back(level > 1 ? p : -1);
    } else {
        m_parentsValid = false;
    }
    m_items.insert(m_items.begin() + index, Item{text, picture, selectedPicture, value, level, false});
    // The same item stays selected under its new index, so no selection event is due. With no
    // selection, −1 lies below any position and stays.
    if (m_selected >= index) ++m_selected;
    structureChanged();
}

// Works on the list as it is before the removal, yet its answer holds afterwards too: it is either
// `first`, where the next sibling will then stand, or an index before it. When all children of an
// item go, no sibling is left and the parent is the answer.
int NodeTree::replacementForRemoved(int first, int end) const {
    const int lvl = m_items[first].level;
    if (end < count() && m_items[end].level == lvl) return first;  // next sibling slides into place
    const int p = parent(first);
    for (int i = first - 1; i > p; --i) {
        if (m_items[i].level == lvl) return i;  // previous sibling
    }
    return p;
}

void NodeTree::insertItems(int index, int level, std::span<const ItemSnapshot> items) {
    if (items.empty() || index < 0 || index > count()) return;
    // Copies with levels 3, 4, 4 inserted at level 1 are shifted by −2 and become 1, 2, 2.
    const int levelShift = level - items.front().level;
    // The new items are built apart from the tree, so a refused level leaves the tree untouched.
    std::vector<Item> added;
    added.reserve(items.size());
    for (const ItemSnapshot& s : items) {
        if (s.level + levelShift < 1) return;  // as insertItem: no level below the top
        added.push_back(Item{s.text, s.picture, s.selectedPicture, s.value, s.level + levelShift,
                             s.expanded});
    }
    m_items.insert(m_items.begin() + index, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    m_parentsValid = false;
    if (m_selected >= index) m_selected += static_cast<int>(items.size());
    structureChanged();
}

void NodeTree::removeItem(int index) {
    if (isValid(index)) removeRange(index, branchEnd(index));
}

void NodeTree::removeDescendants(int index) {
    if (isValid(index)) removeRange(index + 1, branchEnd(index));
}

// Removes the items [first, end), which end where the branch of `first`'s parent ends or earlier.
void NodeTree::removeRange(int first, int end) {
    // An item without children gives removeDescendants an empty range, which must not be reported
    // as a change.
    if (first >= end) return;
    const bool selectionRemoved = m_selected >= first && m_selected < end;
    // Has to be chosen before the erase, while the levels and parents around the range can still
    // be read.
    const int replacement = selectionRemoved ? replacementForRemoved(first, end) : -1;
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
    m_parentsValid = false;
    if (selectionRemoved) {
        // The replacement may equal the old index, when the next sibling slides into place, or be
        // −1; −2 differs from both, so setSelected cannot take it for no change.
        m_selected = -2;  // forces the event below
    } else if (m_selected >= end) {
        m_selected -= end - first;
    }
    structureChanged();
    // Outside a batch the observer has heard of the new structure by now and can resolve the
    // index; inside one, this event comes before the structure report.
    if (selectionRemoved) setSelected(replacement);
}

void NodeTree::clear() {
    m_items.clear();
    m_parents.clear();
    // An empty parent list is right for an empty tree, so the next append can extend it without a
    // rebuild.
    m_parentsValid = true;
    m_selected = -1;
    structureChanged();
}

void NodeTree::setText(int index, const std::string& text) {
    if (!isValid(index)) return;
    m_items[index].text = text;
    if (m_observer) m_observer->treeItemChanged(index);
}

void NodeTree::setPicture(int index, int picture, int selectedPicture) {
    if (!isValid(index)) return;
    m_items[index].picture = picture;
    m_items[index].selectedPicture = selectedPicture;
    if (m_observer) m_observer->treeItemChanged(index);
}

void NodeTree::setValue(int index, int value) {
    if (isValid(index)) m_items[index].value = value;
}

void NodeTree::setExpanded(int index, bool expanded) {
    if (!isValid(index) || m_items[index].expanded == expanded) return;
    m_items[index].expanded = expanded;
    if (m_observer) m_observer->treeItemExpandChanged(index);
}

void NodeTree::revealAncestors(int index) {
    std::vector<int> collapsed;
    // Starts at the parent: the item itself may stay collapsed and still be visible.
    for (int a = parent(index); a >= 0; a = parent(a))
        if (!isExpanded(a)) collapsed.push_back(a);
    if (collapsed.empty()) return;
    std::reverse(collapsed.begin(), collapsed.end());
    if (m_onExpand) {
        // The handler alone is then responsible for expanding the items; nothing here sets their
        // state.
        m_onExpand(collapsed);
    } else {
        for (int a : collapsed) setExpanded(a, true);
    }
}

void NodeTree::setSelected(int index) {
    if (!isValid(index)) index = -1;
    if (index == m_selected) return;
    // For −1 there is no parent to climb to, so clearing the selection opens nothing. The expand
    // handler runs while `selected` still gives the old index.
    revealAncestors(index);
    m_selected = index;
    if (m_observer) m_observer->treeSelectionChanged(index);
    if (m_onSelectionChanged) m_onSelectionChanged();
}

void NodeTree::endBatch() {
    if (--m_batchDepth > 0 || !m_batchChanged) return;
    // Reset before the report, so that a batch the observer opens in response starts with no
    // change noted.
    m_batchChanged = false;
    if (m_observer) m_observer->treeStructureChanged();
}

void NodeTree::structureChanged() {
    if (m_batchDepth > 0) {
        m_batchChanged = true;
        return;
    }
    if (m_observer) m_observer->treeStructureChanged();
}

}  // namespace tavrine
