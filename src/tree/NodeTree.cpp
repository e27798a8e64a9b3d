#include "tree/NodeTree.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrine::tree {
namespace {
// Texts no item holds any more are dropped once they are the larger part and worth a pass.
constexpr std::size_t kCompactTextAbove = 64 * 1024;
}  // namespace

std::string_view NodeTree::textView(int index) const {
    if (!isValid(index)) return {};
    const Item& item = m_items[index];
    return std::string_view(m_text).substr(item.textAt, item.textSize);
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
    return isValid(index) && index + 1 < count() && m_items[index + 1].level > m_items[index].level;
}

int NodeTree::branchEnd(int index) const {
    if (!isValid(index)) return -1;
    const int lvl = m_items[index].level;
    int end = index + 1;
    while (end < count() && m_items[end].level > lvl) ++end;
    return end;
}

int NodeTree::childCount(int index) const {
    if (index != -1 && !isValid(index)) return 0;
    ensureShape();
    return m_shape.firstChild[index + 2] - m_shape.firstChild[index + 1];
}

int NodeTree::child(int parentIndex, int row) const {
    if (row < 0 || row >= childCount(parentIndex)) return -1;
    return m_shape.children[m_shape.firstChild[parentIndex + 1] + row];
}

int NodeTree::row(int index) const {
    if (!isValid(index)) return -1;
    ensureShape();
    return m_shape.row[index];
}

std::uint32_t NodeTree::idOf(int index) const { return isValid(index) ? m_items[index].id : 0; }

int NodeTree::indexOfId(std::uint32_t id) const {
    ensureIdIndex();
    return id < m_indexOfId.size() ? m_indexOfId[id] : -1;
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
        pathByLevel[lvl - 1] = i;
        m_parents[i] = lvl > 1 ? pathByLevel[lvl - 2] : -1;
    }
    m_parentsValid = true;
}

// Each parent's children are one run of `children`, the top level's first, then those of item 0,
// 1, …: counted, summed up, then filled in pre-order, which is each run's order.
void NodeTree::ensureShape() const {
    if (m_shapeValid) return;
    ensureParents();
    const int n = count();
    Shape& s = m_shape;
    s.firstChild.assign(static_cast<size_t>(n) + 2, 0);
    for (int i = 0; i < n; ++i) ++s.firstChild[m_parents[i] + 2];
    for (int slot = 1; slot < n + 2; ++slot) s.firstChild[slot] += s.firstChild[slot - 1];
    std::vector<int> filled(static_cast<size_t>(n) + 1, 0);
    s.children.resize(static_cast<size_t>(n));
    s.row.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int slot = m_parents[i] + 1;
        const int row = filled[slot]++;
        s.row[i] = row;
        s.children[s.firstChild[slot] + row] = i;
    }
    m_shapeValid = true;
}

void NodeTree::ensureIdIndex() const {
    if (m_idIndexValid) return;
    m_indexOfId.assign(static_cast<size_t>(m_lastId) + 1, -1);
    for (int i = 0; i < count(); ++i) m_indexOfId[m_items[i].id] = i;
    m_idIndexValid = true;
}

NodeTree::Item NodeTree::makeItem(std::string_view text, int level, int picture,
                                  int selectedPicture, int value, bool expanded) {
    Item item;
    item.textAt = static_cast<std::uint32_t>(m_text.size());
    item.textSize = static_cast<std::uint32_t>(text.size());
    m_text.append(text);
    item.value = value;
    item.level = level;
    item.picture = picture;
    item.selectedPicture = selectedPicture;
    item.id = ++m_lastId;
    item.expanded = expanded;
    return item;
}

