#pragma once

#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// Takes the last done step back, or does the last undone step again, in one commit: the store,
// the tree, the clip area's record numbers and the selection follow, the node the step touched is
// selected and shown, and status part 2 says what was done ("已撤销：…", "已重做：…", or that there
// is nothing to do). The text page is written back first, so unsaved typing is a step of its own.
void UndoCommand(state::StoreSession& session, state::StatusLine& status);
void RedoCommand(state::StoreSession& session, state::StatusLine& status);

}  // namespace tavrine::commands
