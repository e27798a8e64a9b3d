/*
 * Checks the tables that tie keys, menu items and toolbar buttons to commands, and the handlers
 * that take a key press or click through those tables to the dispatcher. RecordingCommands starts
 * a shell and then swaps the command handlers for ones that note their id, so a test can read from
 * ran what a press reached without the command doing its work. Tests that only look something up
 * read the tables with no shell at all. The Dispatch tests start from the handlers registered at
 * start-up and look at the tree, the messages and the desktop instead.
 */
#include "commands/CommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "commands/MoveFixture.h"

namespace tavrine {
namespace {

using testing::gbk;
using M = commands::Modifiers;

// A shell whose every command only records that it ran.
class RecordingCommands : public ::testing::Test {
  protected:
    // The shell must start first: starting registers the real handlers, and a later registration
    // replaces an earlier one. In the other order the real commands would run and ran would stay
    // empty.
    void SetUp() override {
        f.start("A(F:B,F:C)", 1);
        // Relies on the command ids running from 0 to kCommandCount - 1 without gaps;
        // EveryCommandIsReachable below counts through them the same way.
        for (int i = 0; i < state::kCommandCount; ++i) {
            const auto id = static_cast<state::CommandId>(i);
            // The id is captured by value because the handler runs long after this turn of the
            // loop has ended.
            f.state().commands.registerCommand(id, [this, id] { ran.push_back(id); });
        }
    }
    testing::MoveFixture f;
    // The ids in the order they ran. GoogleTest builds a new fixture object for each test, so the
    // list starts empty.
    std::vector<state::CommandId> ran;
};

// One key press and the command it must run; a case without a command states that the press must
// run nothing.
struct KeyCase {
    platform::Key key;
    commands::Modifiers modifiers;
    std::optional<state::CommandId> command;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing case;
// PrintToString in the name editor test goes through it too.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << static_cast<int>(c.key) << " modifiers " << static_cast<unsigned>(c.modifiers);
}

// Joins the recording fixture with a parameter, so each key press gets a fresh shell and a press
// cannot leave anything behind for the next.
class KeyTable : public RecordingCommands, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, RunsTheRowWithExactlyThatModifierSet) {
    const KeyCase& c = GetParam();
    commands::OnTreeKey(f.state().commands, f.state().ports.window, c.key, c.modifiers);
    if (c.command) {
        // Comparing the whole list, not just its last entry, also fails a press that runs its
        // command twice.
        EXPECT_EQ(ran, std::vector<state::CommandId>{*c.command});
    } else {
        EXPECT_TRUE(ran.empty());
    }
}

// Builds the regular digit rows in a loop and adds the rest by hand. The unbound presses matter as
// much as the bound ones, since they show that a row needs its exact modifier set.
std::vector<KeyCase> keyCases() {
    const platform::Key digits[] = {platform::Key::Digit0, platform::Key::Digit1, platform::Key::Digit2, platform::Key::Digit3, platform::Key::Digit4,
                          platform::Key::Digit5, platform::Key::Digit6, platform::Key::Digit7, platform::Key::Digit8, platform::Key::Digit9};
    // The keypad digits are keys of their own and must not act as the digits of the main row do.
    const platform::Key keypad[] = {platform::Key::Keypad0, platform::Key::Keypad1, platform::Key::Keypad2, platform::Key::Keypad3, platform::Key::Keypad4,
                          platform::Key::Keypad5, platform::Key::Keypad6, platform::Key::Keypad7, platform::Key::Keypad8, platform::Key::Keypad9};
    std::vector<KeyCase> cases;
    for (int k = 1; k <= 8; ++k) {
        // The create commands count from 1, the convert and paste commands from 0. For k = 3,
        // plain 3 gives createNodeCommand(3), Ctrl+3 gives convertNodeCommand(2) and Alt+3 gives
        // pasteAsNewNodeCommand(2).
        cases.push_back({digits[k], M::None, state::createNodeCommand(k)});
        cases.push_back({digits[k], M::Ctrl, state::convertNodeCommand(k - 1)});
        cases.push_back({digits[k], M::Alt, state::pasteAsNewNodeCommand(k - 1)});
        // Ctrl+Shift with a digit must not be taken for the Ctrl row: an extra modifier makes it a
        // different press.
        cases.push_back({digits[k], M::Ctrl | M::Shift, std::nullopt});
        cases.push_back({digits[k], M::Shift, std::nullopt});
        cases.push_back({keypad[k], M::None, std::nullopt});
        cases.push_back({keypad[k], M::Ctrl, std::nullopt});
        cases.push_back({keypad[k], M::Alt, std::nullopt});
    }
    // Digits 0 and 9 lie just outside the loop, and of their presses here only Alt+0 is bound.
    // Several bound keys are followed by a near miss, such as Ctrl+F by Ctrl+Alt+F.
    cases.insert(cases.end(),
                 {
                     {platform::Key::Digit0, M::Alt, state::CommandId::PasteAsNewNodeAuto},
                     {platform::Key::Digit0, M::None, std::nullopt},
                     {platform::Key::Digit0, M::Ctrl, std::nullopt},
                     {platform::Key::Digit9, M::None, std::nullopt},
                     {platform::Key::Digit9, M::Ctrl, std::nullopt},
                     {platform::Key::Digit9, M::Alt, std::nullopt},
                     {platform::Key::Keypad0, M::Alt, std::nullopt},
                     {platform::Key::Delete, M::None, state::CommandId::DeleteNode},
                     {platform::Key::Delete, M::Shift, std::nullopt},
                     {platform::Key::F3, M::None, state::CommandId::FindNext},
                     {platform::Key::F1, M::None, state::CommandId::About},
                     {platform::Key::F1, M::Alt, std::nullopt},
                     {platform::Key::C, M::Ctrl, state::CommandId::CopyClipAreaCode},
                     {platform::Key::C, M::None, std::nullopt},
                     {platform::Key::V, M::Ctrl, state::CommandId::PasteCode},
                     {platform::Key::Enter, M::Ctrl, state::CommandId::GoToParent},
                     {platform::Key::Enter, M::None, std::nullopt},
                     {platform::Key::Up, M::Ctrl, state::CommandId::GoToPreviousSibling},
                     {platform::Key::Down, M::Ctrl, state::CommandId::GoToNextSibling},
                     {platform::Key::B, M::Ctrl, state::CommandId::EditRemark},
                     {platform::Key::T, M::Ctrl, state::CommandId::AddToClipArea},
                     {platform::Key::F, M::Ctrl, state::CommandId::OpenFind},
                     {platform::Key::F, M::Ctrl | M::Alt, std::nullopt},
                     {platform::Key::H, M::Ctrl, state::CommandId::ToggleCodeColouring},
                     {platform::Key::H, M::None, std::nullopt},
                     {platform::Key::Up, M::Shift, state::CommandId::MoveNodeUp},
                     {platform::Key::Down, M::Shift, state::CommandId::MoveNodeDown},
                     {platform::Key::Left, M::Shift, state::CommandId::MoveNodeLeft},
                     {platform::Key::Right, M::Shift, state::CommandId::MoveNodeRight},
                     {platform::Key::Up, M::Shift | M::Ctrl, std::nullopt},
                     {platform::Key::Up, M::Alt, state::CommandId::GoToFirst},
                     {platform::Key::Down, M::Alt, state::CommandId::GoToLast},
                     {platform::Key::Up, M::None, std::nullopt},
                     {platform::Key::Down, M::None, std::nullopt},
                     {platform::Key::Left, M::None, std::nullopt},
                     {platform::Key::Left, M::Ctrl, std::nullopt},
                     {platform::Key::Other, M::None, std::nullopt},
                 });
    return cases;
}

// ValuesIn copies the cases, so the vector that keyCases returns need not outlive this statement.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(keyCases()));

// In the name editor a row held with Ctrl or Alt is still the tree's; plain keys, Shift with the
// arrows among them, are the name's text and cursor.
TEST(KeyTable, InTheNameEditorOnlyRowsHeldWithCtrlOrAltAreTheTrees) {
    // Delete and F3 are bound for the tree with no modifier, and Shift+Left moves a node there,
    // yet all three belong to the editor here. Ctrl+A and Ctrl+Shift+2 are held with Ctrl but
    // yield no command, so they are not the tree's either. Ctrl+Shift+Z shows that Shift does no
    // harm when the row itself asks for it.
    const KeyCase cases[] = {
        {platform::Key::Digit0, M::Alt, state::CommandId::PasteAsNewNodeAuto},
        {platform::Key::H, M::Ctrl, state::CommandId::ToggleCodeColouring},
        {platform::Key::C, M::Ctrl, state::CommandId::CopyClipAreaCode},
        {platform::Key::Up, M::Alt, state::CommandId::GoToFirst},
        {platform::Key::Z, M::Ctrl | M::Shift, state::CommandId::Redo},
        {platform::Key::Digit2, M::None, std::nullopt},
        {platform::Key::Delete, M::None, std::nullopt},
        {platform::Key::F3, M::None, std::nullopt},
        {platform::Key::Left, M::Shift, std::nullopt},
        {platform::Key::A, M::Ctrl, std::nullopt},
        {platform::Key::Digit2, M::Ctrl | M::Shift, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EXPECT_EQ(commands::commandForEditorKey(c.key, c.modifiers), c.command);
    }
}

// Shift+F10 and the context-menu key pop up "&W.文件" below the selected item, wherever the
// pointer is, and run no command; F10 alone or with another set does nothing.
TEST_F(RecordingCommands, ShiftF10AndTheMenuKeyOpenTheFileMenuBelowTheSelectedItem) {
    struct MenuKeyCase {
        platform::Key key;
        commands::Modifiers modifiers;
        bool opens;
    };
    const MenuKeyCase cases[] = {{platform::Key::F10, M::Shift, true},   {platform::Key::Menu, M::None, true},
                                 {platform::Key::F10, M::None, false},   {platform::Key::F10, M::Ctrl, false},
                                 {platform::Key::Menu, M::Shift, false}, {platform::Key::F10, M::Shift | M::Alt, false}};
    // The menu is expected 3 to the right of the item's left edge, 40 + 3 = 43, and level with its
    // bottom, 60 + 16 = 76.
    f.desktop.selectedItem = platform::Rect{40, 60, 80, 16};
    for (const MenuKeyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key) * 10 + static_cast<int>(c.modifiers));
        // One desktop serves all the cases, so the popups of the case before must go or the count
        // below would include them.
        f.desktop.popups.clear();
        commands::OnTreeKey(f.state().commands, f.state().ports.window, c.key, c.modifiers);
        EXPECT_EQ(commands::opensTreeMenu(c.key, c.modifiers), c.opens);
        // Must be an ASSERT: the lines below read popups[0], which does not exist if nothing
        // opened.
        ASSERT_EQ(f.desktop.popups.size(), c.opens ? 1u : 0u);
        if (!c.opens) continue;
        EXPECT_EQ(f.desktop.popups[0].menu, state::MenuId::File);
        EXPECT_EQ(f.desktop.popups[0].x, 43);
        EXPECT_EQ(f.desktop.popups[0].y, 76);
    }
    EXPECT_TRUE(ran.empty());
}

