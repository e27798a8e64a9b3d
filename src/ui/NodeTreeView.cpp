#include "ui/NodeTreeView.h"

#include <algorithm>
#include <iterator>

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include "commands/CommandTable.h"
#include "ui/CommandWidgets.h"
#include "ui/NodeTreeModel.h"
#include "ui/QtText.h"

namespace tavrine::ui {

namespace {
// Runs a change of the view from the core without echoing it back as a user action.
class Mirroring {
  public:
    explicit Mirroring(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Mirroring() { m_flag = m_old; }

  private:
    bool& m_flag;
    bool m_old;
};

// The editor's own editing keys stay its own: Ctrl+V pastes into the name, not over the code.
bool isTextEditingKey(const QKeyEvent* event) {
    static constexpr QKeySequence::StandardKey editingKeys[] = {
        QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
    };
    return std::any_of(std::begin(editingKeys), std::end(editingKeys),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}
}  // namespace

static_assert(NodeTreeView::kDeepestOpenLevel == NodeTreeModel::kDeepestOpenLevel);

NodeTreeView::NodeTreeView(tree::NodeTree& tree, const std::vector<QIcon>& pictures,
                           QWidget* parent)
    : QTreeView(parent), m_tree(tree), m_model(new NodeTreeModel(tree, pictures, this)) {
    setObjectName(QStringLiteral("树型框"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setModel(m_model);
    // Branches are dragged to move them. The toolkit's own opening during a drag toggles any
    // item it rests on, closing open folders and marking leaves open; restingOn opens closed
    // folders only.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setAutoExpandDelay(-1);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (reportsUser()) emit selectionChangedByUser(m_model->treeIndexOf(current));
            });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (reportsUser()) emit expandedByUser(m_model->treeIndexOf(index));
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (reportsUser()) emit collapsedByUser(m_model->treeIndexOf(index));
    });
    connect(m_model, &NodeTreeModel::expandChanged, this, &NodeTreeView::showExpanded);
    connect(m_model, &NodeTreeModel::selectionChanged, this, &NodeTreeView::revealSelected);
    connect(m_model, &NodeTreeModel::itemsAdded, this, &NodeTreeView::showAddedItems);
    connect(m_model, &NodeTreeModel::rebuilt, this, &NodeTreeView::showWholeTree);
    showWholeTree();
}

NodeTreeView::~NodeTreeView() {
    // The model leaves the core tree before the view goes, so no notice reaches a half-gone view.
    delete m_model;
}

bool NodeTreeView::reportsUser() const {
    return !m_mirroring && !m_model->followingCore();
}

int NodeTreeView::treeIndexAt(const QPoint& point) const {
    return m_model->treeIndexOf(QTreeView::indexAt(point));
}

QRect NodeTreeView::selectedItemOnScreen() {
    const QModelIndex current = currentIndex();
    if (current.isValid()) scrollTo(current);
    const QRect item = current.isValid() ? visualRect(current) : QRect();
    const QRect shown = item.intersected(viewport()->rect());
    const QRect place = shown.isEmpty() ? QRect() : shown;
    return QRect(viewport()->mapToGlobal(place.topLeft()), place.size());
}

bool NodeTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTreeView::edit(index, trigger, event);
    if (editing) {
        m_editing = index;
        // Installed after the delegate's own filter, so it sees the keys first.
        if (QWidget* editor = indexWidget(index)) editor->installEventFilter(this);
    }
    return editing;
}

bool NodeTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == indexWidget(m_editing) &&
        takeCommandKeyFromEditor(static_cast<QKeyEvent*>(event)))
        return true;
    return QTreeView::eventFilter(watched, event);
}

// A command key typed while a name is edited would otherwise go into the name as text: the name
// is stored as Enter stores it, and the key then reaches the tree as if no editor had been open.
bool NodeTreeView::takeCommandKeyFromEditor(QKeyEvent* event) {
    if (isTextEditingKey(event)) return false;
    if (!commands::commandForEditorKey(coreKey(event), coreModifiers(event))) return false;
    finishLabelEdit();
    keyPressEvent(event);
    return true;
}

void NodeTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Every way an edit ends passes here: Enter, Escape, a click elsewhere, a change of the
    // current item, and finishLabelEdit.
    const int index = m_model->treeIndexOf(m_editing);
    const std::optional<QString> typed = m_model->takeEditedText();
    m_editing = QPersistentModelIndex();
    QTreeView::closeEditor(editor, hint);
    if (index < 0 || !reportsUser()) return;
    emit labelEditEnded(index, typed.value_or(toQString(m_tree.text(index))),
                        hint == QAbstractItemDelegate::RevertModelCache);
}

