#include "app/CommandBindings.h"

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

// The commands that act on the whole state, each bound as it is.
void bindStateCommands(AppState& s) {
    CommandDispatcher& commands = s.commands;
    const auto bind = [&](CommandId id, void (*command)(AppState&)) {
        commands.registerCommand(id, [&s, command] { command(s); });
    };
    bind(CommandId::MoveNodeUp, MoveNodeUp);
    bind(CommandId::MoveNodeDown, MoveNodeDown);
    bind(CommandId::MoveNodeRight, MoveNodeRight);
    bind(CommandId::MoveNodeLeft, MoveNodeLeft);
    bind(CommandId::DeleteNode, DeleteNode);
    bind(CommandId::EditRemark, EditRemark);
    bind(CommandId::AddToClipArea, addToClipArea);
    bind(CommandId::CopyClipAreaCode, copyClipAreaCode);
    bind(CommandId::CopyCode, copyCode);
    bind(CommandId::PasteCode, pasteCode);
    bind(CommandId::OpenFind, OpenFindWindow);
    bind(CommandId::FindNext, FindNextCommand);
    bind(CommandId::Undo, UndoCommand);
    bind(CommandId::Redo, RedoCommand);
    bind(CommandId::ExportBranch, ExportBranch);
    bind(CommandId::ImportDirectory, ImportDirectory);
    bind(CommandId::SavePage, SavePage);
    commands.registerCommand(CommandId::PasteAsNewNodeAuto, [&s] { pasteAsNewNode(s, -1); });
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        commands.registerCommand(createNodeCommand(kind + 1),
                                 [&s, kind] { CreateNode(s, kind + 1); });
        commands.registerCommand(convertNodeCommand(kind),
                                 [&s, kind] { ConvertNode(s, static_cast<store::NodeKind>(kind)); });
        commands.registerCommand(pasteAsNewNodeCommand(kind),
                                 [&s, kind] { pasteAsNewNode(s, kind); });
    }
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
    bindStateCommands(state);
    bindNavigation(state.commands, state.library.tree);
    bindWindowCommands(state, layout);
}

}  // namespace tavrine
