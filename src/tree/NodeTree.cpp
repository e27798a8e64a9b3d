#include "tree/NodeTree.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrine::tree {
namespace {
// Texts no item holds any more are dropped once they are the larger part and worth a pass.
constexpr std::size_t kCompactTextAbove = 64 * 1024;
// How far past the room for the items the value index reaches; a value beyond it (which no
// record number is) is found by a scan, so that no stray value makes the index huge.
constexpr std::size_t kValueIndexSlack = 64 * 1024;
}  // namespace

std::string_view NodeTree::textView(int index) const {
    if (!isValid(index)) return {};
    const Item& item = m_items[index];
    return std::string_view(m_text).substr(item.textAt, item.textSize);
}
int NodeTree::picture(int index) const {
    return isValid(index) ? m_items[index].picture : -1;
}
int NodeTree::selectedPicture(int index) const {
    return isValid(index) ? m_items[index].selectedPicture : -1;
}
int NodeTree::value(int index) const {
    return isValid(index) ? m_items[index].value : 0;
}
int NodeTree::level(int index) const {
    return isValid(index) ? m_items[index].level : 0;
}
bool NodeTree::isExpanded(int index) const {
    return isValid(index) && m_items[index].expanded;
}

int NodeTree::parent(int index) const {
    return isValid(index) ? m_parents[index] : -1;
}

bool NodeTree::hasChildren(int index) const {
    return isValid(index) && index + 1 < count() && m_items[index + 1].level > m_items[index].level;
}

int NodeTree::branchEnd(int index) const {
    if (!isValid(index)) return -1;
    return isOpenBranch(index) ? count() : index + m_items[index].branchSize;
}

int NodeTree::childCount(int index) const {
    if (index == -1) return m_topLevelCount;
    return isValid(index) ? m_items[index].childCount : 0;
}

// Children in order are one step apart, the next at the end of the one before; any other is
// found by halving the parent's branch.
int NodeTree::child(int parentIndex, int row) const {
    if (row < 0 || row >= childCount(parentIndex)) return -1;
    if (!m_regular) return childByScan(parentIndex, row);
    int found = -1;
    for (const FoundChild& f : m_foundChildren) {
        if (f.parent != parentIndex || row < f.row || row > f.row + 1) continue;
        found = row == f.row ? f.index : branchEnd(f.index);
        break;
    }
    if (found < 0) found = row == 0 ? parentIndex + 1 : childBySearch(parentIndex, row);
    if (m_foundChildren[0].parent != parentIndex) m_foundChildren[1] = m_foundChildren[0];
    m_foundChildren[0] = {parentIndex, row, found};
    return found;
}

// Rows rise with the index: each probe is read through the child whose branch holds it.
int NodeTree::childBySearch(int parentIndex, int row) const {
    int low = parentIndex + 1;
    int high = parentIndex < 0 ? count() : branchEnd(parentIndex);
    while (low < high) {
        const int probe = childOnPath(parentIndex, low + (high - low) / 2);
        const int probeRow = m_items[probe].row;
        if (probeRow == row) return probe;
        if (probeRow < row) {
            low = branchEnd(probe);
        } else {
            high = probe;
        }
    }
    return -1;
}

// The child of `parentIndex` whose branch holds `index`, which lies in the parent's branch.
int NodeTree::childOnPath(int parentIndex, int index) const {
    while (m_parents[index] != parentIndex) index = m_parents[index];
    return index;
}

// For a tree with a level that skips one, whose children are not branches side by side.
int NodeTree::childByScan(int parentIndex, int row) const {
    for (int i = parentIndex + 1; i < count(); ++i)
        if (m_parents[i] == parentIndex && row-- == 0) return i;
    return -1;
}

int NodeTree::row(int index) const {
    return isValid(index) ? m_items[index].row : -1;
}

std::uint32_t NodeTree::idOf(int index) const {
    return isValid(index) ? m_items[index].id : 0;
}

