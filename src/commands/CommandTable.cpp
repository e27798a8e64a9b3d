/*
 * Holds the menus, the toolbar and the keyboard shortcuts as tables built on first use, and turns
 * keys and clicks into dispatched commands or pop-up menus. The menu table depends on the toolbar
 * table, where a command's picture is looked up, so the toolbar must be buildable without the
 * menus. Keys pass through commandForKey and toolbar clicks through runAction; both end in
 * dispatchCommand. The shortcuts written in the menu texts are display text that the key lookup
 * does not read.
 */
#include "commands/CommandTable.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "store/NodeRecord.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

// Menus open this far right of and below the mouse pointer.
constexpr int kPopupOffset = 3;

bool isLayoutToggle(state::CommandId command) {
    return command == state::CommandId::ToggleToolbar ||
           command == state::CommandId::ToggleStatusBar ||
           command == state::CommandId::ToggleKeepOnTop;
}

// A command shows the picture of its toolbar button in the menus too; the layout toggles show
// their check marks instead.
int pictureOfCommand(state::CommandId command) {
    // Of the three toggles only ToggleKeepOnTop has a toolbar button, so without this test it
    // would show picture 23 in the menu.
    if (isLayoutToggle(command)) return kNoPicture;
    // Only `click` is compared, and the first match wins. A drop-down whose click is a command
    // lends its picture too: GoToNextSibling gets 16. One whose click opens a menu, such as
    // ConvertTo with picture 10, holds a MenuId and is passed over.
    for (const ToolbarEntry& entry : toolbarEntries()) {
        if (const auto* click = std::get_if<state::CommandId>(&entry.click);
            click && *click == command)
            return entry.picture;
    }
    return kNoPicture;
}

// Expects text that is GBK already, such as the result of joined(). A string literal picks the
// overload below, which converts from UTF-8; passing converted text there would convert it twice.
MenuItem commandItem(const std::string& gbkText, state::CommandId command) {
    return MenuItem{MenuItem::Kind::Command, gbkText, command, {}, pictureOfCommand(command)};
}
MenuItem commandItem(const char* utf8, state::CommandId command) {
    return commandItem(text::utf8ToGbk(utf8), command);
}
MenuItem submenuItem(const char* utf8, state::MenuId submenu) {
    return MenuItem{MenuItem::Kind::Submenu, text::utf8ToGbk(utf8), {}, submenu, kNoPicture};
}
// The default values of MenuItem must go on describing a separator.
MenuItem separatorItem() {
    return MenuItem{};
}

// Valid for 0 to 9 only: 10 would give ':'.
std::string digit(int n) {
    return std::string(1, static_cast<char>('0' + n));
}

// The pieces appended in order. Menu texts are built this way, not with `"…" + std::string`,
// because g++ 12 reports a false overlap (-Wrestrict) when a literal is inserted before a
// temporary string at -O3.
std::string joined(std::initializer_list<std::string_view> pieces) {
    // The pieces are views, often of temporary strings. Those live until the calling expression
    // ends, so they are still there while being copied here.
    std::string out;
    for (std::string_view piece : pieces) out += piece;
    return out;
}

// "&1.新建父夹       1 键" … "&8.新建类型       8 键".
void addNewNodeItems(std::vector<MenuItem>& items) {
    // createNodeCommand takes the digit, while kindTerm takes the kind, one less: k = 3 gives
    // "&3.", kindTerm(2) and createNodeCommand(3).
    for (int k = 1; k <= store::kNodeKindCount; ++k) {
        items.push_back(
            commandItem(joined({"&", digit(k), ".", text::utf8ToGbk("新建"), store::kindTerm(k - 1),
                                "       ", digit(k), text::utf8ToGbk(" 键")}),
                        state::createNodeCommand(k)));
    }
}

// "&1.父夹   Ctrl + 1" … for the eight kinds 0 to 7, with the given modifier name.
void addKindItems(std::vector<MenuItem>& items, const char* modifier,
                  state::CommandId (*command)(int)) {
    // Unlike createNodeCommand, `command` takes the kind itself: kind 7 is labelled "&8." and
    // calls command(7).
    for (int kind = 0; kind < store::kNodeKindCount; ++kind) {
        items.push_back(commandItem(joined({"&", digit(kind + 1), ".", store::kindTerm(kind), "   ",
                                            modifier, " + ", digit(kind + 1)}),
                                    command(kind)));
    }
}

