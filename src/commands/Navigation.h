#pragma once

#include "state/AppState.h"

namespace tavrine {

// The navigation commands: each sets the tree's selected index, which shows the node.
// The parent; for the root −1, which clears the selection.
void GoToParent(AppState& state);
// The previous or next item on the same level within the parent, if there is one.
void GoToPreviousSibling(AppState& state);
void GoToNextSibling(AppState& state);
// The root; the last item in pre-order.
void GoToFirst(AppState& state);
void GoToLast(AppState& state);
// One step back or forward through all items in pre-order, collapsed or not, wrapping around.
void GoToPrevious(AppState& state);
void GoToNext(AppState& state);

class CommandDispatcher;
// Registers the seven navigation commands.
void registerNavigationCommands(CommandDispatcher& commands);

}  // namespace tavrine
