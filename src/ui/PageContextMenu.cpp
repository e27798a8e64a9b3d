/*
 * Builds a two-entry menu on the heap and shows it with popup, which returns at once, so the
 * callbacks run later and what they capture must still exist.
 */
#include "ui/PageContextMenu.h"

#include <QAction>
#include <QMenu>

namespace tavrine::ui {

QMenu* popUpPageMenu(QWidget* owner, const QPoint& globalPos, const PageMenuActions& actions) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("网页框菜单"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("复制"), actions.copy);
    copy->setEnabled(actions.hasSelection);
    menu->addAction(QStringLiteral("全选"), actions.selectAll);
    menu->popup(globalPos);
    return menu;
}

}  // namespace tavrine::ui
