#pragma once

#include "state/AppState.h"

namespace tavrine::commands {

// The colouring of the code in the text page, on unless the settings file's key "代码着色" in
// the section "显示" says "假". Read at start-up: sets the window and the menu item's check mark.
void RestoreCodeColouring(state::TextPage& page, const platform::SettingsFile& settings,
                          state::MainWindowPort& window);
// Turns the colouring over, in the window and the menu item, and writes the key. A settings file
// that cannot be written leaves the colouring as chosen for this run.
void ToggleCodeColouring(state::TextPage& page, const platform::SettingsFile& settings,
                         state::MainWindowPort& window);

}  // namespace tavrine::commands
