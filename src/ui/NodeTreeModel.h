#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <optional>
#include <vector>

#include "commands/NodeMoves.h"
#include "tree/NodeTree.h"

namespace tavrine::ui {

// The core's NodeTree as a Qt item model: one column, each core item a row under its parent, the
// text and the picture of the item; no object per item. A model index names its row and its
// parent's stable id, so indexes the view keeps (the expanded items, the current item, an open
// editor) stay right whatever moves elsewhere. The core's change notices become the model's
// insert, remove, move and reset signals, so the view keeps its scroll position, its open
// branches and an open editor.
//
// The toolkit lays out each open level on the stack, so items deeper than kDeepestOpenLevel have
// no rows: they show without a button to open them, and what lies below them is not in the model.
class NodeTreeModel : public QAbstractItemModel, public tree::NodeTreeObserver {
    Q_OBJECT
  public:
    static constexpr int kDeepestOpenLevel = 999;

    // Whether a drag carries a branch of the tree rather than text.
    static bool carriesBranch(const QMimeData* data);

    NodeTreeModel(tree::NodeTree& tree, const std::vector<QIcon>& pictures, QObject* parent);
    ~NodeTreeModel() override;

    // The model index of tree item `index`; invalid for −1, an index that names no item and an
    // item below the deepest open level.
    QModelIndex indexOf(int index) const;
    // The tree index of a model index; −1 for an invalid one.
    int treeIndexOf(const QModelIndex& index) const;
    // Whether item `index` may be opened on screen, and whether it is in the model at all.
    bool opensOnScreen(int index) const;
    bool isShown(int index) const;
    // The nearest item that is in the model: `index` itself or its nearest ancestor that is.
    int nearestShown(int index) const;
    // True while the model passes on a change of the core, whose own notices follow.
    bool followingCore() const { return m_following; }
    // The text an edit gave the item last, once; nothing when no edit was committed since.
    std::optional<QString> takeEditedText() { return std::exchange(m_editedText, std::nullopt); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit in place keeps the typed text for the view to report; the core decides the name.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Dragging: an item other than the root is dragged with its branch, as a move; text from
    // another program is dropped as a copy. The core decides which places take a branch; a drop
    // is only reported, through branchDropped and textDropped, and the core makes it.
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override {
        return Qt::MoveAction | Qt::CopyAction;
    }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void treeRowsAboutToBeInserted(const tree::TreeRows& rows) override;
    void treeRowsInserted(const tree::TreeRows& rows) override;
    void treeRowsAboutToBeRemoved(const tree::TreeRows& rows) override;
    void treeRowsRemoved() override;
    void treeRowsAboutToBeMoved(const tree::TreeRows& from, int toParent, int toRow) override;
    void treeRowsMoved(int movedTo) override;
    void treeAboutToBeReset() override;
    void treeReset() override;
    void treeItemChanged(int index) override;
    void treeItemExpandChanged(int index) override;
    void treeSelectionChanged(int index) override;

  signals:
    // Items [first, end) were added to the model; some may be expanded in the core.
    void itemsAdded(int first, int end);
    // The model was rebuilt from the core.
    void rebuilt();
    void expandChanged(int index);
    void selectionChanged(int index);
    // Item `index` with its branch was dropped at `place`; `text` was dropped at item `target`
    // (−1: below every item).
    void branchDropped(int index, commands::BranchPlace place);
    void textDropped(const QString& text, int target);

  private:
    // What a structural notice began, so its end closes the same.
    enum class Pending { None, Insert, Remove, Move, Reset };

    int parentOf(const QModelIndex& parent) const;
    bool isHiddenParent(int index) const { return index >= 0 && !opensOnScreen(index); }
    bool movedBranchCrossesDeepestLevel(const tree::TreeRows& from, int toParent) const;
    int draggedItem(const QMimeData* data) const;
    commands::BranchPlace dropPlace(int row, const QModelIndex& parent) const;
    static bool carriesText(const QMimeData* data);

    void begin(Pending pending) {
        m_pending = pending;
        m_following = true;
    }
    void end() {
        m_pending = Pending::None;
        m_following = false;
    }

    tree::NodeTree& m_tree;
    const std::vector<QIcon>& m_pictures;
    Pending m_pending = Pending::None;
    bool m_following = false;
    std::optional<QString> m_editedText;
};

}  // namespace tavrine::ui