TEST(KeyTable, NoTwoRowsShareAKeyPress) {
    std::set<std::pair<platform::Key, commands::Modifiers>> seen;
    // insert reports false when the pair is already in the set. The same key may return with other
    // modifiers, as Up does with Ctrl, Shift and Alt.
    for (const commands::KeyBinding& b : commands::keyBindings())
        EXPECT_TRUE(seen.insert({b.key, b.modifiers}).second);
}

// Every command of the menu's submenus, by walking from "&W.文件".
void collectMenuCommands(state::MenuId id, std::set<state::CommandId>& out,
                         std::set<state::MenuId>& seen) {
    const commands::Menu* menu = commands::findMenu(id);
    // A failed ASSERT leaves only this call. The caller carries on with what has been gathered so
    // far, and the test is still marked as failed.
    ASSERT_NE(menu, nullptr);
    // This only gathers the ids for the caller and does not stop a second visit, so the walk ends
    // only as long as no menu contains itself, directly or through a submenu.
    seen.insert(id);
    for (const commands::MenuItem& item : menu->items) {
        if (item.kind == commands::MenuItem::Kind::Command) out.insert(item.command);
        if (item.kind == commands::MenuItem::Kind::Submenu)
            collectMenuCommands(item.submenu, out, seen);
    }
}