int NodeTree::indexOfId(std::uint32_t id) const {
    return id < m_indexOfId.size() ? m_indexOfId[id] : -1;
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
    const auto room = static_cast<size_t>(items) + static_cast<size_t>(items) / 8 + 1024;
    m_items.reserve(room);
    m_parents.reserve(room);
    m_indexOfId.reserve(static_cast<size_t>(m_lastId) + room + 1);
    m_valueHolders.reserve(room);
}

int NodeTree::addItem(int parentIndex, const std::string& text, int picture, int selectedPicture,
                      int value) {
    if (!isValid(parentIndex)) {
        insertItem(count(), 1, text, picture, selectedPicture, value);
        return count() - 1;
    }
    const int at = branchEnd(parentIndex);
    insertItem(at, m_items[parentIndex].level + 1, text, picture, selectedPicture, value);
    return at;
}

void NodeTree::appendItem(int level, std::string_view text, int picture, int selectedPicture,
                          int value, bool expanded) {
    if (level < 1 || level > (count() > 0 ? m_items.back().level + 1 : 1)) return;
    Item added = makeItem(text, level, picture, selectedPicture, value, expanded);
    insertAt(count(), {&added, 1});
}

void NodeTree::insertItem(int index, int level, const std::string& text, int picture,
                          int selectedPicture, int value) {
    if (index < 0 || index > count() || level < 1) return;
    Item added = makeItem(text, level, picture, selectedPicture, value, false);
    insertAt(index, {&added, 1});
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
    insertAt(index, added);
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
    rows.row = rowAmongChildren(rows.parent, index);
    return true;
}

// The number of children of `parentIndex` before `index`, which lies in the parent's branch or
// just after it.
int NodeTree::rowAmongChildren(int parentIndex, int index) const {
    if (index < count() && m_parents[index] == parentIndex) return m_items[index].row;
    if (m_regular) return childCount(parentIndex);
    int row = 0;
    for (int i = parentIndex + 1; i < index; ++i)
        if (m_parents[i] == parentIndex) ++row;
    return row;
}

void NodeTree::insertAt(int index, std::span<const Item> items) {
    TreeRows rows;
    structureChanging();
    const bool asRows = rowsOfInsertion(index, items, rows);
    if (announcing())
        asRows ? m_observer->treeRowsAboutToBeInserted(rows) : m_observer->treeAboutToBeReset();
    const int added = static_cast<int>(items.size());
    // Room first, as making room may count the items already there again.
    for (const Item& item : items) {
        m_placeChanges.push_back(item.id);
        makeRoomForValue(item.value);
    }
    for (const Item& item : items) countValue(item.value, item.id, true);
    if (m_regular && asRows) {
        spliceRun(index, items, rows);
    } else {
        m_items.insert(m_items.begin() + index, items.begin(), items.end());
        m_parents.insert(m_parents.begin() + index, items.size(), -1);
        rebuildShape();
    }
    m_foundChildren = {};
    m_changedFrom = std::min(m_changedFrom, index);
    if (m_selected >= index) m_selected += added;
    if (announcing()) asRows ? m_observer->treeRowsInserted(rows) : m_observer->treeReset();
}

