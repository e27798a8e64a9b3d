#pragma once

#include <QTreeWidget>

#include <vector>

#include "store/NodeTree.h"

class QIcon;

// The tree view "树型框": a mirror of the core's NodeTree. Structural changes rebuild the items;
// what the user does is reported by pre-order index through the signals, never acted on here.
// The toolkit lays out each open level on the stack, so the view opens items no deeper than
// kDeepestOpenLevel: deeper expanded items stay closed on screen, a selection below them is shown
// by its nearest item on screen, and the navigation commands still reach it.
class NodeTreeView : public QTreeWidget, public tavrine::NodeTreeObserver {
    Q_OBJECT
public:
    static constexpr int kDeepestOpenLevel = 999;

    NodeTreeView(tavrine::NodeTree& tree, const std::vector<QIcon>& pictures, QWidget* parent);
    ~NodeTreeView() override;

    void setLabelEditAllowed(bool allowed);
    void beginLabelEdit(int index);
    // Ends an open in-place edit as Enter would, so a command never overtakes the typed name.
    void finishLabelEdit();
    int indexOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemAt(int index) const;

    void treeStructureChanged() override;
    void treeItemChanged(int index) override;
    void treeItemExpandChanged(int index) override;
    void treeSelectionChanged(int index) override;

    // Scrolls to `index`, or to its nearest ancestor on screen when it lies deeper than the view
    // opens; never opens more levels than that.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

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
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* makeItem(int index) const;
    void applyItem(QTreeWidgetItem* item, int index) const;
    bool opensOnScreen(int index) const;
    void showExpanded(int index);
    void onItemExpanded(QTreeWidgetItem* item);
    int nearestOnScreen(int index) const;
    void deleteItems();
    void revealSelected();

    tavrine::NodeTree& m_tree;
    const std::vector<QIcon>& m_pictures;
    std::vector<QTreeWidgetItem*> m_items;  // by pre-order index
    bool m_mirroring = false;                // true while the view follows the core
    bool m_rebuilding = false;               // true while the items are made anew
    int m_editingIndex = -1;
};
