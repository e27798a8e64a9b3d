#pragma once

#include "app/Layout.h"
#include "state/AppState.h"

namespace tavrine::app {

// Binds every command to the state groups it takes: the dispatcher of `state` runs them from
// the menus, the toolbar and the keys; the layout toggles act on `layout`.
void bindCommands(state::AppState& state, LayoutState& layout);

}  // namespace tavrine::app
