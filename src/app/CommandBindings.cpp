/*
 * Connects command ids to the functions that carry them out. bindCommands passes the application
 * state to one helper per area, and each helper registers small callables with the dispatcher in
 * that state. When a command is dispatched, its callable passes on just the parts of the state its
 * function takes, so the command functions need not know the dispatcher. The callables mostly hold
 * references, not copies, and therefore act on the state as it is when the command runs.
 */
#include "app/CommandBindings.h"

#include <type_traits>

#include "app/Shell.h"
#include "commands/ClipCommands.h"
#include "commands/ClipboardCommands.h"
#include "commands/CodeColouring.h"
#include "commands/DeleteCommands.h"
#include "commands/ExchangeCommands.h"
#include "commands/FindCommands.h"
#include "commands/Navigation.h"
#include "commands/NodeCommands.h"
#include "commands/NodeMoves.h"
#include "commands/RemarkCommands.h"
#include "commands/UndoCommands.h"

namespace tavrine::app {
namespace {

// Runs `command` on the groups it takes, handed over here once.
template <typename... Groups>
void bind(state::CommandDispatcher& commands, state::CommandId id, void (*command)(Groups&...),
          std::type_identity_t<Groups&>... groups) {
    // Groups is deduced from the function pointer alone, as type_identity_t keeps the arguments
    // out of deduction: MoveNodeUp takes a StoreSession&, so exactly one session must follow. The
    // captured references lead to the caller's objects, not to this function's parameters, and
    // stay valid after it returns as long as those objects live.
    commands.registerCommand(id, [command, &groups...] { command(groups...); });
}

void bindStoreCommands(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    bind(commands, state::CommandId::MoveNodeUp, commands::MoveNodeUp, session);
    bind(commands, state::CommandId::MoveNodeDown, commands::MoveNodeDown, session);
    bind(commands, state::CommandId::MoveNodeRight, commands::MoveNodeRight, session);
    bind(commands, state::CommandId::MoveNodeLeft, commands::MoveNodeLeft, session);
    bind(commands, state::CommandId::DeleteNode, commands::DeleteNode, session, status);
    bind(commands, state::CommandId::EditRemark, commands::EditRemark, session, status,
         s.ports.textEntry);
    bind(commands, state::CommandId::Undo, commands::UndoCommand, session, status);
    bind(commands, state::CommandId::Redo, commands::RedoCommand, session, status);
    // One pass binds two commands whose numbering differs: creating counts kinds from 1,
    // converting from 0. With kind 0 the pass registers createNodeCommand(1), which calls
    // CreateNode with 1, and convertNodeCommand(0), which converts to the NodeKind of value 0.
    // Each callable copies `kind`, because the loop variable is gone by the time a command runs.
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(state::createNodeCommand(kind + 1),
                                 [&session, kind] { commands::CreateNode(session, kind + 1); });
        commands.registerCommand(state::convertNodeCommand(kind), [&session, &status, kind] {
            commands::ConvertNode(session, status, static_cast<store::NodeKind>(kind));
        });
    }
}

void bindClipCommands(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    state::ClipboardPort& clipboard = s.ports.clipboard;
    // The session is held by reference but clipList is copied here, so assigning another one to
    // the ports after binding does not reach this command.
    const auto addToClip = [&session, clipList = s.ports.clipList] {
        commands::addToClipArea(session, clipList);
    };
    commands.registerCommand(state::CommandId::AddToClipArea, addToClip);
    bind(commands, state::CommandId::CopyClipAreaCode, commands::copyClipAreaCode, session, status,
         clipboard);
    bind(commands, state::CommandId::CopyCode, commands::copyCode, session, clipboard);
    bind(commands, state::CommandId::PasteCode, commands::pasteCode, session, clipboard);
    // The automatic command passes -1, which lies outside the kinds 0 to kNodeKindCount - 1 that
    // the loop below binds to commands of their own.
    commands.registerCommand(state::CommandId::PasteAsNewNodeAuto, [&session, &status, &clipboard] {
        commands::pasteAsNewNode(session, status, clipboard, -1);
    });
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(state::pasteAsNewNodeCommand(kind),
                                 [&session, &status, &clipboard, kind] {
                                     commands::pasteAsNewNode(session, status, clipboard, kind);
                                 });
    }
}

