#include "commands/DeleteCommands.h"

#include "commands/SelectionDisplay.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

bool ask(AppState& state, const char* utf8, MessageButtons buttons) {
    const MessageAnswer answer =
        state.ports.messages.showMessage(text::utf8ToGbk(utf8), buttons, MessageIcon::Question);
    return answer == MessageAnswer::Ok || answer == MessageAnswer::Yes;
}

void markRecordDeleted(AppState& state, int index) {
    RecordFile& records = state.library.store.records();
    if (records.hasRecord(state.library.tree.value(index))) records.markDeleted(state.library.tree.value(index));
}

std::string deletionLabel(const AppState& state, int index) {
    return text::utf8ToGbk("删除") + quotedName(state.library.tree.text(index));
}

void clearAll(AppState& state) {
    if (!ask(state,
             "这是一个顶级父节点，是不允许删除的，如果继续删除操作则将清空全部子节点，您确定要这样"
             "做吗？",
             MessageButtons::OkCancel)) {
        return;
    }
    StoreCommand command(state.storeSession, StoreCommand::Scope::Structure, text::utf8ToGbk("清空全部节点"));
    state.library.store.records().clear();
    state.library.store.LoadTree(state.library.tree);
    // The shown node's record is gone: nothing may be written back for it.
    state.textPage.ShownRecord = 0;
    saveTreeStructure(state.storeSession);
    // The reload leaves nothing selected; show the root rather than the vanished node.
    state.library.tree.setSelected(0);
}

// The marks and the renumbering that moves the marked records behind the live ones are one
// commit: on their own, the marks would be purged at the next start under parent indices that
// still count the purged records.
void deleteWithBranch(AppState& state, int s) {
    if (!ask(state, "该节点下存在子节点，确定要删除吗？", MessageButtons::YesNo)) return;
    StoreCommand command(state.storeSession, StoreCommand::Scope::Structure,
                         deletionLabel(state, s) + text::utf8ToGbk("及其 ") +
                             std::to_string(CountDescendants(state.library.tree, s)) +
                             text::utf8ToGbk(" 个子节点"));
    // The shown node's record goes with the branch: nothing may be written back for it.
    state.textPage.ShownRecord = 0;
    DeleteBranch(state, s);
    OnSelectionChanged(state);
    saveTreeStructure(state.storeSession);
}

void deleteLeaf(AppState& state, int s) {
    StoreCommand command(state.storeSession, StoreCommand::Scope::Structure, deletionLabel(state, s));
    // The shown node's record goes: nothing may be written back for it.
    state.textPage.ShownRecord = 0;
    markRecordDeleted(state, s);
    state.library.tree.removeItem(s);
    saveTreeStructure(state.storeSession);
}

}  // namespace

void DeleteNode(AppState& state) {
    const int s = state.library.tree.selected();
    if (s <= 0) {
        clearAll(state);
    } else if (state.library.tree.hasChildren(s)) {
        deleteWithBranch(state, s);
    } else {
        deleteLeaf(state, s);
    }
}

void DeleteBranch(AppState& state, int index) {
    if (!state.library.tree.isValid(index)) return;
    {
        StoreCommand command(state.storeSession, StoreCommand::Scope::Structure);
        for (int i = index + 1;
             i < state.library.tree.count() && isDescendant(state.library.tree, index, i); ++i) {
            markRecordDeleted(state, i);
        }
        markRecordDeleted(state, index);
    }
    state.library.tree.removeItem(index);
}

bool isDescendant(const NodeTree& tree, int ancestor, int item) {
    if (!tree.isValid(ancestor) || !tree.isValid(item)) return false;
    // Every ancestor comes before its descendants in pre-order, so the walk stops early.
    do {
        item = tree.parent(item);
    } while (item != ancestor && item > ancestor);
    return item == ancestor;
}

}  // namespace tavrine
