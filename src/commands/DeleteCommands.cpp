#include "commands/DeleteCommands.h"

#include <algorithm>
#include <vector>

#include "commands/SelectionDisplay.h"
#include "platform/WorkBeat.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

bool ask(state::StoreSession& session, const char* utf8, platform::MessageButtons buttons) {
    const platform::MessageAnswer answer = session.messages.showMessage(
        text::utf8ToGbk(utf8), buttons, platform::MessageIcon::Question);
    return answer == platform::MessageAnswer::Ok || answer == platform::MessageAnswer::Yes;
}

void markRecordDeleted(state::StoreSession& session, int index) {
    store::RecordFile& records = session.library.store.records();
    if (records.hasRecord(session.library.tree.value(index)))
        records.markDeleted(session.library.tree.value(index));
}

// The records go in batches, few statements each; between them a branch of many thousands shows
// that the command is at work.
void markBranchDeleted(state::StoreSession& session, int index) {
    constexpr int kMarksPerBeat = 1000;
    const tree::NodeTree& tree = session.library.tree;
    store::RecordFile& records = session.library.store.records();
    const int end = tree.branchEnd(index);
    std::vector<int> recnos;
    recnos.reserve(static_cast<size_t>(std::min(end - index, kMarksPerBeat)));
    for (int first = index; first < end; first += kMarksPerBeat) {
        recnos.clear();
        for (int i = first; i < std::min(end, first + kMarksPerBeat); ++i)
            if (records.hasRecord(tree.value(i))) recnos.push_back(tree.value(i));
        records.markDeleted(recnos);
        platform::beat(static_cast<std::size_t>(first - index),
                       static_cast<std::size_t>(end - index));
    }
}

std::string deletionLabel(const state::StoreSession& session, int index) {
    return text::utf8ToGbk("删除") + state::quotedName(session.library.tree.text(index));
}

void clearAll(state::StoreSession& session) {
    if (!ask(session,
             "这是一个顶级父节点，是不允许删除的，如果继续删除操作则将清空全部子节点，您确定要这样"
             "做吗？",
             platform::MessageButtons::OkCancel)) {
        return;
    }
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                text::utf8ToGbk("清空全部节点"));
    session.library.store.records().clear();
    session.library.store.LoadTree(session.library.tree);
    // The shown node's record is gone: nothing may be written back for it.
    session.textPage.ShownRecord = 0;
    state::savePlaces(session);
    // The reload leaves nothing selected; show the root rather than the vanished node.
    session.library.tree.setSelected(0);
}

// The marks of the whole branch are one commit: a live record left under a marked one would
// have no parent at the next start.
void deleteWithBranch(state::StoreSession& session, state::StatusLine& status, int s) {
    if (!ask(session, "该节点下存在子节点，确定要删除吗？", platform::MessageButtons::YesNo))
        return;
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                deletionLabel(session, s) + text::utf8ToGbk("及其 ") +
                                    std::to_string(CountDescendants(session.library.tree, s)) +
                                    text::utf8ToGbk(" 个子节点"));
    // The shown node's record goes with the branch: nothing may be written back for it.
    session.textPage.ShownRecord = 0;
    DeleteBranch(session, s);
    OnSelectionChanged(session, status);
    state::savePlaces(session);
}

void deleteLeaf(state::StoreSession& session, int s) {
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                deletionLabel(session, s));
    // The shown node's record goes: nothing may be written back for it.
    session.textPage.ShownRecord = 0;
    markRecordDeleted(session, s);
    session.library.tree.removeItem(s);
    state::savePlaces(session);
}

}  // namespace

void DeleteNode(state::StoreSession& session, state::StatusLine& status) {
    const int s = session.library.tree.selected();
    if (s <= 0) {
        clearAll(session);
    } else if (session.library.tree.hasChildren(s)) {
        deleteWithBranch(session, status, s);
    } else {
        deleteLeaf(session, s);
    }
}

void DeleteBranch(state::StoreSession& session, int index) {
    if (!session.library.tree.isValid(index)) return;
    {
        state::StoreCommand command(session, state::StoreCommand::Scope::Structure);
        markBranchDeleted(session, index);
    }
    session.library.tree.removeItem(index);
}

bool isDescendant(const tree::NodeTree& tree, int ancestor, int item) {
    if (!tree.isValid(ancestor) || !tree.isValid(item)) return false;
    // Every ancestor comes before its descendants in pre-order, so the walk stops early.
    do {
        item = tree.parent(item);
    } while (item != ancestor && item > ancestor);
    return item == ancestor;
}

}  // namespace tavrine::commands