// A submenu entry names its menu by id alone, so each id used here needs its own Menu in menus(),
// or findMenu returns null for it.
Menu fileMenu() {
    Menu m{state::MenuId::File, text::utf8ToGbk("&W.文件"), {}};
    auto& items = m.items;
    addNewNodeItems(items);
    items.push_back(separatorItem());
    items.push_back(submenuItem("&Z.转为", state::MenuId::ConvertTo));
    items.push_back(separatorItem());
    // CopyCode has no toolbar button, so this entry gets no picture; the button with the same
    // words runs CopyClipAreaCode.
    items.push_back(commandItem("&C.复制代码       Ctrl + C", state::CommandId::CopyCode));
    items.push_back(commandItem("&V.粘贴代码       Ctrl + V", state::CommandId::PasteCode));
    items.push_back(submenuItem("&X.粘贴并新建为", state::MenuId::PasteAs));
    items.push_back(separatorItem());
    items.push_back(commandItem("&D.删除节点       Del", state::CommandId::DeleteNode));
    items.push_back(submenuItem("&Z.转到节点", state::MenuId::GoTo));
    items.push_back(submenuItem("&Y.移动节点", state::MenuId::MoveNode));
    items.push_back(separatorItem());
    items.push_back(commandItem("&B.备注...        Ctrl + B", state::CommandId::EditRemark));
    items.push_back(commandItem("&Q.添加到剪辑区   Ctrl + T", state::CommandId::AddToClipArea));
    items.push_back(commandItem("&D.保持前端", state::CommandId::ToggleKeepOnTop));
    items.push_back(submenuItem("&Z.组件显示", state::MenuId::ComponentDisplay));
    items.push_back(separatorItem());
    items.push_back(commandItem("&F.查找...        Ctrl + F", state::CommandId::OpenFind));
    items.push_back(commandItem("&P.查找下一个     F3", state::CommandId::FindNext));
    items.push_back(separatorItem());
    items.push_back(commandItem("&G.关于           F1", state::CommandId::About));
    items.push_back(separatorItem());
    items.push_back(commandItem("&T.退出程序        Alt + F4", state::CommandId::Exit));
    items.push_back(separatorItem());
    items.push_back(commandItem("&U.撤销           Ctrl + Z", state::CommandId::Undo));
    items.push_back(commandItem("&R.重做           Ctrl + Y", state::CommandId::Redo));
    items.push_back(separatorItem());
    items.push_back(submenuItem("&E.导出导入", state::MenuId::Exchange));
    items.push_back(separatorItem());
    items.push_back(
        commandItem("&H.代码着色       Ctrl + H", state::CommandId::ToggleCodeColouring));
    return m;
}

Menu convertToMenu() {
    Menu m{state::MenuId::ConvertTo, text::utf8ToGbk("&Z.转为"), {}};
    addKindItems(m.items, "Ctrl", state::convertNodeCommand);
    return m;
}

Menu pasteAsMenu() {
    Menu m{state::MenuId::PasteAs, text::utf8ToGbk("&X.粘贴并新建为"), {}};
    m.items.push_back(commandItem("&0.自动   Alt + 0", state::CommandId::PasteAsNewNodeAuto));
    m.items.push_back(separatorItem());
    addKindItems(m.items, "Alt", state::pasteAsNewNodeCommand);
    return m;
}

// Of these commands only GoToNextSibling is the click of a toolbar entry, so it alone shows a
// picture.
Menu goToMenu() {
    return Menu{
        state::MenuId::GoTo,
        text::utf8ToGbk("&Z.转到节点"),
        {commandItem("&0.上级节点   Ctrl + Enter", state::CommandId::GoToParent), separatorItem(),
         commandItem("&1.本层上节点   Ctrl + ↑", state::CommandId::GoToPreviousSibling),
         commandItem("&2.本层下节点   Ctrl + ↓", state::CommandId::GoToNextSibling),
         separatorItem(), commandItem("&3.首节点       Alt + ↑", state::CommandId::GoToFirst),
         commandItem("&4.尾节点       Alt + ↓", state::CommandId::GoToLast), separatorItem(),
         commandItem("&5.上节点       ↑", state::CommandId::GoToPrevious),
         commandItem("&6.下节点       ↓", state::CommandId::GoToNext)}};
}

// Each entry takes the picture of its toolbar button, 18 to 21 in this order.
Menu moveNodeMenu() {
    return Menu{state::MenuId::MoveNode,
                text::utf8ToGbk("&Y.移动节点"),
                {commandItem("&Z.左移   Shift + ←", state::CommandId::MoveNodeLeft),
                 commandItem("&Y.右移   Shift + →", state::CommandId::MoveNodeRight),
                 commandItem("&S.上移   Shift + ↑", state::CommandId::MoveNodeUp),
                 commandItem("&X.下移   Shift + ↓", state::CommandId::MoveNodeDown)}};
}

