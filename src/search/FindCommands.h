#pragma once

#include "app/AppState.h"

namespace tavrine {

// Fills state.findSettings from the section "查找" of the settings file: a target or mode
// outside 0 to 2 reads as 0, a flag is true only for the text "真".
void loadFindSettings(AppState& state);
// Writes the seven find keys to the section "查找" in their order. A line break in the content
// cannot be kept in a settings line: only the content before it is written.
void saveFindSettings(AppState& state);

// Searches the items after the selected one, in tree order, for the first node whose name, code
// or both (by target) match the find settings; selects it and reports its position in status
// part 2, or tells the user nothing was found and selects the root.
void findNext(AppState& state);

// Opens the find window (non-modal), or brings it to the front.
void OpenFindWindow(AppState& state);
// Runs findNext when there is something to search for; otherwise opens the find window modally.
void FindNextCommand(AppState& state);

class CommandDispatcher;
// Registers the find and find-next commands.
void registerFindCommands(CommandDispatcher& commands);

}  // namespace tavrine
