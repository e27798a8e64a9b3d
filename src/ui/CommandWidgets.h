#pragma once

#include <QToolButton>

#include <functional>
#include <map>

#include "commands/CommandTable.h"
#include "state/AppState.h"

class QMenu;
class QToolBar;
class QKeyEvent;

namespace tavrine::ui {

// A toolbar button with a drop-down part: a press on the arrow reports a drop-down instead of
// opening a menu itself, so the core decides what pops up and where.
class DropDownToolButton : public QToolButton {
    Q_OBJECT
  public:
    using QToolButton::QToolButton;

  signals:
    void dropDownPressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The pop-up menus of the tree, built from the core's menu table; every item dispatches its
// command. `layoutActions` receives the checkable layout items.
std::map<state::MenuId, QMenu*> buildFileMenus(
    QWidget* parent, state::CommandDispatcher& commands, const std::vector<QIcon>& pictures,
    std::map<state::MainWindowPort::LayoutItem, QAction*>& layoutActions);

// Fills the toolbar from the core's toolbar table; returns the buttons' actions by index.
// `beforeCommand` runs before each button's command (the toolbar never takes the focus, so
// whatever the user was doing in the window is finished there).
std::map<int, QAction*> buildToolbar(QToolBar* toolbar, state::CommandDispatcher& commands,
                                     state::MainWindowPort& window,
                                     const std::vector<QIcon>& pictures,
                                     const std::function<void()>& beforeCommand);

// The key of a key event in the core's terms, and the set of Ctrl, Shift and Alt held.
platform::Key coreKey(const QKeyEvent* event);
commands::Modifiers coreModifiers(const QKeyEvent* event);

}  // namespace tavrine::ui
