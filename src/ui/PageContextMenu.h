#pragma once

#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace tavrine::ui {

// The page view's context menu: "复制" (only with a selection) and "全选", nothing of a
// browser's (no back, reload or page source: the page is the program's own, made anew at every
// change). Opens at `globalPos` and deletes itself once closed.
struct PageMenuActions {
    bool hasSelection = false;
    std::function<void()> copy;
    std::function<void()> selectAll;
};
QMenu* popUpPageMenu(QWidget* owner, const QPoint& globalPos, const PageMenuActions& actions);

}  // namespace tavrine::ui
