#pragma once

#include <array>
#include <functional>

#include "state/CommandId.h"

namespace tavrine::state {

class CommandPace;

// The handlers of the commands, one per CommandId, each bound to the state groups its command
// takes where the commands are bound (the shell), so the menu, the toolbar and the keys reach
// them without knowing the modules.
class CommandDispatcher {
  public:
    using Handler = std::function<void()>;

    // Every command dispatched runs inside a run of `pace`.
    explicit CommandDispatcher(CommandPace& pace) : m_pace(pace) {}

    // Makes `handler` the one that runs `command`, replacing an earlier one.
    void registerCommand(CommandId command, Handler handler);
    // Whether a handler is registered for `command`.
    bool isRegistered(CommandId command) const;
    // Runs the command's handler; false, nothing done, when none is registered.
    bool dispatch(CommandId command) const;

  private:
    CommandPace& m_pace;
    std::array<Handler, kCommandCount> m_handlers;
};

}  // namespace tavrine::state