TEST(CommandTable, EveryCommandIsReachable) {
    std::set<state::CommandId> reachable;
    std::set<state::MenuId> submenus;
    collectMenuCommands(state::MenuId::File, reachable, submenus);
    for (const commands::ToolbarEntry& e : commands::toolbarEntries()) {
        // A click may also open a menu or do nothing; get_if returns null for those and they add
        // no command here.
        if (const auto* c = std::get_if<state::CommandId>(&e.click)) reachable.insert(*c);
    }
    for (const commands::KeyBinding& b : commands::keyBindings()) reachable.insert(b.command);
    for (int i = 0; i < state::kCommandCount; ++i)
        EXPECT_TRUE(reachable.count(static_cast<state::CommandId>(i))) << i;
}

TEST(CommandTable, ToolbarMenusAreSubmenusOfTheFileMenu) {
    std::set<state::CommandId> commands;
    std::set<state::MenuId> submenus;
    collectMenuCommands(state::MenuId::File, commands, submenus);
    for (const commands::ToolbarEntry& e : commands::toolbarEntries()) {
        // Both actions are looked at because either may open a menu: button 9 opens ConvertTo from
        // its face and from its arrow.
        for (const commands::ToolbarAction* action : {&e.click, &e.dropDown}) {
            if (const auto* m = std::get_if<state::MenuId>(action)) {
                EXPECT_TRUE(submenus.count(*m)) << e.index;
            }
        }
        // Holds in both directions: a button drawn with an arrow must have something to open, and
        // one with something to open must be drawn with an arrow.
        EXPECT_EQ(e.style == commands::ToolbarStyle::DropDown,
                  !std::holds_alternative<std::monostate>(e.dropDown))
            << e.index;
    }
}

