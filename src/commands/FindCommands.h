#pragma once

#include <chrono>

#include "search/TimeBudget.h"
#include "state/AppState.h"
#include "state/StoreSession.h"

namespace tavrine::commands {

// Fills find.settings from the section "查找" of the settings file: a target or mode
// outside 0 to 2 reads as 0, a flag is true only for the text "真".
void loadFindSettings(state::FindState& find, const platform::SettingsFile& settings);
// Writes the seven find keys to the section "查找" in their order. A line break in the content
// cannot be kept in a settings line: only the content before it is written.
void saveFindSettings(const state::FindState& find, const platform::SettingsFile& settings);

// Searches the items after the selected one, in tree order, for the first node whose name, code
// or both (by target) match the find settings; selects it and reports its position in status
// part 2, and when its first match lies in the code the text page selects that match; or tells
// the user nothing was found and selects the root. A wildcard or regular expression search has
// kPatternSearchTime of pattern runs, read from `clock`, for its whole walk: when they are used
// up it stops, keeps the selection and says so in status part 2. A regular expression that does
// not compile is not searched for: status part 2 gives the engine's reason and the position, and
// the selection stays.
void findNext(state::StoreSession& session, state::StatusLine& status, state::FindState& find,
              const search::Clock& clock = &std::chrono::steady_clock::now);

inline constexpr std::chrono::milliseconds kPatternSearchTime{2000};

// Opens the find window (non-modal), or brings it to the front.
void OpenFindWindow(state::MainWindowPort& window);
// Runs findNext when there is something to search for; otherwise opens the find window modally.
void FindNextCommand(state::StoreSession& session, state::StatusLine& status,
                     state::FindState& find);

}  // namespace tavrine::commands
