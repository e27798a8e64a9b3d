#include "commands/UndoCommands.h"

#include <unordered_map>

#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/StoreCommand.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

enum class Direction { Back, Forward };

// The record numbers held outside the tree name records by number, which the step changes; the
// stable ids carry them across.
class RecordNumberKeeper {
  public:
    explicit RecordNumberKeeper(const state::StoreSession& session) {
        const store::RecordFile& records = session.library.store.records();
        for (int j = 0; j < session.clipArea.count(); ++j)
            m_clipIds.push_back(records.idOf(session.clipArea.entry(j).value));
    }
    void restore(state::StoreSession& session) const {
        std::unordered_map<std::int64_t, int> recnos;
        for (std::int64_t id : m_clipIds) recnos.emplace(id, 0);
        const store::RecordFile& records = session.library.store.records();
        for (int k = 1; k <= records.recordCount() && !recnos.empty(); ++k) {
            if (const auto it = recnos.find(records.idOf(k)); it != recnos.end()) it->second = k;
        }
        recnos[0] = 0;
        std::size_t j = 0;
        session.clipArea.remapValues([&](int) { return recnos[m_clipIds[j++]]; });
    }

  private:
    std::vector<std::int64_t> m_clipIds;
};

// The tree index of the node of record id `id`; the root for 0 or a record that is no node.
int indexOfRecord(const state::StoreSession& session, std::int64_t id) {
    const int recno = id != 0 ? session.library.store.records().recnoOf(id) : 0;
    for (int i = 1; recno != 0 && i < session.library.tree.count(); ++i)
        if (session.library.tree.value(i) == recno) return i;
    return 0;
}

void step(state::StoreSession& session, state::StatusLine& status, Direction direction) {
    const bool back = direction == Direction::Back;
    writeBackShownText(session);
    const state::UndoStep* step = back ? session.history.undoable() : session.history.redoable();
    if (!step) {
        status.tell(2, text::utf8ToGbk(back ? "没有可撤销的操作。" : "没有可重做的操作。"));
        return;
    }
    const RecordNumberKeeper keeper(session);
    if (!session.library.store.records().applyChanges(step->changes, back)) {
        state::reportStoreNotWritten(session);
        return;
    }
    // What the end needs of the step: its change sets can be large.
    const std::string label = step->label;
    const std::int64_t selected = back ? step->selectedBefore : step->selectedAfter;
    back ? session.history.stepBack() : session.history.stepForward();
    session.library.store.LoadTree(session.library.tree);
    keeper.restore(session);
    // The store holds what the step left; the text page shows it rather than writing over it.
    session.textPage.ShownRecord = 0;
    session.library.tree.setSelected(indexOfRecord(session, selected));
    status.tell(2, text::utf8ToGbk(back ? "已撤销：" : "已重做：") + label);
}

}  // namespace

void UndoCommand(state::StoreSession& session, state::StatusLine& status) {
    step(session, status, Direction::Back);
}

void RedoCommand(state::StoreSession& session, state::StatusLine& status) {
    step(session, status, Direction::Forward);
}

}  // namespace tavrine::commands