TEST(CommandTable, ToolbarHas32EntriesNumberedInOrder) {
    const auto& entries = commands::toolbarEntries();
    // Must be an ASSERT, since entries[25] is read further down.
    ASSERT_EQ(entries.size(), 32u);
    std::vector<int> separators;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The index has to equal the position, because tests here pick an entry by position and
        // pass the same number to the click handlers as an index.
        EXPECT_EQ(entries[i].index, static_cast<int>(i));
        if (entries[i].style == commands::ToolbarStyle::Separator)
            separators.push_back(entries[i].index);
    }
    EXPECT_EQ(separators, (std::vector<int>{8, 10, 14, 17, 22, 26, 29}));
    EXPECT_EQ(entries[25].text, gbk("保持前端"));  // the button whose pressed state the layout sets
    // The layout state refers to this button by number, so an entry inserted before it means
    // changing the constant as well.
    EXPECT_EQ(app::LayoutState::kKeepOnTopButton, 25);
}

TEST(CommandTable, ToolbarCopiesTheClipAreaWhileTheMenuCopiesTheTextPage) {
    EXPECT_EQ(std::get<state::CommandId>(commands::toolbarEntries()[11].click),
              state::CommandId::CopyClipAreaCode);
    const commands::Menu* file = commands::findMenu(state::MenuId::File);
    // Found by its text, so items may be added before it. The ASSERT below keeps a failed search
    // from reading past the end of the list.
    const auto copy = std::find_if(
        file->items.begin(), file->items.end(),
        [](const commands::MenuItem& i) { return i.text == gbk("&C.复制代码       Ctrl + C"); });
    ASSERT_NE(copy, file->items.end());
    EXPECT_EQ(copy->command, state::CommandId::CopyCode);
    EXPECT_EQ(commands::commandForKey(platform::Key::C, M::Ctrl),
              state::CommandId::CopyClipAreaCode);
}

