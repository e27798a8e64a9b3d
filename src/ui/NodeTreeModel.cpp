#include "ui/NodeTreeModel.h"

#include <QCoreApplication>
#include <QMimeData>

#include "ui/QtText.h"

namespace tavrine::ui {

using tree::TreeRows;

namespace {
// The internal id of a top-level item's index; stable ids start at 1.
constexpr quintptr kTopLevel = 0;
// A dragged branch: this process and the item's stable id, so that a branch dragged from
// another instance of the program is never taken for one of ours.
const QString kBranchMimeType = QStringLiteral("application/x-tavrine-branch");

// Process 4120 and id 17 give "4120 17"; draggedItem splits at that one space and expects exactly
// two fields.
QByteArray branchMimeData(std::uint32_t id) {
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(id);
}
}  // namespace

NodeTreeModel::NodeTreeModel(tree::NodeTree& tree, const std::vector<QIcon>& pictures,
                             QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree), m_pictures(pictures) {
    m_tree.setObserver(this);
}

NodeTreeModel::~NodeTreeModel() {
    // Without this the tree would go on sending notices to a destroyed object.
    m_tree.setObserver(nullptr);
}

bool NodeTreeModel::opensOnScreen(int index) const {
    return m_tree.isValid(index) && m_tree.level(index) <= kDeepestOpenLevel;
}

// One level more than opensOnScreen: an item at level 1000 has a row but cannot be opened, and one
// at level 1001 has no row.
bool NodeTreeModel::isShown(int index) const {
    return m_tree.isValid(index) && m_tree.level(index) <= kDeepestOpenLevel + 1;
}

// A valid item at level 1003 climbs three parents and ends at level 1000. An index that names no
// item comes back unchanged, so the caller must still check it.
int NodeTreeModel::nearestShown(int index) const {
    while (m_tree.isValid(index) && !isShown(index)) index = m_tree.parent(index);
    return index;
}

QModelIndex NodeTreeModel::indexOf(int index) const {
    if (!isShown(index)) return {};
    const int p = m_tree.parent(index);
    // The id stored is the parent's, not the item's own, which lets parent() work from the id
    // alone; the item itself is found again from parent and row.
    return createIndex(m_tree.row(index), 0, p < 0 ? kTopLevel : quintptr{m_tree.idOf(p)});
}

// The tree index a parent model index stands for: −1 for the top level and for an index whose
// parent is gone, −2 when the index itself names no item.
int NodeTreeModel::parentOf(const QModelIndex& parent) const {
    if (!parent.isValid()) return -1;
    const int index = treeIndexOf(parent);
    // The two negative values must stay apart: the tree reads −1 as the top level, so a stale
    // index returned as −1 would stand for all top-level items.
    return index >= 0 ? index : -2;
}

int NodeTreeModel::treeIndexOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    const quintptr id = index.internalId();
    const int p = id == kTopLevel ? -1 : m_tree.indexOfId(static_cast<std::uint32_t>(id));
    // If the parent no longer exists, p is −1, and the lookup below would return a top-level item
    // with the same row instead of nothing.
    if (id != kTopLevel && p < 0) return -1;
    return m_tree.child(p, index.row());
}

QModelIndex NodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const int p = parentOf(parent);
    // Going through rowCount keeps indexes from being made below an item that cannot be opened,
    // even when the tree has children there.
    if (column != 0 || p == -2 || row < 0 || row >= rowCount(parent)) return {};
    return createIndex(row, 0, p < 0 ? kTopLevel : quintptr{m_tree.idOf(p)});
}

QModelIndex NodeTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopLevel) return {};
    return indexOf(m_tree.indexOfId(static_cast<std::uint32_t>(child.internalId())));
}

int NodeTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const int p = parentOf(parent);
    // An item at level 1000 reports no rows whatever the tree holds. The top level, −1, never
    // counts as hidden.
    if (p == -2 || isHiddenParent(p)) return 0;
    return m_tree.childCount(p);
}

int NodeTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant NodeTreeModel::data(const QModelIndex& index, int role) const {
    const int i = treeIndexOf(index);
    if (i < 0) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return toQString(std::string(m_tree.textView(i)));
    if (role == Qt::DecorationRole) {
        const int picture = m_tree.picture(i);
        if (picture >= 0 && picture < static_cast<int>(m_pictures.size()))
            return m_pictures[picture];
    }
    return {};
}

Qt::ItemFlags NodeTreeModel::flags(const QModelIndex& index) const {
    const int i = treeIndexOf(index);
    // The invalid index stands for the empty area of the view, which takes drops; a valid index
    // whose item is gone allows nothing.
    if (i < 0) return index.isValid() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    // Item 0 cannot be dragged; mimeData refuses it as well.
    if (i > 0) flags |= Qt::ItemIsDragEnabled;
    // An item the view never opens offers no button to open it.
    if (!opensOnScreen(i)) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

bool NodeTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || treeIndexOf(index) < 0) return false;
    // Neither the tree nor the view is told here. A second edit overwrites text that
    // takeEditedText has not yet collected.
    m_editedText = value.toString();
    return true;
}

QStringList NodeTreeModel::mimeTypes() const {
    return {kBranchMimeType, QStringLiteral("text/plain")};
}

QMimeData* NodeTreeModel::mimeData(const QModelIndexList& indexes) const {
    const int dragged = indexes.isEmpty() ? -1 : treeIndexOf(indexes.first());
    // Qt's views start no drag when they get null. Otherwise the caller owns the returned object.
    if (dragged <= 0) return nullptr;
    auto* data = new QMimeData;
    data->setData(kBranchMimeType, branchMimeData(m_tree.idOf(dragged)));
    return data;
}

// The item a drag of ours carries; −1 for any other data.
int NodeTreeModel::draggedItem(const QMimeData* data) const {
    // Data without this format gives an empty array, which splits into one field and so fails the
    // check below.
    const QList<QByteArray> fields = data->data(kBranchMimeType).split(' ');
    if (fields.size() != 2 || fields[0] != QByteArray::number(QCoreApplication::applicationPid()))
        return -1;
    bool ok = false;
    const uint id = fields[1].toUInt(&ok);
    // The id is looked up at the time of asking, so a branch that moved during the drag is still
    // found at its present index.
    return ok ? m_tree.indexOfId(id) : -1;
}

// The toolkit's drop row, −1 for onto the item itself, as a place in the core: onto an item is
// after its last child.
commands::BranchPlace NodeTreeModel::dropPlace(int row, const QModelIndex& parent) const {
    const int p = parentOf(parent);
    return {p, row < 0 ? m_tree.childCount(p) : row};
}

bool NodeTreeModel::carriesBranch(const QMimeData* data) {
    return data->hasFormat(kBranchMimeType);
}

bool NodeTreeModel::carriesText(const QMimeData* data) {
    return data->hasText() && !data->text().isEmpty();
}

bool NodeTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) const {
    if (carriesBranch(data)) {
        return action == Qt::MoveAction &&
               commands::CanMoveBranchTo(m_tree, draggedItem(data), dropPlace(row, parent));
    }
    return carriesText(data) && parentOf(parent) != -2;
}

bool NodeTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    // Repeats the full test, so the signals below go out only for a place that was accepted.
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    if (carriesBranch(data))
        emit branchDropped(draggedItem(data), dropPlace(row, parent));
    else
        emit textDropped(data->text(), parentOf(parent));
    // The class does not override removeRows, so a view that tries to clear the source rows after
    // a move changes nothing.
    return true;
}

void NodeTreeModel::treeRowsAboutToBeInserted(const TreeRows& rows) {
    // Returning before begin() leaves m_pending at None, which makes treeRowsInserted skip the
    // same change.
    if (isHiddenParent(rows.parent)) return;
    begin(Pending::Insert);
    // Qt wants the last row inclusive: three rows at row 2 are announced as 2 to 4.
    beginInsertRows(indexOf(rows.parent), rows.row, rows.row + rows.count - 1);
}