Menu componentDisplayMenu() {
    return Menu{state::MenuId::ComponentDisplay,
                text::utf8ToGbk("&Z.组件显示"),
                {commandItem("&G.工具栏", state::CommandId::ToggleToolbar),
                 commandItem("&Z.状态栏", state::CommandId::ToggleStatusBar)}};
}

// These three commands have neither a toolbar button nor a key binding, so this menu is their one
// entry in the tables.
Menu exchangeMenu() {
    return Menu{state::MenuId::Exchange,
                text::utf8ToGbk("&E.导出导入"),
                {commandItem("&E.导出分支...", state::CommandId::ExportBranch),
                 commandItem("&I.导入目录...", state::CommandId::ImportDirectory),
                 commandItem("&S.保存网页...", state::CommandId::SavePage)}};
}

// The order is free because findMenu searches by id, but an id must not occur twice: the second
// menu would never be found.
const std::vector<Menu>& menus() {
    static const std::vector<Menu> all = {fileMenu(),    convertToMenu(), pasteAsMenu(),
                                          goToMenu(),    moveNodeMenu(),  componentDisplayMenu(),
                                          exchangeMenu()};
    return all;
}

ToolbarEntry button(int index, const char* utf8, int picture, ToolbarAction click) {
    return ToolbarEntry{index, text::utf8ToGbk(utf8), picture, ToolbarStyle::Button, click, {}};
}
// `click` belongs to the button itself and `menu` to its arrow; OnToolbarClick and
// OnToolbarDropDown run them separately.
ToolbarEntry dropDown(int index, const char* utf8, int picture, ToolbarAction click,
                      state::MenuId menu) {
    return ToolbarEntry{index, text::utf8ToGbk(utf8), picture, ToolbarStyle::DropDown, click, menu};
}
ToolbarEntry separator(int index) {
    return ToolbarEntry{index, {}, kNoPicture, ToolbarStyle::Separator, {}, {}};
}

// Entries must be appended in the order of their index, without gaps. toolbarEntry finds a clicked
// button by its position in the vector and does not look at the index field, so inserting an entry
// means renumbering those after it.
std::vector<ToolbarEntry> buildToolbar() {
    // The order must be that of the kinds, as newNode[k - 1] goes with createNodeCommand(k). If
    // the number of kinds grew without a new text here, the last elements would be null pointers
    // passed to utf8ToGbk.
    static const char* const newNode[store::kNodeKindCount] = {"新建父夹", "新建代码", "新建命令",
                                                               "新建接口", "新建类模", "新建方法",
                                                               "新建常量", "新建类型"};
    std::vector<ToolbarEntry> t;
    for (int k = 1; k <= store::kNodeKindCount; ++k)
        t.push_back(button(k - 1, newNode[k - 1], k - 1, state::createNodeCommand(k)));
    // Separators take an index as well: the eight buttons above have 0 to 7, this has 8 and the
    // next entry 9.
    t.push_back(separator(8));
    // The click holds a menu and not a command, so the button and its arrow both open the same
    // menu.
    t.push_back(dropDown(9, "转换类型", 10, state::MenuId::ConvertTo, state::MenuId::ConvertTo));
    t.push_back(separator(10));
    // The toolbar copies the clip area's entries; the menu item copies the text page.
    t.push_back(button(11, "复制代码", 11, state::CommandId::CopyClipAreaCode));
    t.push_back(button(12, "粘贴代码", 12, state::CommandId::PasteCode));
    // A plain click detects the kind from the pasted text; the arrow lets the user choose it.
    t.push_back(dropDown(13, "粘贴代码并新建为(默认自动)", 13, state::CommandId::PasteAsNewNodeAuto,
                         state::MenuId::PasteAs));
    t.push_back(separator(14));
    t.push_back(button(15, "删除节点", 14, state::CommandId::DeleteNode));
    t.push_back(
        dropDown(16, "转到节点", 16, state::CommandId::GoToNextSibling, state::MenuId::GoTo));
    t.push_back(separator(17));
    t.push_back(button(18, "左移节点", 18, state::CommandId::MoveNodeLeft));
    t.push_back(button(19, "右移节点", 19, state::CommandId::MoveNodeRight));
    t.push_back(button(20, "上移节点", 20, state::CommandId::MoveNodeUp));
    t.push_back(button(21, "下移节点", 21, state::CommandId::MoveNodeDown));
    t.push_back(separator(22));
    // Picture numbers are independent of the index: button 23 shows picture 8.
    t.push_back(button(23, "添加/查看备注", 8, state::CommandId::EditRemark));
    t.push_back(button(24, "添加到剪辑区", 22, state::CommandId::AddToClipArea));
    t.push_back(button(25, "保持前端", 23, state::CommandId::ToggleKeepOnTop));
    t.push_back(separator(26));
    t.push_back(button(27, "查找", 26, state::CommandId::OpenFind));
    t.push_back(button(28, "查找下一个", 27, state::CommandId::FindNext));
    t.push_back(separator(29));
    t.push_back(button(30, "关于信息", 28, state::CommandId::About));
    t.push_back(button(31, "退出程序", 29, state::CommandId::Exit));
    return t;
}