// Puts `items`, the branches `rows` in pre-order, at `index`, and brings the shape up to date:
// the items after them shift, the branches around them grow, and their parent's later children
// move down by their rows.
void NodeTree::spliceRun(int index, std::span<const Item> items, const TreeRows& rows) {
    const int added = static_cast<int>(items.size());
    const int end = index + added;
    const bool atEnd = index == count();
    if (atEnd) closeOpenBranches(count() - 1, items.front().level);
    if (atEnd && added == 1) {  // as a load adds them
        m_items.push_back(items.front());
        m_parents.push_back(rows.parent);
    } else {
        m_items.insert(m_items.begin() + index, items.begin(), items.end());
        m_parents.insert(m_parents.begin() + index, items.size(), rows.parent);
    }
    int topRow = rows.row;
    for (int at = index; at < end; ++at) {
        // The run's branches that end here, from the item before up to the new item's parent.
        int a = at - 1;
        for (; a >= index && m_items[a].level >= m_items[at].level; a = m_parents[a])
            m_items[a].branchSize = at - a;
        if (a >= index) {
            m_parents[at] = a;
            m_items[at].row = m_items[a].childCount++;
        } else {
            m_items[at].row = topRow++;
        }
    }
    // At the end of the tree under a branch that runs to the end, the run's last branches do too.
    const bool openAtEnd = atEnd && (rows.parent < 0 || isOpenBranch(rows.parent));
    for (int a = end - 1; a >= index; a = m_parents[a])
        m_items[a].branchSize = openAtEnd ? kOpenBranch : end - a;
    shiftTail(end, index, added);
    m_indexOfId.resize(static_cast<size_t>(m_lastId) + 1, -1);
    indexIds(index, end);
    childCountOf(rows.parent) += rows.count;
    growBranches(rows.parent, added);
    renumberChildren(rows.parent, end, rows.row + rows.count);
}

int NodeTree::replacementForRemoved(int first, int end) const {
    const int lvl = m_items[first].level;
    if (end < count() && m_items[end].level == lvl) return first;  // next sibling slides into place
    const int p = parent(first);
    const int r = row(first);
    return r > 0 ? child(p, r - 1) : p;  // the previous sibling, else the parent
}

void NodeTree::removeItem(int index) {
    if (!isValid(index)) return;
    structureChanging();
    removeRange(index, branchEnd(index), TreeRows{parent(index), row(index), 1});
}

void NodeTree::removeDescendants(int index) {
    if (!hasChildren(index)) return;
    structureChanging();
    removeRange(index + 1, branchEnd(index), TreeRows{index, 0, childCount(index)});
}

