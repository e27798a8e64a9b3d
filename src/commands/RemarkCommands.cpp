#include "commands/RemarkCommands.h"

#include "commands/NodeCommands.h"
#include "commands/SelectionDisplay.h"
#include "state/StoreCommand.h"
#include "text/Gbk.h"
#include "textentry/TextEntry.h"

namespace tavrine::commands {
namespace {

std::string remarkPrompt(const std::string& itemText) {
    static const std::string open = text::utf8ToGbk("“");
    static const std::string close = text::utf8ToGbk("”的备注信息：");
    return open + itemText + close;
}

// The record of item `index`; 0 for the root, no item or a record that is gone.
int recordOf(state::StoreSession& session, int index) {
    const int recno = session.library.tree.value(index);
    return session.library.store.records().hasRecord(recno) ? recno : 0;
}

void storeExpanded(state::StoreSession& session, int index, bool expanded) {
    session.library.tree.setExpanded(index, expanded);
    const int recno = recordOf(session, index);
    if (recno == 0) return;
    // An expand state is kept, but it is no step of its own.
    state::StoreCommand command(session, state::StoreCommand::Scope::Record);
    session.library.store.records().write(recno, store::field::Expanded, expanded);
}

}  // namespace

void EditRemark(state::StoreSession& session, state::StatusLine& status,
                textentry::TextEntryPort& textEntry) {
    const int s = session.library.tree.selected();
    if (s <= 0) return;
    // A remark that cannot be read is not offered as empty, to be stored over the real one.
    const std::optional<std::string> remark =
        session.library.store.records().textAt(session.library.tree.value(s), store::field::Remark);
    if (!remark) return;
    const std::optional<std::string> edited =
        textentry::ShowTextEntry(textEntry, *remark, remarkPrompt(session.library.tree.text(s)));
    if (!edited) return;
    // Other handlers may have moved the store while the window was open.
    const int recno = recordOf(session, s);
    if (recno == 0) return;
    state::StoreCommand command(session, state::StoreCommand::Scope::Record,
                                text::utf8ToGbk("修改") +
                                    state::quotedName(session.library.tree.text(s)) +
                                    text::utf8ToGbk("的备注"));
    session.library.store.records().write(recno, store::field::Remark, *edited);
    if (!command.finish()) return;
    status.tell(1, *edited);
}

void OnLabelEditEnd(state::StoreSession& session, state::StatusLine& status, int index,
                    const std::optional<std::string>& editedText) {
    const int recno = recordOf(session, index);
    if (recno == 0) return;
    store::RecordFile& records = session.library.store.records();
    const std::string name = editedText.value_or(session.library.tree.text(index));
    {
        state::StoreCommand command(
            session, state::StoreCommand::Scope::Record,
            text::utf8ToGbk("将") +
                state::quotedName(records.textAt(recno, store::field::Name).value_or("")) +
                text::utf8ToGbk("改名为") + state::quotedName(name));
        command.namesNode(recno, creationLabel(name));
        records.write(recno, store::field::Name, name);
    }
    // Show what the store holds, so the tree and the next load agree.
    session.library.tree.setText(index, records.textAt(recno, store::field::Name).value_or(""));
    if (index == session.library.tree.selected()) {
        status.tell(0, session.library.tree.text(index));
    }
}

void OnItemExpanding(state::StoreSession& session, int index) {
    storeExpanded(session, index, true);
}

void OnItemCollapsing(state::StoreSession& session, int index) {
    storeExpanded(session, index, false);
}

}  // namespace tavrine::commands
