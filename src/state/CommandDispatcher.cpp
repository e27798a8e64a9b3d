#include "state/CommandDispatcher.h"

#include "state/AppState.h"

namespace tavrine {

void CommandDispatcher::registerCommand(CommandId command, Handler handler) {
    m_handlers[static_cast<size_t>(command)] = std::move(handler);
}

bool CommandDispatcher::isRegistered(CommandId command) const {
    return static_cast<bool>(m_handlers[static_cast<size_t>(command)]);
}

bool CommandDispatcher::dispatch(AppState& state, CommandId command) const {
    // A copy, so a handler that registers commands does not replace itself while it runs.
    const Handler handler = m_handlers[static_cast<size_t>(command)];
    if (!handler) return false;
    const CommandPace::Run run(state.pace);
    handler(state);
    return true;
}

}  // namespace tavrine
