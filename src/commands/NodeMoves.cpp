#include "commands/NodeMoves.h"

#include <span>

#include "state/CommandDispatcher.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

// Clears the selection before the selected branch moves. The selection handler writes the text
// page into ShownRecord, the moved node's own record, and the branch then moves without raising
// selection events against a view that has not yet seen the move.
void releaseSelection(tree::NodeTree& tree) {
    tree.setSelected(-1);
}

// A move of item `index` as one step named `verbUtf8` and the node.
state::StoreCommand moveCommand(state::StoreSession& session, const char* verbUtf8, int index) {
    return state::StoreCommand(
        session, state::StoreCommand::Scope::Structure,
        text::utf8ToGbk(verbUtf8) + state::quotedName(session.library.tree.text(index)));
}

// A move of the selected node.
state::StoreCommand moveCommand(state::StoreSession& session, const char* verbUtf8) {
    return moveCommand(session, verbUtf8, session.library.tree.selected());
}

// Selects the moved node, which shows it (after writing the text page back), and stores the new
// structure.
void finishMove(state::StoreSession& session, int result) {
    session.library.tree.setSelected(result);
    state::savePlaces(session);
}

// Moves the branch of `index` to child `row` of `parentIndex`, counted once it has left; returns
// its new index.
int relocateBranch(state::StoreSession& session, int index, int parentIndex, int row) {
    releaseSelection(session.library.tree);
    return session.library.tree.moveBranch(index, parentIndex, row);
}

// A move that ends under `parent` makes it a folder, so that only folders have children.
void finishMoveInto(state::StoreSession& session, int result) {
    MarkAsFolder(session, session.library.tree.parent(result));
    finishMove(session, result);
}

// Appends the selected branch as the last child of `parentIndex` (−1: the top level).
int reattachSelected(state::StoreSession& session, int selected, int parentIndex) {
    return relocateBranch(session, selected, parentIndex,
                          session.library.tree.childCount(parentIndex));
}

}  // namespace

int FindSibling(const tree::NodeTree& tree, int index, SiblingDirection direction) {
    if (!tree.isValid(index) || tree.count() == 1) return -1;
    const int lvl = tree.level(index);
    if (direction == SiblingDirection::Next) {
        // The item after the branch is the next sibling when it is on the same level.
        const int after = tree.branchEnd(index);
        return tree.level(after) == lvl ? after : -1;
    }
    for (int n = index - 1; n >= 0; --n) {
        const int m = tree.level(n);
        if (m < lvl) return -1;
        if (m == lvl) return n;
    }
    return 0;
}

void MarkAsFolder(state::StoreSession& session, int index) {
    if (!session.library.tree.isValid(index)) return;
    session.library.tree.setPicture(index, 0, 0);
    const int recno = session.library.tree.value(index);
    store::RecordFile& records = session.library.store.records();
    if (records.hasRecord(recno)) records.write(recno, store::field::Icon, std::int64_t{0});
}

void MoveNodeDown(state::StoreSession& session) {
    tree::NodeTree& tree = session.library.tree;
    const int s = tree.selected();
    if (s <= 0) return;
    state::StoreCommand command = moveCommand(session, "下移");
    const bool hasNext = FindSibling(tree, s, SiblingDirection::Next) != -1;
    finishMove(session, hasNext ? relocateBranch(session, s, tree.parent(s), tree.row(s) + 1) : s);
}

void MoveNodeUp(state::StoreSession& session) {
    tree::NodeTree& tree = session.library.tree;
    const int s = tree.selected();
    if (s <= 1) return;
    state::StoreCommand command = moveCommand(session, "上移");
    // A top-level node finds the root as its previous sibling; the root must stay first.
    const bool hasPrevious = FindSibling(tree, s, SiblingDirection::Previous) > 0;
    finishMove(session,
               hasPrevious ? relocateBranch(session, s, tree.parent(s), tree.row(s) - 1) : s);
}

void MoveNodeRight(state::StoreSession& session) {
    tree::NodeTree& tree = session.library.tree;
    const int s = tree.selected();
    if (s <= 0) return;
    state::StoreCommand command = moveCommand(session, "右移");
    const int t = FindSibling(tree, s, SiblingDirection::Previous);
    // Appended as the last child of its previous sibling, the branch lands where it was.
    finishMoveInto(session, t == -1 ? s : reattachSelected(session, s, t));
}

void MoveNodeLeft(state::StoreSession& session) {
    tree::NodeTree& tree = session.library.tree;
    const int s = tree.selected();
    const int g = tree.parent(tree.parent(s));
    if (g <= 0) return;
    state::StoreCommand command = moveCommand(session, "左移");
    finishMoveInto(session, reattachSelected(session, s, tree.parent(g)));
}

bool CanMoveBranchTo(const tree::NodeTree& tree, int index, BranchPlace place) {
    if (index <= 0 || !tree.isValid(index) || !tree.isValid(place.parent)) return false;
    const bool intoOwnBranch = place.parent >= index && place.parent < tree.branchEnd(index);
    return !intoOwnBranch && place.row >= 0 && place.row <= tree.childCount(place.parent);
}

void MoveBranchTo(state::StoreSession& session, int index, BranchPlace place) {
    tree::NodeTree& tree = session.library.tree;
    if (!CanMoveBranchTo(tree, index, place)) return;
    // The tree counts the new row among the children that stay once the branch has left.
    const bool sameParent = place.parent == tree.parent(index);
    const int row = sameParent && place.row > tree.row(index) ? place.row - 1 : place.row;
    if (sameParent && row == tree.row(index)) return;
    state::StoreCommand command = moveCommand(session, "移动", index);
    finishMoveInto(session, relocateBranch(session, index, place.parent, row));
}

}  // namespace tavrine::commands