// Removes the items [first, end), which are the branches `rows`.
void NodeTree::removeRange(int first, int end, const TreeRows& rows) {
    const bool selectionRemoved = m_selected >= first && m_selected < end;
    const int replacement = selectionRemoved ? replacementForRemoved(first, end) : -1;
    if (announcing()) m_observer->treeRowsAboutToBeRemoved(rows);
    for (int i = first; i < end; ++i) {
        const Item& item = m_items[i];
        forgetText(item);
        countValue(item.value, item.id, false);
        m_indexOfId[item.id] = -1;
    }
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
    m_parents.erase(m_parents.begin() + first, m_parents.begin() + end);
    const int removed = end - first;
    if (m_regular) {
        shiftTail(first, end, -removed);
        childCountOf(rows.parent) -= rows.count;
        growBranches(rows.parent, -removed);
        renumberChildren(rows.parent, first, rows.row);
    } else {
        rebuildShape();
    }
    m_foundChildren = {};
    m_changedFrom = std::min(m_changedFrom, first);
    if (selectionRemoved) {
        m_selected = -2;  // forces the event below
    } else if (m_selected >= end) {
        m_selected -= removed;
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
    const int levelShift =
        (newParent < 0 ? 1 : m_items[newParent].level + 1) - m_items[index].level;
    structureChanging();
    if (announcing()) {
        const int toRow = newParent == oldParent && row > oldRow ? row + 1 : row;
        m_observer->treeRowsAboutToBeMoved({oldParent, oldRow, 1}, newParent, toRow);
    }
    const int movedTo = to > index ? to - size : to;
    if (m_selected >= index && m_selected < end) {
        m_selected += movedTo - index;
    } else if (m_selected >= std::min(to, end) && m_selected < std::max(to, index)) {
        // Between the old and the new place: shifted by the branch, towards where it was.
        m_selected += to > index ? -size : size;
    }
    relocate(index, end, to, newParent, levelShift);
    m_placeChanges.push_back(m_items[movedTo].id);
    m_changedFrom = std::min({m_changedFrom, index, to});
    m_foundChildren = {};
    if (announcing()) m_observer->treeRowsMoved(movedTo);
    return movedTo;
}

// Moves the branch [index, end) to land before position `to` as a child of `newParent`, with its
// levels shifted by `levelShift`. Only the items between the two places move; the parents after
// them that lie there follow, and the rows of both parents are counted again.
void NodeTree::relocate(int index, int end, int to, int newParent, int levelShift) {
    const int size = end - index;
    const bool down = to > index;
    const int first = down ? index : to;
    const int last = down ? to : end;
    const auto placeNow = [&](int i) {
        if (i < first || i >= last) return i;
        if (down) return i < end ? i + (to - end) : i - size;
        return i < index ? i + size : i - (index - to);
    };
    const int oldParent = m_parents[index];
    if (m_regular) {
        // Exact sizes on the way, as the branch may leave or reach the end of the tree.
        closeOpenBranches(count() - 1, 1);
        growBranches(oldParent, -size);
        --childCountOf(oldParent);
    }
    const auto rotate = [&](auto& v) {
        if (down) {
            std::rotate(v.begin() + index, v.begin() + end, v.begin() + to);
        } else {
            std::rotate(v.begin() + to, v.begin() + index, v.begin() + end);
        }
    };
    rotate(m_items);
    rotate(m_parents);
    const int movedTo = placeNow(index);
    for (int k = movedTo; k < movedTo + size; ++k) m_items[k].level += levelShift;
    if (!m_regular) {
        rebuildShape();
        return;
    }
    for (int i = first; i < count(); ++i) m_parents[i] = placeNow(m_parents[i]);
    const int parentNow = placeNow(newParent);
    m_parents[movedTo] = parentNow;
    indexIds(first, last);
    ++childCountOf(parentNow);
    growBranches(parentNow, size);
    const int oldParentNow = placeNow(oldParent);
    renumberChildren(oldParentNow, oldParentNow + 1, 0);
    if (parentNow != oldParentNow) renumberChildren(parentNow, parentNow + 1, 0);
}

std::vector<std::uint32_t> NodeTree::takePlaceChanges() {
    return std::exchange(m_placeChanges, {});
}

int NodeTree::indexOfValue(int value) const {
    if (value < 0 || value >= static_cast<int>(m_valueHolders.size()))
        return m_valuesOutside > 0 ? firstIndexOfValue(value) : -1;
    const ValueHolders& holders = m_valueHolders[value];
    if (holders.count == 0) return -1;
    return holders.count == 1 ? indexOfId(holders.idXor) : firstIndexOfValue(value);
}

int NodeTree::firstIndexOfValue(int value) const {
    for (int i = 0; i < count(); ++i)
        if (m_items[i].value == value) return i;
    return -1;
}

// Grows the index to cover `value` unless it lies far beyond every record number.
void NodeTree::makeRoomForValue(int value) {
    if (value < static_cast<int>(m_valueHolders.size()) || value < 0) return;
    const std::size_t reach =
        2 * std::max(m_items.capacity(), m_items.size() + 1) + kValueIndexSlack;
    if (static_cast<std::size_t>(value) >= reach) return;
    const std::size_t grown = m_valueHolders.size() + m_valueHolders.size() / 2;
    m_valueHolders.resize(std::clamp(grown, static_cast<std::size_t>(value) + 1, reach));
    if (m_valuesOutside == 0) return;
    // Values that lay outside may lie inside now.
    std::fill(m_valueHolders.begin(), m_valueHolders.end(), ValueHolders{});
    m_valuesOutside = 0;
    for (const Item& item : m_items) countValue(item.value, item.id, true);
}

void NodeTree::countValue(int value, std::uint32_t id, bool held) {
    if (value < 0 || value >= static_cast<int>(m_valueHolders.size())) {
        m_valuesOutside += held ? 1 : -1;
        return;
    }
    ValueHolders& holders = m_valueHolders[value];
    held ? ++holders.count : --holders.count;
    holders.idXor ^= id;
}

void NodeTree::clear() {
    structureChanging();
    if (announcing()) m_observer->treeAboutToBeReset();
    m_items.clear();
    m_text.clear();
    m_deadText = 0;
    m_lastId = 0;
    m_parents.clear();
    m_indexOfId.clear();
    m_topLevelCount = 0;
    m_regular = true;
    m_valueHolders.clear();
    m_valuesOutside = 0;
    m_foundChildren = {};
    m_changedFrom = 0;
    m_placeChanges.clear();
    m_selected = -1;
    if (announcing()) m_observer->treeReset();
}

void NodeTree::forgetText(const Item& item) {
    m_deadText += item.textSize;
}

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
    if (!isValid(index)) return;
    makeRoomForValue(value);
    Item& item = m_items[index];
    countValue(item.value, item.id, false);
    item.value = value;
    countValue(value, item.id, true);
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

// Ends the branches from `from` up through its ancestors, as far as level `lowest`, that ran to the
// end of the tree: they end where the tree ends now.
void NodeTree::closeOpenBranches(int from, int lowest) {
    for (int a = from; a >= 0 && m_items[a].level >= lowest; a = m_parents[a])
        if (isOpenBranch(a)) m_items[a].branchSize = count() - a;
}

// Grows the branches of `from` and its ancestors by `delta` items; one that runs to the end of the
// tree grows by itself, and so do all above it.
void NodeTree::growBranches(int from, int delta) {
    for (int a = from; a >= 0 && !isOpenBranch(a); a = m_parents[a]) m_items[a].branchSize += delta;
}

// Counts the rows of the children of `parentIndex` from child `fromChild` on, which gets
// `firstRow`.
void NodeTree::renumberChildren(int parentIndex, int fromChild, int firstRow) {
    const int end = parentIndex < 0 ? count() : branchEnd(parentIndex);
    for (int c = fromChild, r = firstRow; c < end; c = branchEnd(c)) m_items[c].row = r++;
}

// The items from `from` on have moved by `delta` places: the parents among them from `threshold`
// on, which moved too, follow, and so does the id index.
void NodeTree::shiftTail(int from, int threshold, int delta) {
    for (int i = from; i < count(); ++i) {
        if (m_parents[i] >= threshold) m_parents[i] += delta;
        m_indexOfId[m_items[i].id] = i;
    }
}

void NodeTree::indexIds(int first, int end) {
    for (int i = first; i < end; ++i) m_indexOfId[m_items[i].id] = i;
}

// Derives the whole shape from the levels, as a walk over them reads it: each item's parent is the
// last item before it one level up, and a level that skips one finds none.
void NodeTree::rebuildShape() {
    const int n = count();
    m_parents.assign(static_cast<size_t>(n), -1);
    m_topLevelCount = 0;
    m_regular = true;
    std::vector<int> pathByLevel;  // pathByLevel[l - 1]: the last item seen at level l
    std::vector<int> unended;      // the items whose branch goes on, by rising level
    for (int i = 0; i < n; ++i) {
        const int lvl = m_items[i].level;
        while (!unended.empty() && m_items[unended.back()].level >= lvl) {
            m_items[unended.back()].branchSize = i - unended.back();
            unended.pop_back();
        }
        unended.push_back(i);
        pathByLevel.resize(lvl, -1);
        pathByLevel[lvl - 1] = i;
        const int p = lvl > 1 ? pathByLevel[lvl - 2] : -1;
        if (lvl > 1 && p < 0) m_regular = false;
        m_parents[i] = p;
        m_items[i].childCount = 0;
        m_items[i].row = childCountOf(p)++;
    }
    for (int i : unended) m_items[i].branchSize = n - i;
    m_indexOfId.assign(static_cast<size_t>(m_lastId) + 1, -1);
    indexIds(0, n);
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
