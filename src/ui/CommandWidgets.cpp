/*
 * Builds the menus and the toolbar from the core's tables and translates Qt key events into the
 * core's keys and modifiers. A triggered action only passes its command or button index to the
 * core, which also owns the check marks. The actions are returned in maps keyed by menu, layout
 * item or button index, so the caller can reach them later. The dispatcher and the window are held
 * by reference in the connections and must outlive the widgets.
 */
#include "ui/CommandWidgets.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QToolBar>

#include "app/Layout.h"
#include "ui/QtText.h"

namespace tavrine::ui {

using commands::MenuItem;
using state::CommandDispatcher;
using state::CommandId;
using state::MenuId;
using Item = state::MainWindowPort::LayoutItem;

void DropDownToolButton::mousePressEvent(QMouseEvent* event) {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style decides where the arrow lies, so its rectangle is asked for at each press. It is
    // in the button's own coordinates, like the event's position.
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
    if (event->button() == Qt::LeftButton && arrow.contains(event->position().toPoint())) {
        // The base class never sees this press, so it neither opens the button's menu nor triggers
        // the default action.
        emit dropDownPressed();
        return;
    }
    QToolButton::mousePressEvent(event);
}

namespace {

// Picks out the commands that switch a part of the window on or off; an empty result means the
// menu item gets no check mark.
std::optional<Item> layoutItemOf(CommandId command) {
    switch (command) {
        case CommandId::ToggleToolbar:
            return Item::Toolbar;
        case CommandId::ToggleStatusBar:
            return Item::StatusBar;
        case CommandId::ToggleKeepOnTop:
            return Item::KeepOnTop;
        case CommandId::ToggleCodeColouring:
            return Item::CodeColouring;
        default:
            return std::nullopt;
    }
}

// An index outside the list, such as -1, gives an empty icon, so the entry shows its text alone.
QIcon pictureOf(const std::vector<QIcon>& pictures, int index) {
    return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : QIcon();
}

// Holds what the recursive menu building shares: the parent, the dispatcher, the pictures and the
// two maps being filled. It lives only as long as buildFileMenus runs, so no connection may keep a
// pointer to it.
struct MenuBuilder {
    QWidget* parent;
    CommandDispatcher& commands;
    const std::vector<QIcon>& pictures;
    std::map<Item, QAction*>& layoutActions;
    std::map<MenuId, QMenu*> menus;

    // Calls itself through addItem for submenus, so the table must not lead from a menu back to
    // itself. The id must have an entry in the table. Submenus are recorded in the same map and
    // also get the common parent widget.
    QMenu* build(MenuId id) {
        const commands::Menu* table = commands::findMenu(id);
        auto* menu = new QMenu(toQString(table->title), parent);
        menu->setObjectName(toQString(table->title));
        menus[id] = menu;
        for (const MenuItem& item : table->items) addItem(menu, item);
        return menu;
    }

    void addItem(QMenu* menu, const MenuItem& item) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                return;
            case MenuItem::Kind::Submenu:
                menu->addMenu(build(item.submenu));
                return;
            case MenuItem::Kind::Command:
                break;
        }
        QAction* action = menu->addAction(toQString(item.text));
        action->setObjectName(toQString(item.text));
        action->setIcon(pictureOf(pictures, item.picture));
        if (const auto layoutItem = layoutItemOf(item.command)) {
            action->setCheckable(true);
            // Toolbar, status bar and code colouring start checked, keep-on-top starts unchecked.
            action->setChecked(*layoutItem != Item::KeepOnTop);
            layoutActions[*layoutItem] = action;
        }
        const CommandId command = item.command;
        // Naming the member in the lambda would capture the builder, which is gone by the time an
        // item is clicked. The local reference binds to the dispatcher itself.
        CommandDispatcher& target = commands;
        QObject::connect(action, &QAction::triggered, parent, [&target, command, action] {
            // The check mark is the core's state; undo Qt's own toggle before the core sets it.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            commands::dispatchCommand(target, command);
        });
    }
};

}  // namespace

std::map<MenuId, QMenu*> buildFileMenus(QWidget* parent, CommandDispatcher& commands,
                                        const std::vector<QIcon>& pictures,
                                        std::map<Item, QAction*>& layoutActions) {
    MenuBuilder builder{parent, commands, pictures, layoutActions, {}};
    // The file menu is the root; the other menus in the result are those reached from it as
    // submenus.
    builder.build(MenuId::File);
    return builder.menus;
}

