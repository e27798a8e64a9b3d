#include "state/CommandDispatcher.h"

#include "state/CommandPace.h"

namespace tavrine::state {

void CommandDispatcher::registerCommand(CommandId command, Handler handler) {
    m_handlers[static_cast<size_t>(command)] = std::move(handler);
}

bool CommandDispatcher::isRegistered(CommandId command) const {
    return static_cast<bool>(m_handlers[static_cast<size_t>(command)]);
}

bool CommandDispatcher::dispatch(CommandId command) const {
    // A copy, so a handler that registers commands does not replace itself while it runs.
    const Handler handler = m_handlers[static_cast<size_t>(command)];
    if (!handler) return false;
    const CommandPace::Run run(m_pace);
    handler();
    return true;
}

}  // namespace tavrine::state
