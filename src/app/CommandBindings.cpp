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
void bind(CommandDispatcher& commands, CommandId id, void (*command)(Groups&...),
          std::type_identity_t<Groups&>... groups) {
    commands.registerCommand(id, [command, &groups...] { command(groups...); });
}

void bindStoreCommands(AppState& s) {
    CommandDispatcher& commands = s.commands;
    StoreSession& session = s.storeSession;
    StatusLine& status = s.status;
    bind(commands, CommandId::MoveNodeUp, MoveNodeUp, session);
    bind(commands, CommandId::MoveNodeDown, MoveNodeDown, session);
    bind(commands, CommandId::MoveNodeRight, MoveNodeRight, session);
    bind(commands, CommandId::MoveNodeLeft, MoveNodeLeft, session);
    bind(commands, CommandId::DeleteNode, DeleteNode, session, status);
    bind(commands, CommandId::EditRemark, EditRemark, session, status, s.ports.textEntry);
    bind(commands, CommandId::Undo, UndoCommand, session, status);
    bind(commands, CommandId::Redo, RedoCommand, session, status);
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(createNodeCommand(kind + 1),
                                 [&session, kind] { CreateNode(session, kind + 1); });
        commands.registerCommand(convertNodeCommand(kind), [&session, &status, kind] {
            ConvertNode(session, status, static_cast<store::NodeKind>(kind));
        });
    }
}

void bindClipCommands(AppState& s) {
    CommandDispatcher& commands = s.commands;
    StoreSession& session = s.storeSession;
    StatusLine& status = s.status;
    ClipboardPort& clipboard = s.ports.clipboard;
    const auto addToClip = [&session, clipList = s.ports.clipList] {
        addToClipArea(session, clipList);
    };
    commands.registerCommand(CommandId::AddToClipArea, addToClip);
    bind(commands, CommandId::CopyClipAreaCode, copyClipAreaCode, session, status, clipboard);
    bind(commands, CommandId::CopyCode, copyCode, session, clipboard);
    bind(commands, CommandId::PasteCode, pasteCode, session, clipboard);
    commands.registerCommand(CommandId::PasteAsNewNodeAuto, [&session, &status, &clipboard] {
        pasteAsNewNode(session, status, clipboard, -1);
    });
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(pasteAsNewNodeCommand(kind),
                                 [&session, &status, &clipboard, kind] {
                                     pasteAsNewNode(session, status, clipboard, kind);
                                 });
    }
}

void bindFindAndExchange(AppState& s) {
    CommandDispatcher& commands = s.commands;
    StoreSession& session = s.storeSession;
    StatusLine& status = s.status;
    bind(commands, CommandId::OpenFind, OpenFindWindow, s.ports.window);
    bind(commands, CommandId::FindNext, FindNextCommand, session, status, s.find);
    exchange::ExchangePort* exchange = s.ports.exchange;
    const auto bindExchange = [&](CommandId id,
                                  void (*command)(StoreSession&, StatusLine&, exchange::ExchangePort*)) {
        commands.registerCommand(
            id, [&session, &status, exchange, command] { command(session, status, exchange); });
    };
    bindExchange(CommandId::ExportBranch, ExportBranch);
    bindExchange(CommandId::ImportDirectory, ImportDirectory);
    bindExchange(CommandId::SavePage, SavePage);
}

void bindNavigation(CommandDispatcher& commands, tree::NodeTree& tree) {
    const auto bind = [&](CommandId id, void (*command)(tree::NodeTree&)) {
        commands.registerCommand(id, [&tree, command] { command(tree); });
    };
    bind(CommandId::GoToParent, GoToParent);
    bind(CommandId::GoToPreviousSibling, GoToPreviousSibling);
    bind(CommandId::GoToNextSibling, GoToNextSibling);
    bind(CommandId::GoToFirst, GoToFirst);
    bind(CommandId::GoToLast, GoToLast);
    bind(CommandId::GoToPrevious, GoToPrevious);
    bind(CommandId::GoToNext, GoToNext);
}

void bindWindowCommands(AppState& s, LayoutState& layout) {
    CommandDispatcher& commands = s.commands;
    MainWindowPort& window = s.ports.window;
    commands.registerCommand(CommandId::About, [&s] { AboutCommand(s.ports.messages); });
    commands.registerCommand(CommandId::Exit, [&window] { ExitCommand(window); });
    commands.registerCommand(CommandId::ToggleToolbar,
                             [&layout, &window] { ToggleToolbar(layout, window); });
    commands.registerCommand(CommandId::ToggleStatusBar,
                             [&layout, &window] { ToggleStatusBar(layout, window); });
    commands.registerCommand(CommandId::ToggleKeepOnTop,
                             [&layout, &window] { ToggleKeepOnTop(layout, window); });
    commands.registerCommand(CommandId::ToggleCodeColouring, [&s, &window] {
        ToggleCodeColouring(s.textPage, s.library.settings, window);
    });
}

}  // namespace

void bindCommands(AppState& state, LayoutState& layout) {
    bindStoreCommands(state);
    bindClipCommands(state);
    bindFindAndExchange(state);
    bindNavigation(state.commands, state.library.tree);
    bindWindowCommands(state, layout);
}

}  // namespace tavrine
