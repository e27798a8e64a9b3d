#include "commands/RemarkCommands.h"

#include "commands/NodeCommands.h"
#include "commands/SelectionDisplay.h"
#include "state/StoreCommand.h"
#include "text/Gbk.h"
#include "textentry/TextEntry.h"

namespace tavrine {
namespace {

std::string remarkPrompt(const std::string& itemText) {
    static const std::string open = text::utf8ToGbk("“");
    static const std::string close = text::utf8ToGbk("”的备注信息：");
    return open + itemText + close;
}

// The record of item `index`; 0 for the root, no item or a record that is gone.
int recordOf(AppState& state, int index) {
    const int recno = state.library.tree.value(index);
    return state.library.store.records().hasRecord(recno) ? recno : 0;
}

void storeExpanded(AppState& state, int index, bool expanded) {
    state.library.tree.setExpanded(index, expanded);
    const int recno = recordOf(state, index);
    if (recno == 0) return;
    // An expand state is kept, but it is no step of its own.
    StoreCommand command(state.storeSession, StoreCommand::Scope::Record);
    state.library.store.records().write(recno, field::Expanded, expanded);
}

}  // namespace

void EditRemark(AppState& state) {
    const int s = state.library.tree.selected();
    if (s <= 0) return;
    // A remark that cannot be read is not offered as empty, to be stored over the real one.
    const std::optional<std::string> remark =
        state.library.store.records().textAt(state.library.tree.value(s), field::Remark);
    if (!remark) return;
    const std::optional<std::string> edited =
        ShowTextEntry(state.ports.textEntry, *remark, remarkPrompt(state.library.tree.text(s)));
    if (!edited) return;
    // Other handlers may have moved the store while the window was open.
    const int recno = recordOf(state, s);
    if (recno == 0) return;
    StoreCommand command(state.storeSession, StoreCommand::Scope::Record,
                         text::utf8ToGbk("修改") + quotedName(state.library.tree.text(s)) +
                             text::utf8ToGbk("的备注"));
    state.library.store.records().write(recno, field::Remark, *edited);
    if (!command.finish()) return;
    state.status.tell(1, *edited);
}

void OnLabelEditEnd(AppState& state, int index, const std::optional<std::string>& editedText) {
    const int recno = recordOf(state, index);
    if (recno == 0) return;
    RecordFile& records = state.library.store.records();
    const std::string name = editedText.value_or(state.library.tree.text(index));
    {
        StoreCommand command(state.storeSession, StoreCommand::Scope::Record,
                             text::utf8ToGbk("将") +
                                 quotedName(records.textAt(recno, field::Name).value_or("")) +
                                 text::utf8ToGbk("改名为") + quotedName(name));
        command.namesNode(recno, creationLabel(name));
        records.write(recno, field::Name, name);
    }
    // Show what the store holds, so the tree and the next load agree.
    state.library.tree.setText(index, records.textAt(recno, field::Name).value_or(""));
    if (index == state.library.tree.selected()) {
        state.status.tell(0, state.library.tree.text(index));
    }
}

void OnItemExpanding(AppState& state, int index) {
    storeExpanded(state, index, true);
}

void OnItemCollapsing(AppState& state, int index) {
    storeExpanded(state, index, false);
}

}  // namespace tavrine
