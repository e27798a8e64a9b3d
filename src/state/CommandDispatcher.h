#pragma once

#include <array>
#include <functional>

#include "state/CommandId.h"

namespace tavrine {

struct AppState;

// The handlers of the commands, one per CommandId. Each module registers its own commands at
// start-up, so the menu, the toolbar and the keys reach them without knowing the module.
class CommandDispatcher {
  public:
    using Handler = std::function<void(AppState&)>;

    // Makes `handler` the one that runs `command`, replacing an earlier one.
    void registerCommand(CommandId command, Handler handler);
    // Whether a module registered a handler for `command`.
    bool isRegistered(CommandId command) const;
    // Runs the command's handler; false, nothing done, when none is registered.
    bool dispatch(AppState& state, CommandId command) const;

  private:
    std::array<Handler, kCommandCount> m_handlers;
};

}  // namespace tavrine
