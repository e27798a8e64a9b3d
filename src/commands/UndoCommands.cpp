#include "commands/UndoCommands.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "commands/SelectionDisplay.h"
#include "state/CommandDispatcher.h"
#include "state/StoreCommand.h"
#include "state/TreePatch.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

enum class Direction { Back, Forward };

// A step that renumbered the records (a clear of everything, taken back or done again) leaves the
// record numbers held outside the tree naming other records; the stable ids carry them across.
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
    const int index = recno != 0 ? session.library.tree.indexOfValue(recno) : -1;
    return std::max(index, 0);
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
    std::vector<int> touched;
    if (!session.library.store.records().applyChanges(step->changes, back, &touched)) {
        state::reportStoreNotWritten(session);
        return;
    }
    // What the end needs of the step: its change sets can be large.
    const std::string label = step->label;
    const std::int64_t selected = back ? step->selectedBefore : step->selectedAfter;
    back ? session.history.stepBack() : session.history.stepForward();
    // The store holds what the step left; the text page shows it rather than writing over it,
    // also when a patch moves the selection on the way.
    session.textPage.ShownRecord = 0;
    if (!state::patchTree(session.library.tree, session.library.store.records(), touched)) {
        session.library.store.LoadTree(session.library.tree);
        keeper.restore(session);
    }
    // A patch may leave the selection where the step wants it; the node is shown again all the
    // same.
    const int shown = indexOfRecord(session, selected);
    if (session.library.tree.selected() == shown) {
        OnSelectionChanged(session, status);
    } else {
        session.library.tree.setSelected(shown);
    }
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
