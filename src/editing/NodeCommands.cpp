#include "editing/NodeCommands.h"

#include "app/Shell.h"
#include "editing/CommandDispatcher.h"
#include "editing/CommandId.h"
#include "editing/DeleteCommands.h"
#include "editing/RemarkCommands.h"
#include "editing/SelectionDisplay.h"
#include "editing/StoreCommand.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

const std::string& folderRefusalText() {
    static const std::string text =
        text::utf8ToGbk("父夹类型的节点在有子项的情况下不能转换为其他类型。");
    return text;
}

}  // namespace

std::string creationLabel(const std::string& name) {
    return text::utf8ToGbk("新建") + quotedName(name);
}

// Keeps the invariant that only folders have children: a new node goes into a folder or the
// root, and beside any other node.
int parentForNewNodeAt(const NodeTree& tree, int item) {
    const int p = tree.isValid(item) ? item : 0;
    return tree.picture(p) == static_cast<int>(NodeKind::Folder) ? p : tree.parent(p);
}

int parentForNewNode(const NodeTree& tree) {
    return parentForNewNodeAt(tree, tree.selected());
}

void CreateNode(AppState& state, int kindNumber) {
    if (kindNumber < 1 || kindNumber > kNodeKindCount) return;
    const int kind = kindNumber - 1;
    const int p = parentForNewNode(state.tree);
    RecordFile& records = state.store.records();
    StoreCommand command(state, StoreCommand::Scope::Structure,
                         creationLabel(defaultNodeName(kind)));
    // Without a record the item would stand for nothing in the store.
    const std::optional<int> recno =
        records.addRecord({defaultNodeName(kind), std::int64_t{p}, std::int64_t{kind}});
    if (!recno) return;
    command.createsNode(*recno);
    const int d =
        state.tree.addItem(p, records.textAt(*recno, field::Name).value_or(""), kind, kind, *recno);
    saveTreeStructure(state);
    // The tree raises its about-to-expand event for this, which records the state.
    OnItemExpanding(state, p);
    // Opening the editor makes the new item the selected one, which shows it.
    state.tree.setSelected(d);
    // A node the store did not take is gone again; there is nothing to name.
    if (!command.finish()) return;
    state.ports.window.beginLabelEdit(d);
}

void ConvertNode(AppState& state, NodeKind kind) {
    const int k = static_cast<int>(kind);
    const int s = state.tree.selected();
    if (s <= 0 || k < 0 || k >= kNodeKindCount) return;
    if (state.tree.picture(s) == 0 && state.tree.hasChildren(s)) {
        setStatusText(state, 2, folderRefusalText());
        FitStatusPanels(state);
        return;
    }
    StoreCommand command(state, StoreCommand::Scope::Structure,
                         text::utf8ToGbk("将") + quotedName(state.tree.text(s)) +
                             text::utf8ToGbk("转为") + kindTerm(k));
    state.tree.setPicture(s, k, k);
    RecordFile& records = state.store.records();
    const int recno = state.tree.value(s);
    if (records.hasRecord(recno)) records.write(recno, field::Icon, std::int64_t{k});
    // Leaving and re-entering the node stores its edited text and shows the new picture.
    state.tree.setSelected(-1);
    state.tree.setSelected(s);
}

void registerNodeCommands(CommandDispatcher& commands) {
    for (int kind = 0; kind < kNodeKindCount; ++kind) {
        commands.registerCommand(createNodeCommand(kind + 1),
                                 [kind](AppState& s) { CreateNode(s, kind + 1); });
        commands.registerCommand(convertNodeCommand(kind), [kind](AppState& s) {
            ConvertNode(s, static_cast<NodeKind>(kind));
        });
    }
    commands.registerCommand(CommandId::DeleteNode, DeleteNode);
    commands.registerCommand(CommandId::EditRemark, EditRemark);
}

}  // namespace tavrine
