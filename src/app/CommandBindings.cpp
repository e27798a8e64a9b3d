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

namespace tavrine {
namespace {

// Runs `command` on the groups it takes, handed over here once.
template <typename... Groups>
void bind(state::CommandDispatcher& commands, state::CommandId id, void (*command)(Groups&...),
          std::type_identity_t<Groups&>... groups) {
    commands.registerCommand(id, [command, &groups...] { command(groups...); });
}

void bindStoreCommands(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    bind(commands, state::CommandId::MoveNodeUp, MoveNodeUp, session);
    bind(commands, state::CommandId::MoveNodeDown, MoveNodeDown, session);
    bind(commands, state::CommandId::MoveNodeRight, MoveNodeRight, session);
    bind(commands, state::CommandId::MoveNodeLeft, MoveNodeLeft, session);
    bind(commands, state::CommandId::DeleteNode, DeleteNode, session, status);
    bind(commands, state::CommandId::EditRemark, EditRemark, session, status, s.ports.textEntry);
    bind(commands, state::CommandId::Undo, UndoCommand, session, status);
    bind(commands, state::CommandId::Redo, RedoCommand, session, status);
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(state::createNodeCommand(kind + 1),
                                 [&session, kind] { CreateNode(session, kind + 1); });
        commands.registerCommand(state::convertNodeCommand(kind), [&session, &status, kind] {
            ConvertNode(session, status, static_cast<store::NodeKind>(kind));
        });
    }
}

void bindClipCommands(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    state::ClipboardPort& clipboard = s.ports.clipboard;
    const auto addToClip = [&session, clipList = s.ports.clipList] {
        addToClipArea(session, clipList);
    };
    commands.registerCommand(state::CommandId::AddToClipArea, addToClip);
    bind(commands, state::CommandId::CopyClipAreaCode, copyClipAreaCode, session, status, clipboard);
    bind(commands, state::CommandId::CopyCode, copyCode, session, clipboard);
    bind(commands, state::CommandId::PasteCode, pasteCode, session, clipboard);
    commands.registerCommand(state::CommandId::PasteAsNewNodeAuto, [&session, &status, &clipboard] {
        pasteAsNewNode(session, status, clipboard, -1);
    });
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(state::pasteAsNewNodeCommand(kind),
                                 [&session, &status, &clipboard, kind] {
                                     pasteAsNewNode(session, status, clipboard, kind);
                                 });
    }
}

void bindFindAndExchange(state::AppState& s) {
    state::CommandDispatcher& commands = s.commands;
    state::StoreSession& session = s.storeSession;
    state::StatusLine& status = s.status;
    bind(commands, state::CommandId::OpenFind, OpenFindWindow, s.ports.window);
    bind(commands, state::CommandId::FindNext, FindNextCommand, session, status, s.find);
    exchange::ExchangePort* exchange = s.ports.exchange;
    const auto bindExchange = [&](state::CommandId id,
                                  void (*command)(state::StoreSession&, state::StatusLine&, exchange::ExchangePort*)) {
        commands.registerCommand(
            id, [&session, &status, exchange, command] { command(session, status, exchange); });
    };
    bindExchange(state::CommandId::ExportBranch, ExportBranch);
    bindExchange(state::CommandId::ImportDirectory, ImportDirectory);
    bindExchange(state::CommandId::SavePage, SavePage);
}

void bindNavigation(state::CommandDispatcher& commands, tree::NodeTree& tree) {
    const auto bind = [&](state::CommandId id, void (*command)(tree::NodeTree&)) {
        commands.registerCommand(id, [&tree, command] { command(tree); });
    };
    bind(state::CommandId::GoToParent, GoToParent);
    bind(state::CommandId::GoToPreviousSibling, GoToPreviousSibling);
    bind(state::CommandId::GoToNextSibling, GoToNextSibling);
    bind(state::CommandId::GoToFirst, GoToFirst);
    bind(state::CommandId::GoToLast, GoToLast);
    bind(state::CommandId::GoToPrevious, GoToPrevious);
    bind(state::CommandId::GoToNext, GoToNext);
}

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
        ToggleCodeColouring(s.textPage, s.library.settings, window);
    });
}

}  // namespace

void bindCommands(state::AppState& state, LayoutState& layout) {
    bindStoreCommands(state);
    bindClipCommands(state);
    bindFindAndExchange(state);
    bindNavigation(state.commands, state.library.tree);
    bindWindowCommands(state, layout);
}

}  // namespace tavrine
