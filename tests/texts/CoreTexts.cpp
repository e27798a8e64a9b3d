/*
 * Writes out the menus, toolbar, keys and settings keys of the program as lines of UTF-8 text.
 * Labels come from the command tables, but what a click or key does is found by running the real
 * handlers: HandlerProbe gives them a scripted desktop and commands that only record themselves,
 * and KeyProbeWindow does the same for a text entry session. Settings keys are read from the file
 * that a shell leaves behind after a short scripted run. Names of enum values come from the tables
 * here, with the number as a fallback.
 */
#include "texts/CoreTexts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <variant>

// The core's headers, all here: the tables and handlers that the texts are read from.
#include "app/Shell.h"
#include "commands/ClipMenu.h"
#include "commands/CommandTable.h"
#include "commands/SelectionDisplay.h"
#include "platform/Files.h"
#include "commands/FindWindowEvents.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "text/Gbk.h"
#include "textentry/TextEntrySession.h"

namespace tavrine::testing::texts {
namespace {

// Table texts are GBK and the lines are UTF-8, so each label passes through here on its way out.
// Quotes inside a label are not escaped.
std::string quoted(const std::string& gbk) {
    return "\"" + text::gbkToUtf8(gbk) + "\"";
}

// Besides naming commands, this is the list from which HandlerProbe registers its recorders, so a
// command without a row would not be recorded when a handler starts it. The array has exactly
// kCommandCount places, and a new command needs its row here.
constexpr std::array<std::pair<state::CommandId, const char*>, state::kCommandCount> kCommandNames{{
    {state::CommandId::CreateNode1, "CreateNode1"},
    {state::CommandId::CreateNode2, "CreateNode2"},
    {state::CommandId::CreateNode3, "CreateNode3"},
    {state::CommandId::CreateNode4, "CreateNode4"},
    {state::CommandId::CreateNode5, "CreateNode5"},
    {state::CommandId::CreateNode6, "CreateNode6"},
    {state::CommandId::CreateNode7, "CreateNode7"},
    {state::CommandId::CreateNode8, "CreateNode8"},
    {state::CommandId::ConvertNode0, "ConvertNode0"},
    {state::CommandId::ConvertNode1, "ConvertNode1"},
    {state::CommandId::ConvertNode2, "ConvertNode2"},
    {state::CommandId::ConvertNode3, "ConvertNode3"},
    {state::CommandId::ConvertNode4, "ConvertNode4"},
    {state::CommandId::ConvertNode5, "ConvertNode5"},
    {state::CommandId::ConvertNode6, "ConvertNode6"},
    {state::CommandId::ConvertNode7, "ConvertNode7"},
    {state::CommandId::CopyCode, "CopyCode"},
    {state::CommandId::PasteCode, "PasteCode"},
    {state::CommandId::PasteAsNewNodeAuto, "PasteAsNewNodeAuto"},
    {state::CommandId::PasteAsNewNode0, "PasteAsNewNode0"},
    {state::CommandId::PasteAsNewNode1, "PasteAsNewNode1"},
    {state::CommandId::PasteAsNewNode2, "PasteAsNewNode2"},
    {state::CommandId::PasteAsNewNode3, "PasteAsNewNode3"},
    {state::CommandId::PasteAsNewNode4, "PasteAsNewNode4"},
    {state::CommandId::PasteAsNewNode5, "PasteAsNewNode5"},
    {state::CommandId::PasteAsNewNode6, "PasteAsNewNode6"},
    {state::CommandId::PasteAsNewNode7, "PasteAsNewNode7"},
    {state::CommandId::DeleteNode, "DeleteNode"},
    {state::CommandId::GoToParent, "GoToParent"},
    {state::CommandId::GoToPreviousSibling, "GoToPreviousSibling"},
    {state::CommandId::GoToNextSibling, "GoToNextSibling"},
    {state::CommandId::GoToFirst, "GoToFirst"},
    {state::CommandId::GoToLast, "GoToLast"},
    {state::CommandId::GoToPrevious, "GoToPrevious"},
    {state::CommandId::GoToNext, "GoToNext"},
    {state::CommandId::MoveNodeLeft, "MoveNodeLeft"},
    {state::CommandId::MoveNodeRight, "MoveNodeRight"},
    {state::CommandId::MoveNodeUp, "MoveNodeUp"},
    {state::CommandId::MoveNodeDown, "MoveNodeDown"},
    {state::CommandId::EditRemark, "EditRemark"},
    {state::CommandId::AddToClipArea, "AddToClipArea"},
    {state::CommandId::CopyClipAreaCode, "CopyClipAreaCode"},
    {state::CommandId::ToggleKeepOnTop, "ToggleKeepOnTop"},
    {state::CommandId::ToggleToolbar, "ToggleToolbar"},
    {state::CommandId::ToggleStatusBar, "ToggleStatusBar"},
    {state::CommandId::OpenFind, "OpenFind"},
    {state::CommandId::FindNext, "FindNext"},
    {state::CommandId::About, "About"},
    {state::CommandId::Exit, "Exit"},
    {state::CommandId::Undo, "Undo"},
    {state::CommandId::Redo, "Redo"},
    {state::CommandId::ExportBranch, "ExportBranch"},
    {state::CommandId::ImportDirectory, "ImportDirectory"},
    {state::CommandId::SavePage, "SavePage"},
    {state::CommandId::ToggleCodeColouring, "ToggleCodeColouring"},
}};

std::string nameOf(state::CommandId command) {
    for (const auto& [id, name] : kCommandNames)
        if (id == command) return name;
    // A value without a row still gives a readable line, with its number in place of the name.
    return "CommandId(" + std::to_string(static_cast<int>(command)) + ")";
}

// The order of the rows is the order in which menuLines() lists the menus.
constexpr std::array<std::pair<state::MenuId, const char*>, 8> kMenuNames{{
    {state::MenuId::File, "File"},
    {state::MenuId::ConvertTo, "ConvertTo"},
    {state::MenuId::PasteAs, "PasteAs"},
    {state::MenuId::GoTo, "GoTo"},
    {state::MenuId::MoveNode, "MoveNode"},
    {state::MenuId::ComponentDisplay, "ComponentDisplay"},
    {state::MenuId::Clip, "Clip"},
    {state::MenuId::Exchange, "Exchange"},
}};

std::string nameOf(state::MenuId menu) {
    for (const auto& [id, name] : kMenuNames)
        if (id == menu) return name;
    return "MenuId(" + std::to_string(static_cast<int>(menu)) + ")";
}

// The position of a key in its run, such as 7 for Digit7 counted from Digit0. It holds only while
// the enum keeps the keys of a run consecutive.
int offsetIn(platform::Key key, platform::Key first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

// The keys outside the runs of digits, keypad digits and letters, which nameOf() works out by
// offset instead.
constexpr std::array<std::pair<platform::Key, const char*>, 11> kOtherKeyNames{{
    {platform::Key::Enter, "Enter"},
    {platform::Key::Delete, "Del"},
    {platform::Key::F1, "F1"},
    {platform::Key::F3, "F3"},
    {platform::Key::Up, "↑"},
    {platform::Key::Down, "↓"},
    {platform::Key::Left, "←"},
    {platform::Key::Right, "→"},
    {platform::Key::F10, "F10"},
    {platform::Key::Menu, "Menu"},
    {platform::Key::Other, "Other"},
}};

// A key as the menus spell it: "1", "Keypad 1", "B", "Enter", "↑".
std::string nameOf(platform::Key key) {
    if (key >= platform::Key::Digit0 && key <= platform::Key::Digit9) return std::to_string(offsetIn(key, platform::Key::Digit0));
    if (key >= platform::Key::Keypad0 && key <= platform::Key::Keypad9)
        return "Keypad " + std::to_string(offsetIn(key, platform::Key::Keypad0));
    // Key C lies two after A, and 'A' + 2 gives "C".
    if (key >= platform::Key::A && key <= platform::Key::Z)
        return std::string(1, static_cast<char>('A' + offsetIn(key, platform::Key::A)));
    for (const auto& [id, name] : kOtherKeyNames)
        if (id == key) return name;
    return "Key(" + std::to_string(static_cast<int>(key)) + ")";
}

// Every key the core tells apart; Other is the last.
std::vector<platform::Key> everyKey() {
    std::vector<platform::Key> keys;
    // Counts through the enum by number, so it relies on values that start at 0, have no gaps and
    // end with Other. A key placed after Other would be left out of every list.
    for (int k = 0; k <= static_cast<int>(platform::Key::Other); ++k) keys.push_back(static_cast<platform::Key>(k));
    return keys;
}

// The modifier sets in the order of the key tables: none, each alone, then the combinations.
constexpr std::array<commands::Modifiers, 8> kModifierSets{
    commands::Modifiers::None,
    commands::Modifiers::Ctrl,
    commands::Modifiers::Shift,
    commands::Modifiers::Alt,
    commands::Modifiers::Ctrl | commands::Modifiers::Shift,
    commands::Modifiers::Ctrl | commands::Modifiers::Alt,
    commands::Modifiers::Shift | commands::Modifiers::Alt,
    commands::Modifiers::Ctrl | commands::Modifiers::Shift | commands::Modifiers::Alt,
};

// True when the two share a bit, so `one` should be a single modifier: Ctrl | Shift holds Shift
// but not Alt. None holds nothing.
bool holds(commands::Modifiers set, commands::Modifiers one) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0;
}

// The modifiers come in a fixed order whatever the order they were combined in: Alt | Ctrl with S
// gives "Ctrl + Alt + S".
std::string keyName(platform::Key key, commands::Modifiers modifiers) {
    std::string out;
    if (holds(modifiers, commands::Modifiers::Ctrl)) out += "Ctrl + ";
    if (holds(modifiers, commands::Modifiers::Shift)) out += "Shift + ";
    if (holds(modifiers, commands::Modifiers::Alt)) out += "Alt + ";
    return out + nameOf(key);
}

std::string menuTitle(state::MenuId menu) {
    // The clip menu has its own title function, so it is answered before the menu table is asked.
    if (menu == state::MenuId::Clip) return quoted(commands::clipMenuTitle());
    const commands::Menu* found = commands::findMenu(menu);
    return found ? quoted(found->title) : "(no menu)";
}

// A state on a scripted desktop whose every command only records that it ran: what a menu, a
// button or a key starts is read from the handlers themselves.
class HandlerProbe {
  public:
    // The state is built from the directory and the desktop's ports, so both must exist first; the
    // order of the members below sees to that.
    HandlerProbe() : m_state(platform::toUtf8(m_dir.path()), m_desktop.ports()) {
        for (const auto& entry : kCommandNames) {
            const state::CommandId command = entry.first;
            // Each recorder holds its own copy of the command id, and a pointer to this probe. The
            // probe must therefore stay where it was built, since a copy's recorders would still
            // write to the original.
            m_state.commands.registerCommand(
                command, [this, command] { m_ran.push_back(command); });
        }
    }

