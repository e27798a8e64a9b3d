#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/RecordFile.h"

namespace tavrine::state {

// One change the user can take back: what a command changed in the store, what it is called in
// the status bar, and which node to show afterwards. Nodes are named by their records' stable ids
// (0: the root), which survive every renumbering.
struct UndoStep {
    std::string label;  // GBK, "删除“Alpha”" and the like
    // The change sets of its parts, in the order they were made: a name typed for a new node
    // joins the step that created it as a part of its own.
    std::vector<store::RecordFile::ChangeSet> changes;
    std::int64_t selectedBefore = 0;
    std::int64_t selectedAfter = 0;
    // A node just created whose name the user is still typing; the name joins this step.
    std::int64_t awaitingName = 0;
};

// The steps done and undone while the program runs, oldest first.
class UndoHistory {
  public:
    // Steps kept; the oldest goes when a new one would exceed it.
    static constexpr std::size_t kMaxSteps = 500;

    // Adds a done step; the steps undone before it can no longer be redone.
    void push(UndoStep step);
    // Joins `step`, the name of node `id`, to the last step when that step created the node and
    // still awaits its name: the last step takes the change sets out of `step` and the label
    // `creationLabel`. False (nothing changed) when the last step is no such step.
    bool joinName(std::int64_t id, UndoStep& step, std::string creationLabel);

    // The step an undo would take back and the step a redo would do again; null when none.
    const UndoStep* undoable() const;
    const UndoStep* redoable() const;
    // The step from undoable() was taken back, or the one from redoable() done again.
    void stepBack();
    void stepForward();

  private:
    std::vector<UndoStep> m_steps;
    std::size_t m_done = 0;  // the steps before this index are done, the others undone
};

}  // namespace tavrine::state
