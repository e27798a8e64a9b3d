#include "commands/Navigation.h"

#include "commands/NodeMoves.h"
#include "state/CommandDispatcher.h"

namespace tavrine {
namespace {

void selectSibling(AppState& state, SiblingDirection direction) {
    const int t = FindSibling(state.library.tree, state.library.tree.selected(), direction);
    if (t != -1) state.library.tree.setSelected(t);
}

}  // namespace

void GoToParent(AppState& state) {
    state.library.tree.setSelected(state.library.tree.parent(state.library.tree.selected()));
}

void GoToPreviousSibling(AppState& state) {
    selectSibling(state, SiblingDirection::Previous);
}

void GoToNextSibling(AppState& state) {
    selectSibling(state, SiblingDirection::Next);
}

void GoToFirst(AppState& state) {
    state.library.tree.setSelected(0);
}

void GoToLast(AppState& state) {
    state.library.tree.setSelected(state.library.tree.count() - 1);
}

void GoToPrevious(AppState& state) {
    const int s = state.library.tree.selected();
    state.library.tree.setSelected(s > 0 ? s - 1 : state.library.tree.count() - 1);
}

void GoToNext(AppState& state) {
    const int s = state.library.tree.selected();
    state.library.tree.setSelected(s < 0 || s == state.library.tree.count() - 1 ? 0 : s + 1);
}

void registerNavigationCommands(CommandDispatcher& commands) {
    commands.registerCommand(CommandId::GoToParent, GoToParent);
    commands.registerCommand(CommandId::GoToPreviousSibling, GoToPreviousSibling);
    commands.registerCommand(CommandId::GoToNextSibling, GoToNextSibling);
    commands.registerCommand(CommandId::GoToFirst, GoToFirst);
    commands.registerCommand(CommandId::GoToLast, GoToLast);
    commands.registerCommand(CommandId::GoToPrevious, GoToPrevious);
    commands.registerCommand(CommandId::GoToNext, GoToNext);
}

}  // namespace tavrine