    state::AppState& state() { return m_state; }
    // The pop-ups of the last run stay here until the next outcomeOf(), so their positions can be
    // read after it returns.
    const FakeDesktop& desktop() const { return m_desktop; }

    // What the handler run by `act` started: the commands, then the menus popped up; "nothing"
    // when it started none.
    template <typename Act>
    std::string outcomeOf(Act act) {
        // Only the records are cleared. The state itself carries over from one run to the next
        // within the same probe.
        m_ran.clear();
        m_desktop.popups.clear();
        act(m_state);
        std::string out;
        // Commands come in the order they ran, separated by commas. A handler that ran CopyCode
        // and then FindNext gives "CopyCode, FindNext".
        for (state::CommandId command : m_ran) out += (out.empty() ? "" : ", ") + nameOf(command);
        for (const FakeDesktop::Popup& popup : m_desktop.popups)
            out += (out.empty() ? "" : ", ") + ("pops up " + menuTitle(popup.menu));
        return out.empty() ? "nothing" : out;
    }

  private:
    // These two stand before the state because members are built in the order they are declared,
    // and destroyed in reverse, so the state never outlives its directory or desktop.
    TempDir m_dir;
    FakeDesktop m_desktop;
    state::AppState m_state;
    std::vector<state::CommandId> m_ran;
};

// Brings its own leading blanks, so a caller can append it as it is and an item without a picture
// gets no trailing space.
std::string pictureOf(int picture) {
    return picture == commands::kNoPicture ? std::string() : "  picture " + std::to_string(picture);
}

// A submenu is given by name only. Its items are not expanded here; they appear where that menu
// has its own block.
void addMenu(std::vector<std::string>& lines, const commands::Menu& menu) {
    lines.push_back("menu " + nameOf(menu.id) + " " + quoted(menu.title));
    for (const commands::MenuItem& item : menu.items) {
        switch (item.kind) {
            case commands::MenuItem::Kind::Separator:
                lines.push_back("    -");
                break;
            case commands::MenuItem::Kind::Submenu:
                lines.push_back("    " + quoted(item.text) + "  submenu " + nameOf(item.submenu));
                break;
            case commands::MenuItem::Kind::Command:
                lines.push_back("    " + quoted(item.text) + "  " + nameOf(item.command) +
                                pictureOf(item.picture));
                break;
        }
    }
}

void addClipMenu(std::vector<std::string>& lines) {
    lines.push_back("menu Clip " + quoted(commands::clipMenuTitle()));
    // Clip items are not tied to a CommandId: each carries its own id, which is printed as it
    // stands.
    for (const commands::ClipMenuItem& item : commands::clipMenuItems())
        lines.push_back(item.isSeparator() ? "    -" : "    " + quoted(item.text) + "  " + item.id);
}

std::string offset(int dx, int dy) {
    return "(" + std::to_string(dx) + ", " + std::to_string(dy) + ")";
}

// The one menu popped up, placed from the mouse pointer.
std::string popupByPointer(const FakeDesktop& desktop) {
    // With no pop-up or several there is no single position to give, so the line tells the count
    // instead, such as "0 pop-ups".
    if (desktop.popups.size() != 1) return std::to_string(desktop.popups.size()) + " pop-ups";
    const FakeDesktop::Popup& p = desktop.popups.front();
    // Measured from the pointer, so the line does not depend on where the scripted desktop happens
    // to put it.
    return menuTitle(p.menu) + " at the pointer + " +
           offset(p.x - desktop.pointerX, p.y - desktop.pointerY);
}

// The one menu popped up, placed from the selected item's bottom left corner.
std::string popupBySelectedItem(const FakeDesktop& desktop) {
    if (desktop.popups.size() != 1) return std::to_string(desktop.popups.size()) + " pop-ups";
    const FakeDesktop::Popup& p = desktop.popups.front();
    // Taking off both top and height measures from the lower edge: for an item at top 40 with
    // height 16, a pop-up at y 58 gives an offset of 2.
    const platform::Rect& item = desktop.selectedItem;
    return menuTitle(p.menu) + " at the selected item's bottom left + " +
           offset(p.x - item.left, p.y - item.top - item.height);
}

void addTreePopups(std::vector<std::string>& lines) {
    HandlerProbe probe;
    // Run for its effect on the desktop. The returned outcome is not needed, because the next line
    // reads the pop-up with its position.
    probe.outcomeOf([](state::AppState& s) { commands::OnTreeRightButtonUp(s.ports.window); });
    lines.push_back("tree, right button released: " + popupByPointer(probe.desktop()));
    for (commands::Modifiers modifiers : kModifierSets) {
        for (platform::Key key : everyKey()) {
            // keyLines() skips just the keys that pass here, so a tree key is listed either with
            // the menus or with the keys, not in both.
            if (!commands::opensTreeMenu(key, modifiers)) continue;
            probe.outcomeOf([&](state::AppState& s) {
                commands::OnTreeKey(s.commands, s.ports.window, key, modifiers);
            });
            lines.push_back("tree, " + keyName(key, modifiers) + ": " +
                            popupBySelectedItem(probe.desktop()));
        }
    }
}

std::string toolbarStyle(commands::ToolbarStyle style) {
    switch (style) {
        case commands::ToolbarStyle::Button:
            return "button";
        case commands::ToolbarStyle::DropDown:
            return "drop-down";
        // Separator has no case of its own; it is what remains after the two styles that can be
        // clicked.
        default:
            return "separator";
    }
}

// A text entry window that records which of its parts a key reached; every dialog is cancelled.
class KeyProbeWindow : public textentry::TextEntryWindowPort {
  public:
    // Each call adds its words and a trailing blank, so several calls in one key read as a
    // sequence. The reader takes the last blank off.
    std::string reached;