// Relies on the digit keys having consecutive values from Digit0 on; `n` must be 0 to 9.
platform::Key mainRowDigit(int n) {
    return static_cast<platform::Key>(static_cast<int>(platform::Key::Digit0) + n);
}

// commandForKey takes the first match, so a pair of key and modifiers bound a second time would
// have no effect. One command may have several bindings, as Redo has.
std::vector<KeyBinding> buildKeyBindings() {
    using M = Modifiers;
    std::vector<KeyBinding> b;
    for (int k = 1; k <= store::kNodeKindCount; ++k)
        b.push_back({mainRowDigit(k), M::None, state::createNodeCommand(k)});
    b.push_back({platform::Key::Delete, M::None, state::CommandId::DeleteNode});
    b.push_back({platform::Key::F3, M::None, state::CommandId::FindNext});
    b.push_back({platform::Key::F1, M::None, state::CommandId::About});
    // The key shows the digit and the command takes the kind: Ctrl + 3 converts to kind 2. The Alt
    // loop below works the same way.
    for (int k = 1; k <= store::kNodeKindCount; ++k)
        b.push_back({mainRowDigit(k), M::Ctrl, state::convertNodeCommand(k - 1)});
    b.push_back({platform::Key::C, M::Ctrl, state::CommandId::CopyClipAreaCode});
    b.push_back({platform::Key::V, M::Ctrl, state::CommandId::PasteCode});
    b.push_back({platform::Key::Enter, M::Ctrl, state::CommandId::GoToParent});
    b.push_back({platform::Key::Up, M::Ctrl, state::CommandId::GoToPreviousSibling});
    b.push_back({platform::Key::Down, M::Ctrl, state::CommandId::GoToNextSibling});
    b.push_back({platform::Key::B, M::Ctrl, state::CommandId::EditRemark});
    b.push_back({platform::Key::T, M::Ctrl, state::CommandId::AddToClipArea});
    b.push_back({platform::Key::F, M::Ctrl, state::CommandId::OpenFind});
    b.push_back({platform::Key::Up, M::Shift, state::CommandId::MoveNodeUp});
    b.push_back({platform::Key::Down, M::Shift, state::CommandId::MoveNodeDown});
    b.push_back({platform::Key::Left, M::Shift, state::CommandId::MoveNodeLeft});
    b.push_back({platform::Key::Right, M::Shift, state::CommandId::MoveNodeRight});
    // 0 is bound with Alt only, matching the "&0." entry of the paste menu; the loops over the
    // kinds start at 1.
    b.push_back({platform::Key::Digit0, M::Alt, state::CommandId::PasteAsNewNodeAuto});
    for (int k = 1; k <= store::kNodeKindCount; ++k)
        b.push_back({mainRowDigit(k), M::Alt, state::pasteAsNewNodeCommand(k - 1)});
    b.push_back({platform::Key::Up, M::Alt, state::CommandId::GoToFirst});
    b.push_back({platform::Key::Down, M::Alt, state::CommandId::GoToLast});
    b.push_back({platform::Key::Z, M::Ctrl, state::CommandId::Undo});
    b.push_back({platform::Key::Y, M::Ctrl, state::CommandId::Redo});
    b.push_back({platform::Key::Z, M::Ctrl | M::Shift, state::CommandId::Redo});
    b.push_back({platform::Key::H, M::Ctrl, state::CommandId::ToggleCodeColouring});
    return b;
}

// With the pointer at 100, 200 the menu opens at 103, 203.
void popupAtPointer(state::MainWindowPort& window, state::MenuId menu) {
    window.popupMenu(menu, window.cursorX() + kPopupOffset, window.cursorY() + kPopupOffset);
}

