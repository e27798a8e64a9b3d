#pragma once

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <vector>

#include "tree/NodeTree.h"

class QIcon;

namespace tavrine::ui {

class NodeTreeModel;

// The tree view "树型框" over the core's NodeTree, through NodeTreeModel. It shows the core's
// expand states and selection; what the user does is reported by pre-order index through the
// signals, never acted on here. Items deeper than kDeepestOpenLevel stay closed on screen, a
// selection below them is shown by its nearest item on screen, and the navigation commands still
// reach it.
class NodeTreeView : public QTreeView {
    Q_OBJECT
  public:
    static constexpr int kDeepestOpenLevel = 999;

    NodeTreeView(tree::NodeTree& tree, const std::vector<QIcon>& pictures, QWidget* parent);
    ~NodeTreeView() override;

    using QTreeView::edit;
    NodeTreeModel& nodeModel() const { return *m_model; }
    void setLabelEditAllowed(bool allowed);
    void beginLabelEdit(int index);
    // Ends an open in-place edit as Enter would, so a command never overtakes the typed name.
    void finishLabelEdit();
    // The tree index of the item at a point of the viewport, −1 for none.
    int treeIndexAt(const QPoint& point) const;
    // The selected item's picture and text on the screen, scrolled into view first; an empty
    // rectangle at the viewport's top left corner when no item is selected or shown.
    QRect selectedItemOnScreen();

  signals:
    void selectionChangedByUser(int index);
    void expandedByUser(int index);
    void collapsedByUser(int index);
    // The in-place edit of item `index` ended; `cancelled` when the user pressed Escape.
    void labelEditEnded(int index, const QString& text, bool cancelled);
    // A key went down; `handled` tells the view whether the key was one of the system's
    // shortcuts, which then goes no further.
    void keyPressed(QKeyEvent* event, bool* handled);
    void rightButtonReleased();
    void itemDoubleClickedAt(int index);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    bool reportsUser() const;
    bool takeCommandKeyFromEditor(QKeyEvent* event);
    static void takeTextAsCopy(QDropEvent* event);
    void restingOn(const QModelIndex& item);
    void showExpanded(int index);
    void showAddedItems(int first, int end);
    void showWholeTree();
    void revealSelected();

    tree::NodeTree& m_tree;
    NodeTreeModel* m_model;
    QPersistentModelIndex m_editing;  // the item of the open in-place editor
    bool m_mirroring = false;         // true while the view follows the core
    static constexpr int kOpenAfterRestMs = 800;
    QPersistentModelIndex m_restingOn;  // the item a drag rests on
    QBasicTimer m_restTimer;
};

}  // namespace tavrine::ui
