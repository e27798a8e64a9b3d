/*
 * Connects a Qt list widget and its menu to the core's clip commands. The adapter filters the
 * events of the list and its viewport, takes over the right button and the copy key, and passes
 * other events on. Selection changes go to the session as one flag per row, and the copy command
 * is then given the session, not the widget. buildClipMenu works without the adapter.
 */
#include "ui/ClipListAdapter.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include "commands/ClipCommands.h"
#include "commands/ClipMenu.h"
#include "ui/QtText.h"

namespace tavrine::ui {
namespace {

// The type is tested first because the cast is valid only for a mouse event. Qt reports the second
// press of a quick pair as a double click, so that counts too.
bool isRightButtonEvent(const QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouseButton = type == QEvent::MouseButtonPress ||
                             type == QEvent::MouseButtonDblClick ||
                             type == QEvent::MouseButtonRelease;
    return mouseButton && static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
}

bool isCopyKey(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Copy);
}

}  // namespace

ClipListAdapter::ClipListAdapter(QListWidget* list, state::StoreSession& session,
                                 state::StatusLine& status, state::ClipboardPort& clipboard)
    : QObject(list),
      m_list(list),
      m_viewport(list->viewport()),
      m_session(session),
      m_status(status),
      m_clipboard(clipboard) {
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // reportSelection identifies entries by row number alone, so the widget must not reorder its
    // rows.
    m_list->setSortingEnabled(false);
    // An item view gets its mouse events on the viewport but its key events on the list itself,
    // hence two filters.
    m_viewport->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ClipListAdapter::reportSelection);
}

// Sends the whole selection each time, not the difference: four rows with 1 and 3 selected give
// false, true, false, true. An empty list gives an empty vector.
void ClipListAdapter::reportSelection() {
    std::vector<bool> selected(static_cast<size_t>(m_list->count()), false);
    for (int row = 0; row < m_list->count(); ++row) {
        selected[static_cast<size_t>(row)] = m_list->item(row)->isSelected();
    }
    commands::setClipSelectionFromView(m_session, selected);
}

bool ClipListAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport && isRightButtonEvent(event)) {
        // The right button only opens the clip menu; it must not replace the selection that the
        // menu's commands are about to act on.
        if (event->type() == QEvent::MouseButtonRelease)
            commands::OnClipListRightButtonUp(m_session);
        // Press and double click end here as well, without running a command.
        return true;
    }
    if (watched == m_list && isCopyKey(event)) {
        // The list's own copy would take the current entry's name; the user wants the code.
        commands::copyClipAreaCode(m_session, m_status, m_clipboard);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QMenu* buildClipMenu(QWidget* parent, state::StoreSession& session, state::StatusLine& status,
                     state::ClipboardPort& clipboard, state::ClipListPort* clipList) {
    const QString title = toQString(commands::clipMenuTitle());
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(title);  // the menu's name, as for "&W.文件"
    for (const commands::ClipMenuItem& item : commands::clipMenuItems()) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(toQString(item.text));
        action->setObjectName(QString::fromStdString(item.id));
        const auto run = item.run;
        // The three groups are captured by reference and must outlive the menu. With the menu as
        // context, the connection ends when it is destroyed.
        QObject::connect(action, &QAction::triggered, menu,
                         [run, &session, &status, &clipboard, clipList] {
                             run(session, status, clipboard, clipList);
                         });
    }
    return menu;
}

}  // namespace tavrine::ui