// A menu item shows its command's toolbar picture; the layout toggles show check marks instead,
// and "&C.复制代码" has none, since the toolbar's copy button copies the clip area.
TEST(CommandTable, MenuItemsTakeTheirCommandsToolbarPicture) {
    // Gathers the pictures from these two menus alone, without going down into their submenus. A
    // command present in both would keep the picture of the later one.
    std::map<state::CommandId, int> pictures;
    for (const commands::Menu* menu : {commands::findMenu(state::MenuId::File),
                                       commands::findMenu(state::MenuId::ComponentDisplay)})
        for (const commands::MenuItem& item : menu->items)
            if (item.kind == commands::MenuItem::Kind::Command)
                pictures[item.command] = item.picture;
    EXPECT_EQ(pictures[state::CommandId::CreateNode1], 0);
    EXPECT_EQ(pictures[state::CommandId::DeleteNode], 14);
    EXPECT_EQ(pictures[state::CommandId::EditRemark], 8);
    EXPECT_EQ(pictures[state::CommandId::CopyCode], commands::kNoPicture);
    EXPECT_EQ(pictures[state::CommandId::ToggleKeepOnTop], commands::kNoPicture);
    EXPECT_EQ(pictures[state::CommandId::ToggleToolbar], commands::kNoPicture);
}

TEST(CommandTable, GeneratedKindItemsReadAsWritten) {
    const commands::Menu* file = commands::findMenu(state::MenuId::File);
    EXPECT_EQ(file->items.front().text, gbk("&1.新建父夹       1 键"));
    EXPECT_EQ(file->items[7].text, gbk("&8.新建类型       8 键"));
    // Item texts count from 1 and positions from 0, so position 5 reads 6 and goes with Ctrl+6.
    EXPECT_EQ(commands::findMenu(state::MenuId::ConvertTo)->items[5].text,
              gbk("&6.方法   Ctrl + 6"));
    const commands::Menu* pasteAs = commands::findMenu(state::MenuId::PasteAs);
    // The last of the ten items carries key 8 and command 7, the same step from 1-based keys to
    // 0-based commands as in keyCases.
    ASSERT_EQ(pasteAs->items.size(), 10u);
    EXPECT_EQ(pasteAs->items[9].text, gbk("&8.类型   Alt + 8"));
    EXPECT_EQ(pasteAs->items[9].command, state::CommandId::PasteAsNewNode7);
    // A menu id may have no menu in the table, so whoever calls findMenu has to be ready for null.
    EXPECT_EQ(commands::findMenu(state::MenuId::Clip), nullptr);
}

TEST_F(RecordingCommands, ToolbarButtonsRunTheirClickCommand) {
    // Buttons 16 and 13 also have a drop-down, but a click on the button itself runs a command at
    // once. Buttons 0 and 31 are the two ends of the toolbar.
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 16);
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 13);
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 0);
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 31);
    EXPECT_EQ(ran, (std::vector<state::CommandId>{
                       state::CommandId::GoToNextSibling, state::CommandId::PasteAsNewNodeAuto,
                       state::CommandId::CreateNode1, state::CommandId::Exit}));
}

TEST_F(RecordingCommands, SeparatorsButtonsWithoutDropDownAndUnknownIndicesDoNothing) {
    // -1 and 32 lie just outside the 32 entries, and 8 is a separator.
    for (int index : {-1, 8, 32})
        commands::OnToolbarClick(f.state().commands, f.state().ports.window, index);
    // 0 and 11 do run a command when clicked, but have no drop-down, so asking for one must
    // neither open a menu nor fall back to the click.
    for (int index : {-1, 0, 8, 11, 32})
        commands::OnToolbarDropDown(f.state().commands, f.state().ports.window, index);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(f.desktop.popups.empty());
}

// One way of opening a menu with the pointer. The member open is a plain function pointer, so its
// lambdas can capture nothing and get the state from the test. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct PopupCase {
    const char* name;
    void (*open)(state::AppState&);
    state::MenuId menu;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << c.name;
}

class Popups : public RecordingCommands, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(Popups, OpenJustBelowRightOfThePointer) {
    // The menu is expected 3 to the right of the pointer and 3 below it: 100 + 3 = 103 and 200 + 3
    // = 203.
    f.desktop.pointerX = 100;
    f.desktop.pointerY = 200;
    GetParam().open(f.state());
    ASSERT_EQ(f.desktop.popups.size(), 1u);
    EXPECT_EQ(f.desktop.popups[0].menu, GetParam().menu);
    EXPECT_EQ(f.desktop.popups[0].x, 103);
    EXPECT_EQ(f.desktop.popups[0].y, 203);
    EXPECT_TRUE(ran.empty());
}