void bindFindAndExchange(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    bind(commands, state::CommandId::OpenFind, commands::OpenFindWindow, s.ports.window);
    bind(commands, state::CommandId::FindNext, commands::FindNextCommand, session, status, s.find);
    exchange::ExchangePort* exchange = s.ports.exchange;
    // These commands take the exchange port as a pointer by value, which `bind` cannot match since
    // it accepts reference parameters only. The inner callable copies `exchange` and `command`,
    // both locals that end with this function or call; the pointer is handed on as it is, with no
    // test for null here.
    const auto bindExchange =
        [&](state::CommandId id,
            void (*command)(state::StoreSession&, state::StatusLine&, exchange::ExchangePort*)) {
            commands.registerCommand(
                id, [&session, &status, exchange, command] { command(session, status, exchange); });
        };
    bindExchange(state::CommandId::ExportBranch, commands::ExportBranch);
    bindExchange(state::CommandId::ImportDirectory, commands::ImportDirectory);
    bindExchange(state::CommandId::SavePage, commands::SavePage);
}

// Navigation gets the tree alone, not the session. The callables refer to this very tree object,
// so a store that is opened later has to fill it in place. The local `bind` hides the template of
// that name inside this function.
void bindNavigation(state::CommandDispatcher& commands, tree::NodeTree& tree) {
    const auto bind = [&](state::CommandId id, void (*command)(tree::NodeTree&)) {
        commands.registerCommand(id, [&tree, command] { command(tree); });
    };
    bind(state::CommandId::GoToParent, commands::GoToParent);
    bind(state::CommandId::GoToPreviousSibling, commands::GoToPreviousSibling);
    bind(state::CommandId::GoToNextSibling, commands::GoToNextSibling);
    bind(state::CommandId::GoToFirst, commands::GoToFirst);
    bind(state::CommandId::GoToLast, commands::GoToLast);
    bind(state::CommandId::GoToPrevious, commands::GoToPrevious);
    bind(state::CommandId::GoToNext, commands::GoToNext);
}

// The three layout toggles share one LayoutState and the window port, so each sees what the others
// changed. The About and colouring callables keep the whole state instead and look up the parts
// they need when they run.
void bindWindowCommands(state::AppState& s, LayoutState& layout) {
    state::CommandDispatcher& commands = s.commands;
    state::MainWindowPort& window = s.ports.window;
    commands.registerCommand(state::CommandId::About, [&s] { AboutCommand(s.ports.messages); });
    commands.registerCommand(state::CommandId::Exit, [&window] { ExitCommand(window); });
    commands.registerCommand(state::CommandId::ToggleToolbar,
                             [&layout, &window] { ToggleToolbar(layout, window); });
    commands.registerCommand(state::CommandId::ToggleStatusBar,
                             [&layout, &window] { ToggleStatusBar(layout, window); });
    commands.registerCommand(state::CommandId::ToggleKeepOnTop,
                             [&layout, &window] { ToggleKeepOnTop(layout, window); });
    commands.registerCommand(state::CommandId::ToggleCodeColouring, [&s, &window] {
        commands::ToggleCodeColouring(s.textPage, s.library.settings, window);
    });
}

}  // namespace

// Call this after the clip list and exchange ports are set, because their values are copied during
// binding. Both `state` and `layout` must outlive the last command dispatched, as the registered
// callables refer to them.
void bindCommands(state::AppState& state, LayoutState& layout) {
    bindStoreCommands(state);
    bindClipCommands(state);
    bindFindAndExchange(state);
    bindNavigation(state.commands, state.library.tree);
    bindWindowCommands(state, layout);
}

}  // namespace tavrine::app