// The toolkit forgets that it is editing when rows go elsewhere; the editor itself tells.
void NodeTreeView::finishLabelEdit() {
    if (QWidget* editor = indexWidget(m_editing)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
}

void NodeTreeView::showExpanded(int index) {
    if (!m_model->isShown(index)) return;
    Mirroring guard(m_mirroring);
    setExpanded(m_model->indexOf(index), m_tree.isExpanded(index) && m_model->opensOnScreen(index));
}

// Items that come with a branch (a move's, an undo's) may come expanded.
void NodeTreeView::showAddedItems(int first, int end) {
    Mirroring guard(m_mirroring);
    for (int i = first; i < end; ++i)
        if (m_tree.isExpanded(i) && m_model->opensOnScreen(i))
            setExpanded(m_model->indexOf(i), true);
}

void NodeTreeView::showWholeTree() {
    Mirroring guard(m_mirroring);
    // Laid out once after the expand states below, not once for each.
    scheduleDelayedItemsLayout();
    showAddedItems(0, m_tree.count());
    revealSelected();
}

void NodeTreeView::revealSelected() {
    Mirroring guard(m_mirroring);
    const int selected = m_tree.selected();
    if (!m_model->isShown(selected)) {
        setCurrentIndex(QModelIndex());
        clearSelection();
        // A selection below the deepest open level is shown by its nearest item on screen.
        const int nearest = m_model->nearestShown(selected);
        if (nearest >= 0) scrollTo(m_model->indexOf(nearest));
        return;
    }
    const QModelIndex index = m_model->indexOf(selected);
    setCurrentIndex(index);
    scrollTo(index);  // opens collapsed ancestors, so the selection is always visible
}

void NodeTreeView::setLabelEditAllowed(bool allowed) {
    setEditTriggers(allowed
                        ? (QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked)
                        : QAbstractItemView::NoEditTriggers);
}

void NodeTreeView::beginLabelEdit(int index) {
    const QModelIndex item = m_model->indexOf(index);
    if (!item.isValid()) return;
    setFocus();
    edit(item);
}

void NodeTreeView::keyPressEvent(QKeyEvent* event) {
    if (state() == QAbstractItemView::EditingState) {
        QTreeView::keyPressEvent(event);
        return;
    }
    bool handled = false;
    emit keyPressed(event, &handled);
    // A shortcut has done its work; passing it on would let the tree act on the changed items
    // (move the selection again, start a search on a digit).
    if (!handled) QTreeView::keyPressEvent(event);
}

// Where the system turns the menu key and Shift+F10 into a menu request of its own (Windows), the
// request comes here instead of the key, and opens the tree's menu as the key does. The mouse's
// request is left alone: the right button's release opens the menu at the pointer.
void NodeTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    bool handled = false;
    emit keyPressed(&menuKey, &handled);
}

void NodeTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QModelIndex item = QTreeView::indexAt(event->position().toPoint());
        if (item.isValid()) setCurrentIndex(item);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightButtonReleased();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void NodeTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int item = treeIndexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (item >= 0 && event->button() == Qt::LeftButton) emit itemDoubleClickedAt(item);
}

// Text from elsewhere is only ever taken as a copy: a move would let its source, another program
// or the text page, delete what it gave. A source that offers no copy is refused.
void NodeTreeView::takeTextAsCopy(QDropEvent* event) {
    if (!event->isAccepted() || NodeTreeModel::carriesBranch(event->mimeData())) return;
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// A drag that rests on a closed folder for a moment opens it, so that a branch can be dropped
// deep down; the opening is the user's, as a click on its button would be.
void NodeTreeView::restingOn(const QModelIndex& item) {
    if (item == m_restingOn) return;
    m_restingOn = item;
    m_restTimer.stop();
    if (item.isValid() && !isExpanded(item) && model()->hasChildren(item))
        m_restTimer.start(kOpenAfterRestMs, this);
}

void NodeTreeView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_restTimer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    m_restTimer.stop();
    if (m_restingOn.isValid()) expand(m_restingOn);
}

void NodeTreeView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);
    takeTextAsCopy(event);
    // Only where the drag could land: resting on the dragged branch itself opens nothing.
    restingOn(event->isAccepted() ? indexAt(event->position().toPoint()) : QModelIndex());
}

void NodeTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    restingOn({});
    QTreeView::dragLeaveEvent(event);
}

void NodeTreeView::dropEvent(QDropEvent* event) {
    restingOn({});
    // Refused before the model sees it, so a text that may only be moved adds no node.
    if (!NodeTreeModel::carriesBranch(event->mimeData()) &&
        !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    QTreeView::dropEvent(event);
    takeTextAsCopy(event);
}

}  // namespace tavrine::ui
