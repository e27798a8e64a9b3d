#pragma once

namespace tavrine::state {

// Every command the pop-up menu, the toolbar and the tree's keys can start. The number in a
// name is the command's argument: the kind number 1 to 8 of CreateNode, the NodeKind 0 to 7 of
// ConvertNode and PasteAsNewNode.
enum class CommandId {
    CreateNode1,
    CreateNode2,
    CreateNode3,
    CreateNode4,
    CreateNode5,
    CreateNode6,
    CreateNode7,
    CreateNode8,
    ConvertNode0,
    ConvertNode1,
    ConvertNode2,
    ConvertNode3,
    ConvertNode4,
    ConvertNode5,
    ConvertNode6,
    ConvertNode7,
    CopyCode,
    PasteCode,
    PasteAsNewNodeAuto,
    PasteAsNewNode0,
    PasteAsNewNode1,
    PasteAsNewNode2,
    PasteAsNewNode3,
    PasteAsNewNode4,
    PasteAsNewNode5,
    PasteAsNewNode6,
    PasteAsNewNode7,
    DeleteNode,
    GoToParent,
    GoToPreviousSibling,
    GoToNextSibling,
    GoToFirst,
    GoToLast,
    GoToPrevious,
    GoToNext,
    MoveNodeLeft,
    MoveNodeRight,
    MoveNodeUp,
    MoveNodeDown,
    EditRemark,
    AddToClipArea,
    CopyClipAreaCode,
    ToggleKeepOnTop,
    ToggleToolbar,
    ToggleStatusBar,
    OpenFind,
    FindNext,
    About,
    Exit,
    Undo,
    Redo,
    ExportBranch,
    ImportDirectory,
    SavePage,
    ToggleCodeColouring,
};

inline constexpr int kCommandCount = static_cast<int>(CommandId::ToggleCodeColouring) + 1;

// The commands with an argument, by argument: kind number 1 to 8, NodeKind 0 to 7.
constexpr CommandId createNodeCommand(int kindNumber) {
    return static_cast<CommandId>(static_cast<int>(CommandId::CreateNode1) + kindNumber - 1);
}
constexpr CommandId convertNodeCommand(int kind) {
    return static_cast<CommandId>(static_cast<int>(CommandId::ConvertNode0) + kind);
}
constexpr CommandId pasteAsNewNodeCommand(int kind) {
    return static_cast<CommandId>(static_cast<int>(CommandId::PasteAsNewNode0) + kind);
}

}  // namespace tavrine::state