// The action holds one alternative at a time, so at most one of the two branches runs.
void runAction(state::CommandDispatcher& commands, state::MainWindowPort& window,
               const ToolbarAction& action) {
    if (const auto* command = std::get_if<state::CommandId>(&action))
        dispatchCommand(commands, *command);
    if (const auto* menu = std::get_if<state::MenuId>(&action)) popupAtPointer(window, *menu);
}

// Null for an index outside the table, which both toolbar handlers ignore. The negative test must
// come before the cast to size_t, which would turn -1 into a huge number. The pointer stays valid
// because the table is not changed once built.
const ToolbarEntry* toolbarEntry(int buttonIndex) {
    const auto& entries = toolbarEntries();
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(entries.size())) return nullptr;
    return &entries[static_cast<size_t>(buttonIndex)];
}

}  // namespace

// The result points into the static table and stays valid for the rest of the run; null when no
// menu has the id.
const Menu* findMenu(state::MenuId id) {
    const auto& all = menus();
    const auto it =
        std::find_if(all.begin(), all.end(), [id](const Menu& m) { return m.id == id; });
    return it == all.end() ? nullptr : &*it;
}

// buildToolbar must not call menus() or findMenu: building the menus reads this table, and
// entering a static's initialisation again from within itself is undefined behaviour.
const std::vector<ToolbarEntry>& toolbarEntries() {
    static const std::vector<ToolbarEntry> entries = buildToolbar();
    return entries;
}

const std::vector<KeyBinding>& keyBindings() {
    static const std::vector<KeyBinding> bindings = buildKeyBindings();
    return bindings;
}

// The modifiers must match exactly, so Ctrl + Shift + C finds nothing although Ctrl + C is bound.
std::optional<state::CommandId> commandForKey(platform::Key key, Modifiers modifiers) {
    for (const KeyBinding& b : keyBindings()) {
        if (b.key == key && b.modifiers == modifiers) return b.command;
    }
    return std::nullopt;
}

bool dispatchCommand(state::CommandDispatcher& commands, state::CommandId command) {
    return commands.dispatch(command);
}

// Leaves keys without Ctrl or Alt to the editor. Otherwise typing 1 would create a node and Delete
// would remove one, since both are bound without modifiers. F1 and F3 are held back by the same
// test.
std::optional<state::CommandId> commandForEditorKey(platform::Key key, Modifiers modifiers) {
    const auto held = static_cast<unsigned>(modifiers);
    const auto ctrlOrAlt = static_cast<unsigned>(Modifiers::Ctrl | Modifiers::Alt);
    // Shift alone leaves no bit here and returns early, so Shift with an arrow key does not move
    // the node. Ctrl + Shift + Z passes and finds Redo.
    if ((held & ctrlOrAlt) == 0) return std::nullopt;
    return commandForKey(key, modifiers);
}

bool opensTreeMenu(platform::Key key, Modifiers modifiers) {
    return (key == platform::Key::F10 && modifiers == Modifiers::Shift) ||
           (key == platform::Key::Menu && modifiers == Modifiers::None);
}

// Neither F10 nor the Menu key is in the binding table, so a key runs a command or opens the menu,
// not both. Binding Shift + F10 or the plain Menu key to a command would make one press do both.
void OnTreeKey(state::CommandDispatcher& commands, state::MainWindowPort& window, platform::Key key,
               Modifiers modifiers) {
    if (const auto command = commandForKey(key, modifiers)) dispatchCommand(commands, *command);
    if (opensTreeMenu(key, modifiers)) {
        // Opened from the keyboard, the menu goes below the selected item, wherever the pointer
        // is: an item at left 40, top 100 with height 20 gives 43, 120.
        const platform::Rect item = window.selectedItemRect();
        window.popupMenu(state::MenuId::File, item.left + kPopupOffset, item.top + item.height);
    }
}

void OnTreeRightButtonUp(state::MainWindowPort& window) {
    popupAtPointer(window, state::MenuId::File);
}

// Handles the button itself, for drop-down entries too; their arrow arrives through
// OnToolbarDropDown.
void OnToolbarClick(state::CommandDispatcher& commands, state::MainWindowPort& window,
                    int buttonIndex) {
    if (const ToolbarEntry* entry = toolbarEntry(buttonIndex))
        runAction(commands, window, entry->click);
}

void OnToolbarDropDown(state::CommandDispatcher& commands, state::MainWindowPort& window,
                       int buttonIndex) {
    const ToolbarEntry* entry = toolbarEntry(buttonIndex);
    // Entries of other styles leave `dropDown` at its empty initial value, and the style test
    // keeps that value from being run as an action.
    if (entry && entry->style == ToolbarStyle::DropDown)
        runAction(commands, window, entry->dropDown);
}

}  // namespace tavrine::commands
