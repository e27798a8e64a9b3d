#include "state/UndoHistory.h"

namespace tavrine::state {

void UndoHistory::push(UndoStep step) {
    m_steps.resize(m_done);
    if (!m_steps.empty()) m_steps.back().awaitingName = 0;
    if (m_steps.size() == kMaxSteps) m_steps.erase(m_steps.begin());
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
}

bool UndoHistory::joinName(std::int64_t id, UndoStep& step, std::string creationLabel) {
    if (id == 0 || m_done != m_steps.size() || m_steps.empty()) return false;
    UndoStep& last = m_steps.back();
    if (last.awaitingName != id) return false;
    // Kept as a part of its own: joining the sets into one would cost a pass over the changes of
    // both, for nothing the undo needs.
    for (store::RecordFile::ChangeSet& changes : step.changes)
        last.changes.push_back(std::move(changes));
    last.label = std::move(creationLabel);
    last.selectedAfter = step.selectedAfter;
    last.awaitingName = 0;
    return true;
}

const UndoStep* UndoHistory::undoable() const {
    return m_done > 0 ? &m_steps[m_done - 1] : nullptr;
}

const UndoStep* UndoHistory::redoable() const {
    return m_done < m_steps.size() ? &m_steps[m_done] : nullptr;
}

void UndoHistory::stepBack() {
    if (m_done > 0) --m_done;
}

void UndoHistory::stepForward() {
    if (m_done < m_steps.size()) ++m_done;
}

}  // namespace tavrine::state