// Button 13 appears only with its drop-down, because a click on it pastes instead of opening a
// menu.
INSTANTIATE_TEST_SUITE_P(
    CommandTable, Popups,
    ::testing::Values(
        PopupCase{"TreeRightButton",
                  [](state::AppState& s) { commands::OnTreeRightButtonUp(s.ports.window); },
                  state::MenuId::File},
        PopupCase{
            "ConvertButtonClick",
            [](state::AppState& s) { commands::OnToolbarClick(s.commands, s.ports.window, 9); },
            state::MenuId::ConvertTo},
        PopupCase{
            "ConvertButtonDropDown",
            [](state::AppState& s) { commands::OnToolbarDropDown(s.commands, s.ports.window, 9); },
            state::MenuId::ConvertTo},
        PopupCase{
            "PasteAsDropDown",
            [](state::AppState& s) { commands::OnToolbarDropDown(s.commands, s.ports.window, 13); },
            state::MenuId::PasteAs},
        PopupCase{
            "GoToDropDown",
            [](state::AppState& s) { commands::OnToolbarDropDown(s.commands, s.ports.window, 16); },
            state::MenuId::GoTo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, CommandsAreRegisteredAtStartAndAnUnregisteredOneDoesNothing) {
    testing::MoveFixture f;
    // Items are numbered in the order written, A 1, B 2, C 3, and B starts selected. The click
    // moves the selection to C, and Shift+Up then moves C above B.
    f.start("A(F:B,F:C)", 2);
    commands::OnToolbarClick(f.state().commands, f.state().ports.window,
                             16);  // "转到节点": next sibling
    EXPECT_EQ(f.tree().selected(), 3);
    commands::OnTreeKey(f.state().commands, f.state().ports.window, platform::Key::Up, M::Shift);
    EXPECT_EQ(testing::TreeNotation::printItems(f.tree()), "A(F:C,F:B)");
    // A dispatcher of its own with no handlers registered: dispatch must answer false, and the
    // tree must stay as the move left it.
    const state::CommandDispatcher empty(f.state().pace);
    EXPECT_FALSE(empty.dispatch(state::CommandId::DeleteNode));
    EXPECT_EQ(testing::TreeNotation::printItems(f.tree()), "A(F:C,F:B)");
}

TEST(Dispatch, AboutExitAndLayoutToggles) {
    testing::MoveFixture f;
    f.start("F:A", 1);
    commands::OnTreeKey(f.state().commands, f.state().ports.window, platform::Key::F1, M::None);
    ASSERT_EQ(f.desktop.messages.size(), 1u);
    EXPECT_EQ(f.desktop.messages[0].text, state::AboutText());
    EXPECT_EQ(f.desktop.messages[0].icon, platform::MessageIcon::None);
    EXPECT_TRUE(commands::dispatchCommand(f.state().commands, state::CommandId::ToggleToolbar));
    EXPECT_FALSE(f.desktop.toolbarVisible);
    // Button 25 has two effects to check: the window goes on top and the button itself is shown
    // pressed.
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 25);
    EXPECT_TRUE(f.desktop.onTop);
    EXPECT_TRUE(f.desktop.keepOnTopPressed);
    // Exit comes last because it destroys the window the steps before it work on.
    commands::OnToolbarClick(f.state().commands, f.state().ports.window, 31);
    EXPECT_TRUE(f.desktop.destroyed);
}

TEST(Dispatch, LaterRegistrationReplacesTheHandler) {
    testing::MoveFixture f;
    f.start("F:A", 1);
    int runs = 0;
    // The handler holds runs by reference, so it must not be called after this test's locals are
    // gone. RecordingCommands depends on this same replacement when it swaps the handlers.
    f.state().commands.registerCommand(state::CommandId::DeleteNode, [&] { ++runs; });
    EXPECT_TRUE(f.state().commands.isRegistered(state::CommandId::DeleteNode));
    commands::OnTreeKey(f.state().commands, f.state().ports.window, platform::Key::Delete, M::None);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tavrine
