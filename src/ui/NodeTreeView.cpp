#include "ui/NodeTreeView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/QtText.h"

using tavrine::toGbk;
using tavrine::toQString;

namespace {
constexpr int kIndexRole = Qt::UserRole + 1;

// Runs a change of the view from the core without echoing it back as a user action.
class Mirroring {
public:
    explicit Mirroring(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Mirroring() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};
}  // namespace

NodeTreeView::NodeTreeView(tavrine::NodeTree& tree, const std::vector<QIcon>& pictures,
                           QWidget* parent)
    : QTreeWidget(parent), m_tree(tree), m_pictures(pictures) {
    setObjectName(QStringLiteral("树型框"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_tree.setObserver(this);

    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!m_mirroring) emit selectionChangedByUser(indexOf(current));
    });
    connect(this, &QTreeWidget::itemExpanded, this, &NodeTreeView::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_mirroring) emit collapsedByUser(indexOf(item));
    });
}

void NodeTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Every way an edit ends passes here: Enter, Escape, a click elsewhere, a change of the
    // current item, and finishLabelEdit.
    const int index = m_editingIndex >= 0 ? m_editingIndex : indexOf(currentItem());
    m_editingIndex = -1;
    QTreeWidget::closeEditor(editor, hint);
    if (m_rebuilding) return;
    if (QTreeWidgetItem* item = itemAt(index)) {
        emit labelEditEnded(index, item->text(0), hint == QAbstractItemDelegate::RevertModelCache);
    }
}

void NodeTreeView::finishLabelEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
}

NodeTreeView::~NodeTreeView() {
    m_tree.setObserver(nullptr);
    deleteItems();
}

int NodeTreeView::indexOf(QTreeWidgetItem* item) const {
    return item ? item->data(0, kIndexRole).toInt() : -1;
}

QTreeWidgetItem* NodeTreeView::itemAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index] : nullptr;
}

void NodeTreeView::applyItem(QTreeWidgetItem* item, int index) const {
    item->setText(0, toQString(m_tree.text(index)));
    const int picture = m_tree.picture(index);
    if (picture >= 0 && picture < static_cast<int>(m_pictures.size())) item->setIcon(0, m_pictures[picture]);
    // An item the view never opens offers no button to open it.
    if (!opensOnScreen(index)) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

bool NodeTreeView::opensOnScreen(int index) const { return m_tree.level(index) <= kDeepestOpenLevel; }

void NodeTreeView::showExpanded(int index) {
    m_items[index]->setExpanded(m_tree.isExpanded(index) && opensOnScreen(index));
}

void NodeTreeView::onItemExpanded(QTreeWidgetItem* item) {
    const int index = indexOf(item);
    if (!opensOnScreen(index)) {
        // Opened by the toolkit itself (a double click, the key that opens a whole branch): shut
        // again before it is laid out, and nothing is reported.
        Mirroring guard(m_mirroring);
        item->setExpanded(false);
        return;
    }
    if (!m_mirroring) emit expandedByUser(index);
}

int NodeTreeView::nearestOnScreen(int index) const {
    while (m_tree.level(index) > kDeepestOpenLevel + 1) index = m_tree.parent(index);
    return index;
}

void NodeTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTreeWidgetItem* item = itemAt(nearestOnScreen(indexOf(itemFromIndex(index))));
    QTreeWidget::scrollTo(item ? indexFromItem(item) : index, hint);
}

void NodeTreeView::deleteItems() {
    // Deleting an item deletes its branch recursively, one stack frame per level, which a deep
    // enough branch overflows. Out of the view, the items are emptied from the last in pre-order
    // to the first: each one's children have then no children left.
    Mirroring guard(m_mirroring);
    const QList<QTreeWidgetItem*> topLevel = invisibleRootItem()->takeChildren();
    for (auto item = m_items.rbegin(); item != m_items.rend(); ++item) qDeleteAll((*item)->takeChildren());
    qDeleteAll(topLevel);
    m_items.clear();
}

QTreeWidgetItem* NodeTreeView::makeItem(int index) const {
    auto* item = new QTreeWidgetItem();
    item->setData(0, kIndexRole, index);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    applyItem(item, index);
    return item;
}

void NodeTreeView::treeStructureChanged() {
    Mirroring guard(m_mirroring);
    // An edit still open here belongs to an index that no longer means the same item; commands
    // finish edits before they run, so this only drops an editor the core has overtaken.
    m_editingIndex = -1;
    m_rebuilding = true;
    setUpdatesEnabled(false);
    deleteItems();
    m_items.assign(static_cast<size_t>(m_tree.count()), nullptr);
    QList<QTreeWidgetItem*> topLevel;
    for (int i = 0; i < m_tree.count(); ++i) {
        QTreeWidgetItem* item = makeItem(i);
        m_items[i] = item;
        const int parent = m_tree.parent(i);
        if (parent < 0) topLevel.append(item);
        else m_items[parent]->addChild(item);
    }
    addTopLevelItems(topLevel);
    for (int i = 0; i < m_tree.count(); ++i)
        if (m_tree.isExpanded(i)) showExpanded(i);
    revealSelected();
    setUpdatesEnabled(true);
    m_rebuilding = false;
}

void NodeTreeView::treeItemChanged(int index) {
    Mirroring guard(m_mirroring);
    if (QTreeWidgetItem* item = itemAt(index)) applyItem(item, index);
}

void NodeTreeView::treeItemExpandChanged(int index) {
    Mirroring guard(m_mirroring);
    if (itemAt(index)) showExpanded(index);
}

void NodeTreeView::treeSelectionChanged(int) {
    Mirroring guard(m_mirroring);
    revealSelected();
}

void NodeTreeView::revealSelected() {
    QTreeWidgetItem* item = itemAt(m_tree.selected());
    if (!item) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentItem(item);
    scrollToItem(item);  // opens collapsed ancestors, so the selection is always visible
}

void NodeTreeView::setLabelEditAllowed(bool allowed) {
    setEditTriggers(allowed ? (QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked)
                            : QAbstractItemView::NoEditTriggers);
}

void NodeTreeView::beginLabelEdit(int index) {
    QTreeWidgetItem* item = itemAt(index);
    if (!item) return;
    setFocus();
    m_editingIndex = index;
    editItem(item, 0);
}

void NodeTreeView::keyPressEvent(QKeyEvent* event) {
    if (state() == QAbstractItemView::EditingState) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    bool handled = false;
    emit keyPressed(event, &handled);
    // A shortcut has done its work; passing it on would let the tree act on the changed items
    // (move the selection again, start a search on a digit).
    if (!handled) QTreeWidget::keyPressEvent(event);
}

void NodeTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (QTreeWidgetItem* item = QTreeWidget::itemAt(event->position().toPoint())) setCurrentItem(item);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightButtonReleased();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void NodeTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = QTreeWidget::itemAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    if (item && event->button() == Qt::LeftButton) emit itemDoubleClickedAt(indexOf(item));
}