    platform::MessageAnswer showMessage(const std::string&, platform::MessageButtons, platform::MessageIcon) override {
        reached += "message ";
        return platform::MessageAnswer::Cancel;
    }
    std::optional<std::string> chooseFileToOpen(const textentry::FileDialogSpec&) override {
        reached += "open file ";
        return std::nullopt;
    }
    std::vector<std::string> chooseFileNames(const textentry::FileDialogSpec&) override {
        reached += "file names ";
        return {};
    }
    std::optional<std::string> chooseFileToSave(const textentry::FileDialogSpec&) override {
        reached += "save file ";
        return std::nullopt;
    }
    // Leaves no record, because the session shows its initial text through this call before any
    // key is sent, and that would appear in every line.
    std::string showInputText(const std::string& text) override { return text; }
    void selectAllInput() override { reached += "select all "; }
    void closeWindow() override { reached += "close "; }
};

void addTextEntryKeys(std::vector<std::string>& lines) {
    for (commands::Modifiers modifiers : kModifierSets) {
        for (platform::Key key : everyKey()) {
            // A new window and session for every key, so a key that closes the window or accepts
            // the text cannot affect what the next one does.
            KeyProbeWindow window;
            textentry::TextEntrySession session(textentry::TextEntryRequest{}, window);
            session.OnCreated();
            const bool consumed =
                session.OnInputKey(key, holds(modifiers, commands::Modifiers::Ctrl),
                                   holds(modifiers, commands::Modifiers::Shift),
                                   holds(modifiers, commands::Modifiers::Alt));
            // A key that the session does not consume gets no line, even if it was tried with
            // every modifier set.
            if (!consumed) continue;
            if (window.reached.ends_with(' ')) window.reached.pop_back();
            lines.push_back("text entry, " + keyName(key, modifiers) + ": " + window.reached);
        }
    }
}

// "[section] key" for each key line of an INI file, in the file's order.
std::vector<std::string> iniSectionsAndKeys(const std::string& gbkFile) {
    std::vector<std::string> lines;
    std::string section;
    std::size_t start = 0;
    while (start < gbkFile.size()) {
        // find() gives npos when no line feed is left, and the smaller value is then the file's
        // size. So a last line without a break is read too, and start moves past the end, which
        // stops the loop.
        const std::size_t end = std::min(gbkFile.find('\n', start), gbkFile.size());
        std::string line = gbkFile.substr(start, end - start);
        start = end + 1;
        // Without this a header line ending in CR LF would still end in CR after the cut and would
        // not be recognised as a section.
        if (line.ends_with('\r')) line.pop_back();
        // Headers are tested first, so one that contains '=' is not taken for a key. Keys end at
        // the first '=': "[View]" followed by "Top=1=2" gives "[View] Top". Lines that are neither
        // are skipped. Searching the raw GBK bytes is possible because '=' does not occur as the
        // second byte of a GBK character; the conversion comes last.
        if (line.starts_with('[') && line.ends_with(']'))
            section = line;
        else if (const std::size_t equals = line.find('='); equals != std::string::npos)
            lines.push_back(text::gbkToUtf8(section + " " + line.substr(0, equals)));
    }
    return lines;
}

}  // namespace

std::vector<std::string> menuLines() {
    std::vector<std::string> lines;
    // A menu that the table does not know gives no lines. The clip menu is built by its own
    // function and follows after the others, then the ways to open a menu from the tree.
    for (const auto& entry : kMenuNames)
        if (const commands::Menu* menu = commands::findMenu(entry.first)) addMenu(lines, *menu);
    addClipMenu(lines);
    addTreePopups(lines);
    return lines;
}

std::vector<std::string> toolbarLines() {
    HandlerProbe probe;
    std::vector<std::string> lines;
    const std::vector<commands::ToolbarEntry>& entries = commands::toolbarEntries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // Two numbers are in play: `i` is the position in the table and is what the handlers get,
        // while entry.index is only printed.
        const commands::ToolbarEntry& entry = entries[static_cast<std::size_t>(i)];
        std::string line = std::to_string(entry.index) + "  " + toolbarStyle(entry.style);
        // A separator has neither text nor action, so its line ends with the style and no handler
        // is run.
        if (entry.style == commands::ToolbarStyle::Separator) {
            lines.push_back(line);
            continue;
        }
        line += "  " + quoted(entry.text) + pictureOf(entry.picture);
        line += "  click: " + probe.outcomeOf([i](state::AppState& s) {
            commands::OnToolbarClick(s.commands, s.ports.window, i);
        });
        // Only this style has a second handler. The probe is reused, and outcomeOf() clears the
        // click's records first, so the two outcomes do not mix.
        if (entry.style == commands::ToolbarStyle::DropDown)
            line += "  drop-down: " + probe.outcomeOf([i](state::AppState& s) {
                commands::OnToolbarDropDown(s.commands, s.ports.window, i);
            });
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> keyLines() {
    HandlerProbe probe;
    std::vector<std::string> lines;
    for (commands::Modifiers modifiers : kModifierSets) {
        for (platform::Key key : everyKey()) {
            if (commands::opensTreeMenu(key, modifiers)) continue;  // with the menus
            const std::string outcome = probe.outcomeOf([&](state::AppState& s) {
                commands::OnTreeKey(s.commands, s.ports.window, key, modifiers);
            });
            // Most combinations start nothing; leaving them out keeps the list to the keys that
            // have an effect in the tree.
            if (outcome == "nothing") continue;
            // Asked separately, because a key that works in the tree need not work while a node's
            // name is being edited. The note is added only for keys that do both.
            const bool inEditor = commands::commandForEditorKey(key, modifiers).has_value();
            lines.push_back("tree, " + keyName(key, modifiers) + ": " + outcome +
                            (inEditor ? "  (also while a name is edited)" : ""));
        }
    }
    addTextEntryKeys(lines);
    return lines;
}

std::vector<std::string> settingsLines() {
    // Declared before the shell, so the directory is still there while the shell works in it and
    // when the file is read at the end.
    TempDir dir;
    FakeDesktop desktop;
    app::Shell shell(platform::toUtf8(dir.path()), desktop.ports());
    shell.OnMainWindowCreated();
    state::AppState& state = shell.state();
    // The list holds only keys that are in the file at the end, so a setting written by an event
    // that is not run here does not appear. These calls have to stand between the creation and the
    // destruction of the main window.
    commands::OnSelectionChanged(state.storeSession, state.status);
    commands::OnTabClicked(state.storeSession, 1);
    commands::OnFindWindowDestroyed(state.storeSession, state.find);
    commands::dispatchCommand(state.commands, state::CommandId::ToggleCodeColouring);
    shell.OnMainWindowDestroying();
    // Read only after the window's destroy event, so that whatever the shell writes on closing is
    // in the file as well.
    return iniSectionsAndKeys(readFile(state.library.SettingsPath));
}

}  // namespace tavrine::testing::texts