void NodeTreeModel::treeRowsInserted(const TreeRows& rows) {
    if (m_pending != Pending::Insert) return;
    endInsertRows();
    // Closed before the signal goes out, so followingCore() is already false for whoever handles
    // itemsAdded.
    end();
    const int first = m_tree.child(rows.parent, rows.row);
    // The range covers whole branches: if the inserted items are 5, with 6 and 7 below it, and 8,
    // with 9 below it, the signal carries 5 and 10.
    emit itemsAdded(first, m_tree.branchEnd(m_tree.child(rows.parent, rows.row + rows.count - 1)));
}

void NodeTreeModel::treeRowsAboutToBeRemoved(const TreeRows& rows) {
    if (isHiddenParent(rows.parent)) return;
    begin(Pending::Remove);
    beginRemoveRows(indexOf(rows.parent), rows.row, rows.row + rows.count - 1);
}

void NodeTreeModel::treeRowsRemoved() {
    // This notice carries no rows, so m_pending is the sole sign of whether a removal was begun.
    if (m_pending != Pending::Remove) return;
    endRemoveRows();
    end();
}

// Whether the moved branch has items on both sides of the deepest open level, before or after
// the move: its rows then differ from what the view knows, which a move cannot tell it.
bool NodeTreeModel::movedBranchCrossesDeepestLevel(const TreeRows& from, int toParent) const {
    const int moved = m_tree.child(from.parent, from.row);
    const int end = m_tree.branchEnd(moved);
    const int shift = (toParent < 0 ? 1 : m_tree.level(toParent) + 1) - m_tree.level(moved);
    // A branch of n items reaches at most n − 1 levels below its top: most never come near.
    const int deepestPossible = m_tree.level(moved) + std::max(shift, 0) + (end - moved - 1);
    if (deepestPossible <= kDeepestOpenLevel) return false;
    int deepest = 0;
    for (int i = moved; i < end; ++i) deepest = std::max(deepest, m_tree.level(i));
    return deepest > kDeepestOpenLevel || deepest + shift > kDeepestOpenLevel;
}

void NodeTreeModel::treeRowsAboutToBeMoved(const TreeRows& from, int toParent, int toRow) {
    if (movedBranchCrossesDeepestLevel(from, toParent)) {
        begin(Pending::Reset);
        beginResetModel();
        return;
    }
    begin(Pending::Move);
    // Qt counts the target row as it was before the move: putting row 1 after row 3 of the same
    // parent means toRow 4. The value is passed on unchanged, so the tree must count the same way.
    beginMoveRows(indexOf(from.parent), from.row, from.row + from.count - 1, indexOf(toParent),
                  toRow);
}

void NodeTreeModel::treeRowsMoved(int) {
    if (m_pending == Pending::Reset) {
        // m_pending is still Reset here, so treeReset closes the operation and emits rebuilt as
        // for any other reset.
        treeReset();
        return;
    }
    if (m_pending != Pending::Move) return;
    endMoveRows();
    end();
}

void NodeTreeModel::treeAboutToBeReset() {
    begin(Pending::Reset);
    beginResetModel();
}

void NodeTreeModel::treeReset() {
    if (m_pending != Pending::Reset) return;
    endResetModel();
    end();
    emit rebuilt();
}

void NodeTreeModel::treeItemChanged(int index) {
    const QModelIndex changed = indexOf(index);
    // An item without a row yields an invalid index and is skipped.
    if (changed.isValid()) emit dataChanged(changed, changed);
}

void NodeTreeModel::treeItemExpandChanged(int index) {
    emit expandChanged(index);
}

void NodeTreeModel::treeSelectionChanged(int index) {
    // Passed on even when the item has no row; indexOf then gives an invalid index, and
    // nearestShown finds the ancestor that can stand in for it.
    emit selectionChanged(index);
}

}  // namespace tavrine::ui
