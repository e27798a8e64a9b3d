#include "commands/NodeCommands.h"

#include "commands/DeleteCommands.h"
#include "commands/RemarkCommands.h"
#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "state/StoreCommand.h"
#include "state/StructureSave.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

const std::string& folderRefusalText() {
    static const std::string text =
        text::utf8ToGbk("父夹类型的节点在有子项的情况下不能转换为其他类型。");
    return text;
}

}  // namespace

std::string creationLabel(const std::string& name) {
    return text::utf8ToGbk("新建") + state::quotedName(name);
}

void CreateNode(state::StoreSession& session, int kindNumber) {
    if (kindNumber < 1 || kindNumber > store::kNodeKindCount) return;
    const int kind = kindNumber - 1;
    const int p = nodes::parentForNewNode(session.library.tree);
    store::RecordFile& records = session.library.store.records();
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                creationLabel(store::defaultNodeName(kind)));
    // Without a record the item would stand for nothing in the store.
    const std::optional<int> recno =
        records.addRecord({store::defaultNodeName(kind), std::int64_t{p}, std::int64_t{kind}});
    if (!recno) return;
    command.createsNode(*recno);
    const int d = session.library.tree.addItem(
        p, records.textAt(*recno, store::field::Name).value_or(""), kind, kind, *recno);
    state::savePlaces(session);
    // The tree raises its about-to-expand event for this, which records the state.
    OnItemExpanding(session, p);
    // Opening the editor makes the new item the selected one, which shows it.
    session.library.tree.setSelected(d);
    // A node the store did not take is gone again; there is nothing to name.
    if (!command.finish()) return;
    session.window.beginLabelEdit(d);
}

void ConvertNode(state::StoreSession& session, state::StatusLine& status, store::NodeKind kind) {
    const int k = static_cast<int>(kind);
    const int s = session.library.tree.selected();
    if (s <= 0 || k < 0 || k >= store::kNodeKindCount) return;
    if (session.library.tree.picture(s) == 0 && session.library.tree.hasChildren(s)) {
        status.tell(2, folderRefusalText());
        return;
    }
    state::StoreCommand command(session, state::StoreCommand::Scope::Structure,
                                text::utf8ToGbk("将") +
                                    state::quotedName(session.library.tree.text(s)) +
                                    text::utf8ToGbk("转为") + store::kindTerm(k));
    session.library.tree.setPicture(s, k, k);
    store::RecordFile& records = session.library.store.records();
    const int recno = session.library.tree.value(s);
    if (records.hasRecord(recno)) records.write(recno, store::field::Icon, std::int64_t{k});
    // Leaving and re-entering the node stores its edited text and shows the new picture.
    session.library.tree.setSelected(-1);
    session.library.tree.setSelected(s);
}

}  // namespace tavrine::commands
