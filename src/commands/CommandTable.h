#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Key.h"
#include "state/AppState.h"
#include "state/CommandId.h"
#include "state/Ports.h"

namespace tavrine::commands {

// The set of Ctrl, Shift and Alt held when a key went down.
enum class Modifiers : unsigned { None = 0, Ctrl = 1, Shift = 2, Alt = 4 };
constexpr Modifiers operator|(Modifiers a, Modifiers b) {
    return static_cast<Modifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

inline constexpr int kNoPicture = -1;

// One entry of a pop-up menu: a command, a submenu or a separator. Texts are GBK.
struct MenuItem {
    enum class Kind { Command, Submenu, Separator };
    Kind kind = Kind::Separator;
    std::string text;
    state::CommandId command{};
    state::MenuId submenu{};
    // From the shared image list: the picture of the command's toolbar button, if it has one.
    int picture = kNoPicture;
};

// A pop-up menu: its title and its items from top to bottom.
struct Menu {
    state::MenuId id{};
    std::string title;
    std::vector<MenuItem> items;
};

// The menu "&W.文件" (MenuId::File) and its submenus, or nullptr for a menu not defined here.
const Menu* findMenu(state::MenuId id);

// What a part of a toolbar button does: nothing, run a command, or pop up a submenu of "&W.文件"
// at the mouse pointer.
using ToolbarAction = std::variant<std::monostate, state::CommandId, state::MenuId>;

enum class ToolbarStyle { Button, Separator, DropDown };

// One toolbar entry; `index` counts separators. `dropDown` is used by DropDown entries only.
struct ToolbarEntry {
    int index = 0;
    std::string text;
    int picture = kNoPicture;
    ToolbarStyle style = ToolbarStyle::Separator;
    ToolbarAction click;
    ToolbarAction dropDown;
};

// The 32 toolbar entries, left to right.
const std::vector<ToolbarEntry>& toolbarEntries();

// One row of the tree's key table: `key` pressed with exactly `modifiers` held runs `command`.
struct KeyBinding {
    platform::Key key;
    Modifiers modifiers;
    state::CommandId command;
};

// The key table of the tree.
const std::vector<KeyBinding>& keyBindings();
// The command of a key pressed with exactly `modifiers` held, if a row applies.
std::optional<state::CommandId> commandForKey(platform::Key key, Modifiers modifiers);

// The command of a key typed into the tree's in-place name editor: there only the rows held with
// Ctrl or Alt are the tree's (the edit is finished first); every other key is the name's.
std::optional<state::CommandId> commandForEditorKey(platform::Key key, Modifiers modifiers);
// Whether a key opens the tree's pop-up menu: Shift+F10 and the context-menu key, the keyboard's
// way to the commands that have no key of their own.
bool opensTreeMenu(platform::Key key, Modifiers modifiers);

// Runs a command through the handler the shell bound to it; false when none is bound.
bool dispatchCommand(state::CommandDispatcher& commands, state::CommandId command);

// The tree's key-pressed handler. The key is not consumed: the tree's own handling follows. A key
// that opens the pop-up menu pops up "&W.文件" just below the selected item.
void OnTreeKey(state::CommandDispatcher& commands, state::MainWindowPort& window, platform::Key key,
               Modifiers modifiers);
// The tree's right-button-released handler: pops up "&W.文件" just below right of the pointer.
void OnTreeRightButtonUp(state::MainWindowPort& window);
// The toolbar's button event: runs the click part of button `buttonIndex`.
void OnToolbarClick(state::CommandDispatcher& commands, state::MainWindowPort& window,
                    int buttonIndex);
// The toolbar's drop-down event: the menu of button `buttonIndex` opens at the pointer.
void OnToolbarDropDown(state::CommandDispatcher& commands, state::MainWindowPort& window,
                       int buttonIndex);

}  // namespace tavrine::commands