std::map<int, QAction*> buildToolbar(QToolBar* toolbar, CommandDispatcher& commands,
                                     state::MainWindowPort& window,
                                     const std::vector<QIcon>& pictures,
                                     const std::function<void()>& beforeCommand) {
    std::map<int, QAction*> actions;
    for (const auto& entry : commands::toolbarEntries()) {
        if (entry.style == commands::ToolbarStyle::Separator) {
            toolbar->addSeparator();
            continue;
        }
        const int index = entry.index;
        auto* action =
            new QAction(pictureOf(pictures, entry.picture), toQString(entry.text), toolbar);
        action->setObjectName(QStringLiteral("工具条按钮%1").arg(index));
        action->setToolTip(toQString(entry.text));
        // Only this button shows a state, so only its action needs the toggle undone on a click.
        if (index == app::LayoutState::kKeepOnTopButton) action->setCheckable(true);
        QObject::connect(action, &QAction::triggered, toolbar,
                         [&commands, &window, index, action, beforeCommand] {
                             // Qt has already flipped the mark when this runs: an unchecked button
                             // arrives checked and is set back to unchecked here. setChecked does
                             // not emit triggered, so the handler is not entered again.
                             if (action->isCheckable()) action->setChecked(!action->isChecked());
                             // beforeCommand is captured by copy, so the caller's function object
                             // need not outlive this call, though whatever it refers to must.
                             beforeCommand();
                             commands::OnToolbarClick(commands, window, index);
                         });
        if (entry.style == commands::ToolbarStyle::DropDown) {
            auto* button = new DropDownToolButton(toolbar);
            // The main part of the button triggers the action and so takes the click path above;
            // only the arrow takes the drop-down path below.
            button->setDefaultAction(action);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setMenu(new QMenu(button));  // gives the button its arrow; never shown
            QObject::connect(button, &DropDownToolButton::dropDownPressed, toolbar,
                             [&commands, &window, index, beforeCommand, button] {
                                 beforeCommand();
                                 commands::OnToolbarDropDown(commands, window, index);
                                 // The pop-up took the pointer away; no leave event came.
                                 button->setAttribute(Qt::WA_UnderMouse, false);
                                 button->update();
                             });
            // The toolbar makes a separate action to hold the widget. The map below keeps the
            // button's default action, which carries the text, icon and trigger.
            toolbar->addWidget(button);
        } else {
            toolbar->addAction(action);
        }
        actions[index] = action;
    }
    return actions;
}

// Digits and letters are mapped by their distance from the first one, so the core's enumerators
// must be consecutive: 7 on the keypad becomes Keypad0 + 7, on the main row Digit0 + 7. The keypad
// flag matters for digits only; a keypad arrow gives the same key as an ordinary one. Keys not
// listed become Other.
platform::Key coreKey(const QKeyEvent* event) {
    using platform::Key;
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        return static_cast<Key>(static_cast<int>(keypad ? Key::Keypad0 : Key::Digit0) + digit);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (key - Qt::Key_A));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_Delete:
            return Key::Delete;
        case Qt::Key_F1:
            return Key::F1;
        case Qt::Key_F3:
            return Key::F3;
        case Qt::Key_F10:
            return Key::F10;
        case Qt::Key_Menu:
            return Key::Menu;
        case Qt::Key_Up:
            return Key::Up;
        case Qt::Key_Down:
            return Key::Down;
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        default:
            return Key::Other;
    }
}

// Ctrl and Shift together give both bits. Other Qt modifiers, the keypad flag among them, are
// dropped, so they cannot disturb a comparison with a shortcut.
commands::Modifiers coreModifiers(const QKeyEvent* event) {
    using commands::Modifiers;
    Modifiers held = Modifiers::None;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m.testFlag(Qt::ControlModifier)) held = held | Modifiers::Ctrl;
    if (m.testFlag(Qt::ShiftModifier)) held = held | Modifiers::Shift;
    if (m.testFlag(Qt::AltModifier)) held = held | Modifiers::Alt;
    return held;
}

}  // namespace tavrine::ui