void NodeTree::reserve(int items) {
    if (items <= 0) return;
    m_items.reserve(static_cast<size_t>(items));
    m_parents.reserve(static_cast<size_t>(items));
    m_indexOfId.reserve(static_cast<size_t>(m_lastId) + static_cast<size_t>(items) + 1);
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

void NodeTree::appendItem(int level, std::string_view text, int picture, int selectedPicture,
                          int value, bool expanded) {
    if (level < 1 || level > (count() > 0 ? m_items.back().level + 1 : 1)) return;
    std::vector<Item> added;
    added.push_back(makeItem(text, level, picture, selectedPicture, value, expanded));
    insertAt(count(), std::move(added));
}

void NodeTree::insertItem(int index, int level, const std::string& text, int picture,
                          int selectedPicture, int value) {
    if (index < 0 || index > count() || level < 1) return;
    std::vector<Item> added;
    added.push_back(makeItem(text, level, picture, selectedPicture, value, false));
    insertAt(index, std::move(added));
}

void NodeTree::insertItems(int index, int level, std::span<const ItemSnapshot> items) {
    if (items.empty() || index < 0 || index > count()) return;
    const int levelShift = level - items.front().level;
    for (const ItemSnapshot& s : items)
        if (s.level + levelShift < 1) return;  // as insertItem: no level below the top
    std::vector<Item> added;
    added.reserve(items.size());
    for (const ItemSnapshot& s : items) {
        added.push_back(makeItem(s.text, s.level + levelShift, s.picture, s.selectedPicture,
                                 s.value, s.expanded));
    }
    insertAt(index, std::move(added));
}

// Whether `items` at `index` are whole branches of one parent, which a view can take as rows; a
// run that would adopt the items after it, or skip a level, is not (the view is then reset).
bool NodeTree::rowsOfInsertion(int index, std::span<const Item> items, TreeRows& rows) const {
    const int top = items.front().level;
    int before = index > 0 ? m_items[index - 1].level : 0;
    rows.count = 0;
    for (const Item& item : items) {
        if (item.level < top || item.level > before + 1) return false;
        if (item.level == top) ++rows.count;
        before = item.level;
    }
    if (index < count() && m_items[index].level > top) return false;
    int p = index - 1;
    while (p >= 0 && m_items[p].level >= top) p = parent(p);
    if (top > 1 && (p < 0 || m_items[p].level != top - 1)) return false;
    rows.parent = top > 1 ? p : -1;
    ensureShape();
    const auto first = m_shape.children.begin() + m_shape.firstChild[rows.parent + 1];
    const auto last = m_shape.children.begin() + m_shape.firstChild[rows.parent + 2];
    rows.row = static_cast<int>(std::lower_bound(first, last, index) - first);
    return true;
}

void NodeTree::insertAt(int index, std::vector<Item>&& items) {
    TreeRows rows;
    structureChanging();
    const bool asRows = announcing() && rowsOfInsertion(index, items, rows);
    if (announcing()) asRows ? m_observer->treeRowsAboutToBeInserted(rows) : m_observer->treeAboutToBeReset();
    const int added = static_cast<int>(items.size());
    for (const Item& item : items) m_placeChanges.push_back(item.id);
    if (index == count() && m_parentsValid) {
        // Appending keeps every existing parent index and id; only the new ones are added.
        for (const Item& item : items) {
            int p = count() - 1;
            while (p >= 0 && m_items[p].level >= item.level) p = m_parents[p];
            m_parents.push_back(item.level > 1 ? p : -1);
            m_items.push_back(item);
            if (m_idIndexValid) {
                m_indexOfId.resize(static_cast<size_t>(m_lastId) + 1, -1);
                m_indexOfId[item.id] = count() - 1;
            }
        }
    } else {
        m_items.insert(m_items.begin() + index, items.begin(), items.end());
        m_parentsValid = false;
        m_idIndexValid = false;
    }
    m_shapeValid = false;
    m_changedFrom = std::min(m_changedFrom, index);
    if (m_selected >= index) m_selected += added;
    if (announcing()) asRows ? m_observer->treeRowsInserted(rows) : m_observer->treeReset();
}

int NodeTree::replacementForRemoved(int first, int end) const {
    const int lvl = m_items[first].level;
    if (end < count() && m_items[end].level == lvl) return first;  // next sibling slides into place
    const int p = parent(first);
    for (int i = first - 1; i > p; --i) {
        if (m_items[i].level == lvl) return i;  // previous sibling
    }
    return p;
}

void NodeTree::removeItem(int index) {
    if (!isValid(index)) return;
    structureChanging();
    removeRange(index, branchEnd(index), announcing() ? TreeRows{parent(index), row(index), 1} : TreeRows{});
}

void NodeTree::removeDescendants(int index) {
    if (!hasChildren(index)) return;
    structureChanging();
    removeRange(index + 1, branchEnd(index), announcing() ? TreeRows{index, 0, childCount(index)} : TreeRows{});
}

// Removes the items [first, end), which are the branches `rows`.
void NodeTree::removeRange(int first, int end, const TreeRows& rows) {
    const bool selectionRemoved = m_selected >= first && m_selected < end;
    const int replacement = selectionRemoved ? replacementForRemoved(first, end) : -1;
    if (announcing()) m_observer->treeRowsAboutToBeRemoved(rows);
    for (int i = first; i < end; ++i) forgetText(m_items[i]);
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
    m_changedFrom = std::min(m_changedFrom, first);
    m_parentsValid = false;
    m_idIndexValid = false;
    m_shapeValid = false;
    if (selectionRemoved) {
        m_selected = -2;  // forces the event below
    } else if (m_selected >= end) {
        m_selected -= end - first;
    }
    compactText();
    if (announcing()) m_observer->treeRowsRemoved();
    if (selectionRemoved) setSelected(replacement);
}

// The position before which the branch of `movedFirst` lands to become child `row` of
// `newParent`, counted without it; positions as they are before the move. A branch that already
// ends its new parent's branch lands where it is.
int NodeTree::insertionPoint(int newParent, int row, int movedFirst) const {
    const bool sameParent = newParent == parent(movedFirst);
    const int skipped = sameParent && row >= this->row(movedFirst) ? 1 : 0;
    const int before = child(newParent, row + skipped);
    if (before >= 0) return before;
    return newParent < 0 ? count() : branchEnd(newParent);
}

int NodeTree::moveBranch(int index, int newParent, int row) {
    if (!isValid(index) || (newParent != -1 && !isValid(newParent))) return -1;
    const int end = branchEnd(index);
    if (newParent >= index && newParent < end) return -1;
    const int oldParent = parent(index);
    const int oldRow = this->row(index);
    const int rows = childCount(newParent) - (newParent == oldParent ? 1 : 0);
    if (row < 0 || row > rows) return -1;
    if (newParent == oldParent && row == oldRow) return index;
    const int to = insertionPoint(newParent, row, index);
    const int size = end - index;
    const int levelShift = (newParent < 0 ? 1 : m_items[newParent].level + 1) - m_items[index].level;
    structureChanging();
    if (announcing()) {
        const int toRow = newParent == oldParent && row > oldRow ? row + 1 : row;
        m_observer->treeRowsAboutToBeMoved({oldParent, oldRow, 1}, newParent, toRow);
    }
    const auto items = m_items.begin();
    const int movedTo = to > index ? to - size : to;
    if (to > index) {
        std::rotate(items + index, items + end, items + to);
    } else {
        std::rotate(items + to, items + index, items + end);
    }
    if (m_selected >= index && m_selected < end) {
        m_selected += movedTo - index;
    } else if (m_selected >= std::min(to, end) && m_selected < std::max(to, index)) {
        // Between the old and the new place: shifted by the branch, towards where it was.
        m_selected += to > index ? -size : size;
    }
    for (int k = movedTo; k < movedTo + size; ++k) m_items[k].level += levelShift;
    m_placeChanges.push_back(m_items[movedTo].id);
    m_changedFrom = std::min({m_changedFrom, index, to});
    m_parentsValid = false;
    m_idIndexValid = false;
    m_shapeValid = false;
    if (announcing()) m_observer->treeRowsMoved(movedTo);
    return movedTo;
}

std::vector<std::uint32_t> NodeTree::takePlaceChanges() { return std::exchange(m_placeChanges, {}); }

int NodeTree::indexOfValue(int value) const {
    for (int i = 0; i < count(); ++i)
        if (m_items[i].value == value) return i;
    return -1;
}

void NodeTree::clear() {
    structureChanging();
    if (announcing()) m_observer->treeAboutToBeReset();
    m_items.clear();
    m_text.clear();
    m_deadText = 0;
    m_lastId = 0;
    m_parents.clear();
    m_parentsValid = true;
    m_indexOfId.clear();
    m_idIndexValid = true;
    m_shapeValid = false;
    m_changedFrom = 0;
    m_placeChanges.clear();
    m_selected = -1;
    if (announcing()) m_observer->treeReset();
}

void NodeTree::forgetText(const Item& item) { m_deadText += item.textSize; }

void NodeTree::compactText() {
    if (m_deadText < kCompactTextAbove || m_deadText < m_text.size() / 2) return;
    std::string kept;
    kept.reserve(m_text.size() - m_deadText);
    for (Item& item : m_items) {
        const auto at = static_cast<std::uint32_t>(kept.size());
        kept.append(m_text, item.textAt, item.textSize);
        item.textAt = at;
    }
    m_text = std::move(kept);
    m_deadText = 0;
}

void NodeTree::setText(int index, const std::string& text) {
    if (!isValid(index)) return;
    Item& item = m_items[index];
    // A text no longer than the old one takes its place; a longer one goes to the end.
    if (text.size() <= item.textSize) {
        m_text.replace(item.textAt, text.size(), text);
        m_deadText += item.textSize - text.size();
    } else {
        m_deadText += item.textSize;
        item.textAt = static_cast<std::uint32_t>(m_text.size());
        m_text.append(text);
    }
    item.textSize = static_cast<std::uint32_t>(text.size());
    compactText();
    if (announcing()) m_observer->treeItemChanged(index);
}

void NodeTree::setPicture(int index, int picture, int selectedPicture) {
    if (!isValid(index)) return;
    m_items[index].picture = picture;
    m_items[index].selectedPicture = selectedPicture;
    if (announcing()) m_observer->treeItemChanged(index);
}

void NodeTree::setValue(int index, int value) {
    if (isValid(index)) m_items[index].value = value;
}

void NodeTree::setExpanded(int index, bool expanded) {
    if (!isValid(index) || m_items[index].expanded == expanded) return;
    m_items[index].expanded = expanded;
    if (announcing()) m_observer->treeItemExpandChanged(index);
}

void NodeTree::revealAncestors(int index) {
    std::vector<int> collapsed;
    for (int a = parent(index); a >= 0; a = parent(a))
        if (!isExpanded(a)) collapsed.push_back(a);
    if (collapsed.empty()) return;
    std::reverse(collapsed.begin(), collapsed.end());
    if (m_onExpand) {
        m_onExpand(collapsed);
    } else {
        for (int a : collapsed) setExpanded(a, true);
    }
}

void NodeTree::setSelected(int index) {
    if (!isValid(index)) index = -1;
    if (index == m_selected) return;
    revealAncestors(index);
    m_selected = index;
    if (announcing()) m_observer->treeSelectionChanged(index);
    if (m_onSelectionChanged) m_onSelectionChanged();
}

// A change inside a batch makes the whole batch one reset, announced before its first change.
void NodeTree::structureChanging() {
    if (m_batchDepth == 0 || m_batchChanged) return;
    if (m_observer) m_observer->treeAboutToBeReset();
    m_batchChanged = true;
}

void NodeTree::endBatch() {
    if (--m_batchDepth > 0 || !m_batchChanged) return;
    m_batchChanged = false;
    if (m_observer) m_observer->treeReset();
}

}  // namespace tavrine::tree
